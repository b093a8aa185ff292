#pragma once

#include "ReportForm.h"

// The software product detail sheet: publisher, product name, version, platform and notes,
// then the product's media, each with its kind, serial number, licences, vendor and notes.
// The notes grow with their text; the media list moves down with the product's notes, and
// each medium's notes grow too, so nothing is printed over or cut off.
//
// Datasets: qryProduct (the master; its statement is set before printing), tblVendors (lookup)
// and tblMedia (detail of qryProduct by ProductID).
class TfrmProductDetailReport : public ReportForm
{
public:
    TfrmProductDetailReport();

    // The layout and datasets, with every product as the master's rows.
    static ReportDefinition layout();
};

// Prints (Mode 0) or previews (Mode 1; any other mode keeps the screen) the sheet of the
// product with key ID. No such product gives a blank page. Throws AppError when the database
// cannot be read or printing fails; the form is freed in every case.
void PrintProductDetails(int ID, quint8 Mode);
