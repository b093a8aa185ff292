#pragma once

#include "ListReportForm.h"

// The machine summary: name, description and purchase date of every machine, by name.
class TfrmMachineInventorySummaryReport : public ListReportForm
{
public:
    TfrmMachineInventorySummaryReport();

    // The layout and its dataset qryComputers, its order written for `engine`.
    static ReportDefinition layout(SqlEngine engine = SqlEngine::SQLite);
};

// Previews the machine summary. Throws AppError when the database cannot be read.
void ShowMachineInventorySummary();
