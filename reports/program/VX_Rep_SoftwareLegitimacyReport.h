#pragma once

#include "ListReportForm.h"

// The software legitimacy report: for each product, by ProductID, its licences (the sum over its
// media, 0 without media), its installations, and whether it is legitimate (at least as many
// licences as installations).
class TfrmSoftwareLegitimacyReport : public ListReportForm
{
public:
    TfrmSoftwareLegitimacyReport();

    // The layout and its dataset tblSoftwareProducts.
    static ReportDefinition layout();
};

// Previews the legitimacy report. Throws AppError when the database cannot be read.
void ShowSoftwareLegitimacyReport();
