#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

class Dataset;
class DatasetNavigator;
class QAction;
class QToolBar;
class QWidget;

// The record commands the template window and its panes share: delete and edit the current
// row of a list, and keep a Delete command enabled only while it can act.
namespace RowCommands {

// What a Delete command says and calls.
struct DeleteRule
{
    const char* emptyMessage; // shown when the list has no row
    const char* question;     // asked (OK/Cancel) before anything is deleted
    void (*remove)(int id);   // the record library's delete; raises AppError
};

// Delete of the list's current row: on an empty list shows the rule's message; otherwise takes
// the row's key before asking the question, so that whatever the list does while the question
// is open (a refresh, another program's rows), OK deletes the row the user was asked about.
// Re-reads the list afterwards, also after the message or Cancel; an error of the library
// (AppError) ends the command before the re-read.
void deleteCurrent(Dataset& list, const DeleteRule& rule);

// Edit of the list's current row: nothing on an empty list; otherwise posts the row's pending
// in-place edit first (a failed post raises AppError and opens nothing), then runs the
// dialog's entry with the row's key. Does not re-read: the window's refresh shows the change.
void editCurrent(Dataset& list, QWidget* appWindow, void (*showEdit)(QWidget*, int));

// Keeps action enabled while `list` has rows and can be modified, replacing what connections
// held (they are disconnected first); a null list disables it.
void followList(QAction* action, Dataset* list, QList<QMetaObject::Connection>& connections);

// The toolbar of a template pane, laid out at the pane's top: `leading` (the pane's New
// commands), then "Delete" (named "dxBarBDBNavDelete", running onDelete, enabled as
// followList says) and the navigator's "Post", "Cancel" and "Refresh" on `list`. Everything is
// owned by the pane; the navigator is returned for the pane to keep.
DatasetNavigator* paneToolBar(QWidget* pane, const QString& name, const QList<QAction*>& leading,
                              Dataset* list, const std::function<void()>& onDelete,
                              QList<QMetaObject::Connection>& follows);

} // namespace RowCommands
