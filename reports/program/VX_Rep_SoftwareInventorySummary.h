#pragma once

#include "ListReportForm.h"

// The software summary: each product's description (publisher, name, version) and platform, by
// product name.
class TfrmSoftwareInventorySummaryReport : public ListReportForm
{
public:
    TfrmSoftwareInventorySummaryReport();

    // The layout and its dataset qrySoftware, its order written for `engine`.
    static ReportDefinition layout(SqlEngine engine = SqlEngine::SQLite);
};

// Previews the software summary. Throws AppError when the database cannot be read.
void ShowSoftwareInventorySummary();
