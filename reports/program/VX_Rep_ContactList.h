#pragma once

#include "ListReportForm.h"

// The vendors' contact list: organisation, contact, phone and fax of every vendor, by organisation.
class TfrmContactListReport : public ListReportForm
{
public:
    TfrmContactListReport();

    // The layout and its dataset qryVendors, its order written for `engine`.
    static ReportDefinition layout(SqlEngine engine = SqlEngine::SQLite);
};

// Previews the contact list. Throws AppError when the database cannot be read.
void ShowContactListReport();
