#pragma once

#include "data/DatasetNavigator.h"

#include <QHash>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QObject;
class QToolBar;

// What the main windows of Quillmoor and Mossgrove, and their panes, build alike: their named
// commands, the navigator bar's buttons and the "Standard" toolbar. Every action is filed by its
// objectName in the window's command list, where the window finds it again.
namespace WindowCommands {

using CommandList = QHash<QString, QAction*>;

// Makes the action `name` with `caption` (UTF-8) and the toolbar picture `picture`
// (MainArtwork::toolPicture's name; "" for none), owned by `owner`, and files it in `commands`.
QAction* add(QObject* owner, CommandList& commands, const char* name, const char* caption,
             const char* picture);

// Names the navigator's action for `command` as the navigator bar names it ("dxBarDBNavFirst"
// ... "dxBarDBNavRefresh"), gives it its picture and files it in `commands`. The navigator
// keeps owning the action.
QAction* addNavigator(DatasetNavigator* navigator, DatasetNavigator::Command command,
                      CommandList& commands);
// The same naming and picture, without filing: the navigator's action for `command`.
QAction* navigatorAction(DatasetNavigator* navigator, DatasetNavigator::Command command);

// Adds the navigator's Post, Cancel and Refresh buttons to a pane's toolbar, named and pictured
// as on the navigator bar.
void addEditButtons(QToolBar* bar, DatasetNavigator* navigator);

// The window's fixed "Standard" toolbar (20x20 pictures only, no context menu), starting with
// `newAction`, whose arrow opens `newMenu` while a click runs the action itself.
QToolBar* addStandardToolBar(QMainWindow* window, QAction* newAction, QMenu* newMenu);

} // namespace WindowCommands
