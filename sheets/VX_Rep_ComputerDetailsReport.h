#pragma once

#include "ReportForm.h"

// The machine detail sheet: every stored field of machines, with the vendor's name, the notes,
// and the lists of the parts fitted in each machine and of its installed software. The notes
// grow with their text and push both lists down.
//
// Datasets: qryComputer (the master; its statement is set before printing), tblVendors and
// tblSoftwareProducts (lookups), tblComponent and tblInstalledSoftware (details of
// qryComputer by ComputerID).
class TfrmComputerDetailsReport : public ReportForm
{
public:
    TfrmComputerDetailsReport();

    // The layout and datasets, with every machine as the master's rows.
    static ReportDefinition layout();
};

// Prints (Mode 0) or previews (Mode 1; any other mode keeps the layout's device, the screen)
// the sheet of the machine with key ID. No such machine gives a blank page. Throws AppError
// when the database cannot be read or printing fails; the form is freed in every case.
void PrintComputerDetails(int ID, quint8 Mode);
