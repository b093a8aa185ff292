#pragma once

#include "ReportForm.h"

// The part detail sheet: every stored field of parts (fitted or spare), with the vendor's name
// and the notes beside their label, growing with their text.
//
// Datasets: qryComponent (the master; its statement is set before printing) and tblVendors
// (lookup).
class TfrmPartDetailsReport : public ReportForm
{
public:
    TfrmPartDetailsReport();

    // The layout and datasets, with every part as the master's rows.
    static ReportDefinition layout();
};

// Prints (Mode 0) or previews (Mode 1; any other mode keeps the screen) the sheet of the part
// with key ID, spare or fitted. No such part gives a blank page. Throws AppError when the
// database cannot be read or printing fails; the form is freed in every case.
void PrintPartDetails(int ID, quint8 Mode);
