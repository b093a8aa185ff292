#pragma once

#include "ReportForm.h"

#include <QDate>
#include <QString>
#include <optional>

// The two service activity reports over the whole service log, optionally limited to the jobs
// dated strictly after and/or strictly before given dates on the service or the repair date,
// sorted by a chosen column: the detailed report ("Service Activity": one block per job with
// its item, vendor, technician, dates and details) and the summary ("Service Summary": one
// line per job under column headings repeated on every page).
//
// Dataset qryCriterion: the jobs, with the lookups and the "Item" text of ServiceRecords.
enum class ActivityKind
{
    Detailed,
    Summary
};

class ServiceActivityReport : public ReportForm
{
public:
    explicit ServiceActivityReport(ActivityKind kind);

    // The layout and dataset, over every job in key order.
    static ReportDefinition layout(ActivityKind kind);

    // Sets the sentence under the title and the statement: the bounds given on RangeField
    // ("Service Date" or "Repair Date"; empty for no range), both strict, so an undated job is
    // left out by either; sorted by OrderField ("ID", "Repair Date" or "Service Date"; ties and
    // an empty OrderField in key order). Throws AppError for another column.
    void setOptions(const QString& ReportDescription, const QString& RangeField,
                    const std::optional<QDate>& StartDate, const std::optional<QDate>& EndDate,
                    const QString& OrderField);

    // setOptions(), the device from Mode (0 printer, 1 screen, else as it is), then print().
    // Throws AppError when the database cannot be read or printing fails.
    void RunReport(int Mode, const QString& ReportDescription, const QString& RangeField,
                   const std::optional<QDate>& StartDate, const std::optional<QDate>& EndDate,
                   const QString& OrderField);
};
