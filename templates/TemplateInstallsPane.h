#pragma once

#include <QList>
#include <QWidget>

class DatasetNavigator;
class QAction;
class TableDataset;

// The "Installed Software" pane of the template window: the default software of the current
// machine template (the window's tblDefInstalledSoftware, installs), whose notes are edited in
// place, with a toolbar of its own: "New software installation", "Delete", "Post", "Cancel" and
// "Refresh". It owns no dataset; the window must outlive it (the window's tab sheet owns it).
class TfrmTemplateInstalls : public QWidget
{
    Q_OBJECT

public:
    // window: the parent of the pickers and progress the pane opens; machines: the machine
    // templates, whose current one takes new software. All the window's, handed in so the pane
    // knows no window.
    TfrmTemplateInstalls(QWidget* window, TableDataset* machines, TableDataset* installs,
                         QWidget* parent);

    QAction* command(const QString& name) const;

    // One installation template per chosen product for the current machine template (nothing
    // without one); re-reads the default software unless the library failed.
    void dxBarButtonNewClick();
    // Deletes the current installation template after asking; re-reads the default software.
    void dxBarBDBNavDeleteClick();

private:
    QWidget* const m_window;
    TableDataset* const m_machines;
    TableDataset* const m_installs;
    DatasetNavigator* m_navigator;
    QList<QAction*> m_commands;
    QList<QMetaObject::Connection> m_deleteFollows;
};
