#pragma once

#include "ReportData.h"
#include "ReportDefinition.h"
#include "ReportDocument.h"
#include "TextMeasurer.h"

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QVariant>
#include <memory>

// What a layout needs besides the report and its data; fixed by the caller so that the same
// input always gives the same pages.
struct LayoutContext
{
    QDateTime printedAt = QDateTime::currentDateTime(); // shown by the print date-time variable
    QLocale locale;                                     // formats dates, times and numbers
};

// The layout stage: from a report, its fetched data and a text measurer to pages of placed
// items.
//
// Page 1 carries the title band, then the page header; every further page starts with the
// page header; the page footer sits at the foot of every page. Body bands follow each other
// without page breaks of their own; a band that does not fit the rest of a page continues on
// the next, broken only between the lines of a memo or a wrapped field, where a sub-report
// starts, and between the bands of its sub-reports. A sub-report's title stays with its first
// row; on each page its rows continue on, its continuation band and then its title are printed
// again below the page header. An empty master dataset gives one blank page.

// The layout in steps: the body's rows batch by batch, each page handed on once it is full, so
// a run holds one batch of data and the page being filled.
class ReportPager
{
public:
    // The report and the measurer must outlive the pager.
    ReportPager(const ReportDefinition& report, const TextMeasurer& measurer,
                const LayoutContext& context);
    ~ReportPager();

    // Lays out the body's rows in `data` (the detail band once when the body has no dataset).
    // Throws AppError for a fault in the description (see ReportLayout::layout()).
    void place(const ReportData& data);
    // Ends the report: the body's summary band and the last page.
    void finish(const ReportData& data);
    // The pages finished since the last call, in order; their system variables are still to be
    // filled in (fillVariables()).
    QList<ReportPage> takePages();

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_blank = false;
};

namespace ReportLayout {

// Throws AppError for a fault in the description: a dataset or field the data lacks, an
// element shifting relative to a name its band does not have, or a circle of such shifts.
ReportDocument layout(const ReportDefinition& report, const ReportData& data,
                      const TextMeasurer& measurer, const LayoutContext& context);

// A value as a field prints it: dates as the date boxes show them (DateBox::standardFormat of
// the locale), times in the locale's short format, Booleans as "True" and "False", null as
// empty text.
QString displayText(const QVariant& value, const QLocale& locale);

// Whether a check box bound to the value is ticked: true, non-zero, or the text "True".
bool isTrue(const QVariant& value);

// The text of a system variable for page `page` (from 1) of `pageCount` (-1: not known yet).
QString variableText(SystemVariable variable, int page, int pageCount,
                     const LayoutContext& context);

// Gives the page's system variables their text, fitted to their width.
void fillVariables(ReportPage& page, int number, int count, const TextMeasurer& measurer,
                   const LayoutContext& context);

} // namespace ReportLayout
