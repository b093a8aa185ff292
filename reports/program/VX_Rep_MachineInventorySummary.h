#pragma once

#include "ReportForm.h"

// The machine summary: name, description and purchase date of every machine, by name.
class TfrmMachineInventorySummaryReport : public ReportForm
{
public:
    TfrmMachineInventorySummaryReport();

    // The layout and its dataset qryComputers.
    static ReportDefinition layout();
    // Previews the report; returns when the preview is closed. Throws AppError when the
    // database cannot be read.
    void RunReport();
};

// Previews the machine summary. Throws AppError when the database cannot be read.
void ShowMachineInventorySummary();
