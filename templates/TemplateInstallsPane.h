#pragma once

#include <QList>
#include <QWidget>

class DatasetNavigator;
class QAction;
class TfrmTemplates;

// The "Installed Software" pane of the template window: the default software of the current
// machine template (the window's tblDefInstalledSoftware), whose notes are edited in place, with
// a toolbar of its own: "New software installation", "Delete", "Post", "Cancel" and "Refresh".
// It owns no dataset; the window must outlive it (the window's tab sheet owns it).
class TfrmTemplateInstalls : public QWidget
{
    Q_OBJECT

public:
    TfrmTemplateInstalls(TfrmTemplates& window, QWidget* parent);

    QAction* command(const QString& name) const;

    // One installation template per chosen product for the current machine template (nothing
    // without one); re-reads the default software unless the library failed.
    void dxBarButtonNewClick();
    // Deletes the current installation template after asking; re-reads the default software.
    void dxBarBDBNavDeleteClick();

private:
    TfrmTemplates& m_window;
    DatasetNavigator* m_navigator;
    QList<QAction*> m_commands;
    QList<QMetaObject::Connection> m_deleteFollows;
};
