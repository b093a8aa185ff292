#pragma once

#include <QList>
#include <QWidget>

class DatasetNavigator;
class FittedGrid;
class QAction;
class TfrmTemplates;

// The "Hardware Components" pane of the template window: the part templates of the current
// machine template (the window's tblDefComponents), edited in place or in the Edit Part
// Template dialog, with a toolbar "Components" of its own: "New" (its drop-down offers
// "Choose Template..." and "New Component"), "Delete", "Post", "Cancel" and "Refresh". It owns
// no dataset; the window must outlive it (the window's tab sheet owns it).
class TfrmTemplateComponents : public QWidget
{
    Q_OBJECT

public:
    TfrmTemplateComponents(TfrmTemplates& window, QWidget* parent);

    QAction* command(const QString& name) const;

    // New part template for the current machine template (a message when there is none), then
    // re-reads the part templates and the vendor list.
    void dxBarButtonNewClick();
    // A copy of a spare part template for the current machine template; re-reads the machine
    // templates, whose part templates follow.
    void dxBarButtonChooseTemplateClick();
    // Deletes the current part template after asking; re-reads the part templates.
    void dxBarBDBNavDeleteClick();
    // Edit Part Template on the current part template.
    void grdComponentsDblClick();

private:
    TfrmTemplates& m_window;
    DatasetNavigator* m_navigator;
    QList<QAction*> m_commands;
    QList<QMetaObject::Connection> m_deleteFollows;
};
