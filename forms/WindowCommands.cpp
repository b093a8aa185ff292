/*
 * Creates and names the QActions that main windows share: plain commands with toolbar pictures,
 * the dataset navigator's own actions named and pictured from a table indexed by the navigator
 * command, and the fixed Standard toolbar. Filed actions go into a QHash keyed by objectName, so
 * filing a second action under the same name replaces the first.
 */
#include "WindowCommands.h"

#include "MainArtwork.h"
#include "data/Dataset.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <iterator>

namespace WindowCommands {
namespace {
struct NavigatorButton
{
    const char* name;
    const char* picture; // MainArtwork::navigatorPicture
};
// In the order of DatasetNavigator::Command.
constexpr NavigatorButton NavigatorButtons[] = {
    {"dxBarDBNavFirst", "first"},     {"dxBarDBNavPrior", "prior"}, {"dxBarDBNavNext", "next"},
    {"dxBarDBNavLast", "last"},       {"dxBarDBNavPost", "post"},   {"dxBarDBNavCancel", "cancel"},
    {"dxBarDBNavRefresh", "refresh"},
};
// Keeps one table entry per command from the first through Refresh, so the table's size cannot
// fall out of step with the commands.
static_assert(std::size(NavigatorButtons) == int(DatasetNavigator::Command::Refresh) + 1);
} // namespace

QAction* add(QObject* owner, CommandList& commands, const char* name, const char* caption,
             const char* picture)
{
    auto* action = new QAction(QString::fromUtf8(caption), owner);
    action->setObjectName(QString::fromLatin1(name));
    // An empty picture name leaves the action without an icon; the pointer is read, so it must not
    // be null.
    if (*picture)
        action->setIcon(MainArtwork::toolPicture(QString::fromLatin1(picture)));
    commands.insert(action->objectName(), action);
    return action;
}

QAction* navigatorAction(DatasetNavigator* navigator, DatasetNavigator::Command command)
{
    const NavigatorButton& button = NavigatorButtons[int(command)];
    // This is the navigator's own action, renamed and given a new picture here, so every place
    // that uses it sees the change.
    QAction* action = navigator->action(command);
    action->setObjectName(QString::fromLatin1(button.name));
    action->setIcon(MainArtwork::navigatorPicture(QString::fromLatin1(button.picture)));
    return action;
}

QAction* addNavigator(DatasetNavigator* navigator, DatasetNavigator::Command command,
                      CommandList& commands)
{
    QAction* action = navigatorAction(navigator, command);
    commands.insert(action->objectName(), action);
    return action;
}

void addEditButtons(QToolBar* bar, DatasetNavigator* navigator)
{
    for (const auto command : {DatasetNavigator::Command::Post, DatasetNavigator::Command::Cancel,
                               DatasetNavigator::Command::Refresh})
        bar->addAction(navigatorAction(navigator, command));
}

QToolBar* addStandardToolBar(QMainWindow* window, QAction* newAction, QMenu* newMenu)
{
    QToolBar* bar = window->addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("Standard"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    // newAction carries newMenu; MenuButtonPopup splits its button so the arrow opens the menu
    // while the face triggers the action.
    newAction->setMenu(newMenu);
    bar->addAction(newAction);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(newAction)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    return bar;
}

} // namespace WindowCommands
