#pragma once

#include "DetailsPane.h"

class TmodMain;

// The "Hardware Components" pane of the machines page: the parts fitted in the current machine
// (the data module's tblComponents), edited in place, with the commands New Component, Choose
// Template..., Move Component, Uninstall Component, Service Component and Delete Component.
// The data module must outlive the pane; the tab sheet owns it.
class TfrmComponents : public DetailsPane
{
    Q_OBJECT

public:
    TfrmComponents(TmodMain& data, QWidget* parent);

    // New Part for the current machine, bought today; re-reads the parts (also without a
    // machine, when nothing opens).
    void dxBarButtonNewComponentClick();
    // A part from a spare-part template for the current machine; re-reads the parts.
    void dxBarButtonChooseTemplateClick();
    // Move part for the current part; re-reads the parts.
    void dxBarButtonMoveClick();
    // Makes the current part a spare part after offering a service log of its removal (the
    // part is uninstalled whether that log is saved or cancelled). The part library is loaded
    // and its export found before the log is offered, so a missing library logs nothing.
    // Without a part says so. Re-reads the parts unless the library failed.
    void dxBarButtonUninstallClick();
    // A new service job for the current part; re-reads the open service jobs.
    void dxBarButtonServiceClick();
    // Deletes the current part after asking; re-reads the parts.
    void dxBarButtonDeleteClick();
    // Edit Part for the current part; no re-read.
    void grdComponentDblClick();

private:
    TmodMain& m_data;
};
