#pragma once

#include "ListReportForm.h"

// The software summary: each product's description (publisher, name, version) and platform, by
// product name.
class TfrmSoftwareInventorySummaryReport : public ListReportForm
{
public:
    TfrmSoftwareInventorySummaryReport();

    // The layout and its dataset qrySoftware.
    static ReportDefinition layout();
};

// Previews the software summary. Throws AppError when the database cannot be read.
void ShowSoftwareInventorySummary();
