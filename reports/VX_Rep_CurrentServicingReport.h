#pragma once

#include "ReportForm.h"

#include <QDate>
#include <QString>

// The current servicing report, one document of three lists under a page header repeated on
// every page: "Outstanding Servicing" (the jobs not done, with the vendor's contact details),
// "Due For Servicing" (the machines whose next service date has come, today included) and
// "Need Checking" (the machines whose status is "Needs Checking"). Its body has no dataset
// of its own and prints once.
//
// Datasets: qryCriterion (the open jobs, with the lookups and "Item" text of ServiceRecords and
// the vendor's contact details), qryServiceDue and qryNeedChecking (machines, in key order).
class TfrmCurrentServicingReport : public ReportForm
{
public:
    TfrmCurrentServicingReport();

    static ReportDefinition layout();

    // Sets the statements: the open jobs sorted by OrderField ("ID", "VendorID" or
    // "Service Date"; ties and an empty OrderField in key order), the machines due on or before
    // `today`. Throws AppError for another column.
    void setOptions(const QString& OrderField, const QDate& today);

    // setOptions() for today, the device from Mode (0 printer, 1 screen, else as it is), then
    // print(). Throws AppError when the database cannot be read or printing fails.
    void RunReport(int Mode, const QString& OrderField);
};
