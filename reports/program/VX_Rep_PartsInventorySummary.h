#pragma once

#include "ListReportForm.h"

// The spare part summary: description, make, model and purchase date of every spare part (machine
// -1), by description.
class TfrmPartsInventorySummaryReport : public ListReportForm
{
public:
    TfrmPartsInventorySummaryReport();

    // The layout and its dataset qryParts, its order written for `engine`.
    static ReportDefinition layout(SqlEngine engine = SqlEngine::SQLite);
};

// Previews the spare part summary. Throws AppError when the database cannot be read.
void ShowPartsInventorySummary();
