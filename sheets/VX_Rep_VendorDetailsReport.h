#pragma once

#include "ReportForm.h"

// The vendor detail sheet: the vendor's organisation, contact, phone, fax, e-mail and notes
// (beside their label, growing with their text). The postal and physical addresses are read
// but not printed.
//
// Datasets: qryVendor (the master; its statement is set before printing).
class TfrmVendorDetailReport : public ReportForm
{
public:
    TfrmVendorDetailReport();

    // The layout and datasets, with every vendor as the master's rows.
    static ReportDefinition layout();
};

// Prints (Mode 0) or previews (Mode 1; any other mode keeps the screen) the sheet of the
// vendor with key ID. No such vendor gives a blank page. Throws AppError when the database
// cannot be read or printing fails; the form is freed in every case.
void PrintVendorDetails(int ID, quint8 Mode);
