#pragma once

#include "InventoryObjects.h"
#include "ReportForm.h"

#include <QDate>
#include <QString>

// The four service-history reports: for each chosen machine, fitted part, software product or
// vendor (every one of its kind when none was chosen) its details, then a "Servicing" list of
// its service jobs, optionally only those dated strictly after and/or strictly before given
// dates on the service or the repair date. An item without (remaining) jobs still prints.
//
// Datasets: the master (qryComputer, qryComponent, qryProduct or qryVendor; in key order) and
// tblServiceHistory (its jobs, by key, with their lookups and, for machines and vendors, the
// "Item" text).
enum class HistoryKind
{
    Machine,
    Part,
    Product,
    Vendor
};

class HistoryReport : public ReportForm
{
public:
    explicit HistoryReport(HistoryKind kind);

    // The layout and datasets, over every item of the kind and all its jobs.
    static ReportDefinition layout(HistoryKind kind);

    // Sets the sentence under the title and the statements: the items' IDs as one bound list
    // (every item for an empty list), the bounds that are used on RangeField ("Service Date" or
    // "Repair Date"). An undated job passes a "before" bound and fails an "after" bound. Throws
    // AppError for a RangeField outside those two when a bound is used.
    void setOptions(bool UseStartDate, bool UseEndDate, const QString& ReportDescription,
                    const QString& RangeField, const QDate& StartDate, const QDate& EndDate,
                    const TInventoryItems& items);

    // setOptions(), then the device from Mode (0 printer, 1 screen, else as it is) and print().
    // Returns when the output is done. Throws AppError when the database cannot be read or
    // printing fails.
    void RunReport(int Mode, bool UseStartDate, bool UseEndDate, const QString& ReportDescription,
                   const QString& RangeField, const QDate& StartDate, const QDate& EndDate,
                   const TInventoryItems& items);

private:
    HistoryKind m_kind;
};
