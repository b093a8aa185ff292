#pragma once

#include "DetailsPane.h"

class TmodMain;

// The "Installed Software" pane of the machines page: the installations of the current machine
// (the data module's tblInstallations); the product's values are shown read-only and only the
// notes are edited in place. Commands: "New software installation", "Service installation" and
// "Remove software". The data module must outlive the pane; the tab sheet owns it.
class TfrmInstalls : public DetailsPane
{
    Q_OBJECT

public:
    TfrmInstalls(TmodMain& data, QWidget* parent);

    // Installs the products chosen in the product picker on the current machine (no picker
    // without a machine), one library call each, in the order chosen; re-reads the
    // installations unless the library failed (installations made before a failure stay).
    void dxBarButtonNewClick();
    // A new service job for the current installation's machine and product; re-reads the open
    // service jobs.
    void dxBarButtonServiceClick();
    // Deletes the current installation after asking (an empty list: nothing, no message);
    // re-reads the installations.
    void dxBarButtonUninstallClick();
    // Edit installation for the current installation; no re-read.
    void grdInstallationsDblClick();

private:
    TmodMain& m_data;
};
