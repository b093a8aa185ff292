#pragma once

#include "ReportForm.h"

// The software summary: each product's description (publisher, name, version) and platform, by
// product name.
class TfrmSoftwareInventorySummaryReport : public ReportForm
{
public:
    TfrmSoftwareInventorySummaryReport();

    // The layout and its dataset qrySoftware.
    static ReportDefinition layout();
    // Previews the report; returns when the preview is closed. Throws AppError when the
    // database cannot be read.
    void RunReport();
};

// Previews the software summary. Throws AppError when the database cannot be read.
void ShowSoftwareInventorySummary();
