#pragma once

#include <QList>
#include <QWidget>

#include <functional>

class DatasetModel;
class DatasetNavigator;
class QAction;
class TableDataset;

// What the parts pane works on, all of it the template window's, handed in by the window so the
// pane knows no window.
struct TemplatePartsSources
{
    QWidget* window = nullptr;           // the parent of the dialogs the pane opens
    TableDataset* machines = nullptr;    // the machine templates; the current one takes new parts
    TableDataset* parts = nullptr;       // the current machine template's part templates
    DatasetModel* vendors = nullptr;     // the vendor rows the vendor box chooses from
    std::function<void()> reopenVendors; // re-reads that vendor list
    // "Choose Template...": a copy of a chosen spare part template for the machine template
    // with this key, not re-read; empty: the command is disabled.
    std::function<void(int machineTemplateId)> addFromSpare;
};

// The "Hardware Components" pane of the template window: the part templates of the current
// machine template (the window's tblDefComponents, sources.parts), edited in place or in the Edit
// Part Template dialog, with a toolbar "Components" of its own: "New" (its drop-down offers "Choose
// Template..." and "New Component"), "Delete", "Post", "Cancel" and "Refresh". It owns no dataset;
// the window and its sources must outlive it (the window's tab sheet owns it).
class TfrmTemplateComponents : public QWidget
{
    Q_OBJECT

public:
    TfrmTemplateComponents(TemplatePartsSources sources, QWidget* parent);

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
    const TemplatePartsSources m_sources;
    DatasetNavigator* m_navigator;
    QList<QAction*> m_commands;
    QList<QMetaObject::Connection> m_deleteFollows;
};
