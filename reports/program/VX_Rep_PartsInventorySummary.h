#pragma once

#include "ReportForm.h"

// The spare part summary: description, make, model and purchase date of every spare part (machine
// -1), by description.
class TfrmPartsInventorySummaryReport : public ReportForm
{
public:
    TfrmPartsInventorySummaryReport();

    // The layout and its dataset qryParts.
    static ReportDefinition layout();
    // Previews the report; returns when the preview is closed. Throws AppError when the
    // database cannot be read.
    void RunReport();
};

// Previews the spare part summary. Throws AppError when the database cannot be read.
void ShowPartsInventorySummary();
