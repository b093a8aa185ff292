#pragma once

#include "ReportData.h"
#include "ReportDefinition.h"
#include "ReportDocument.h"
#include "TextMeasurer.h"

#include <QDateTime>
#include <QLocale>
#include <QVariant>

// What a layout needs besides the report and its data; fixed by the caller so that the same
// input always gives the same pages.
struct LayoutContext
{
    QDateTime printedAt = QDateTime::currentDateTime(); // shown by the print date-time variable
    QLocale locale;                                     // formats dates, times and numbers
};

// The layout stage: a pure function from a report, its fetched data and a text measurer to
// pages of placed items.
//
// Page 1 carries the title band, then the page header; every further page starts with the
// page header; the page footer sits at the foot of every page. Body bands follow each other
// without page breaks of their own; a band that does not fit the rest of a page continues on
// the next, broken only between memo lines, where a sub-report starts, and between the bands of
// its sub-reports. A sub-report's title stays with its first row, and is printed again under
// the page header of each page its rows continue on. An empty master dataset gives one blank
// page.
namespace ReportLayout {

// Throws AppError for a fault in the description: a dataset or field the data lacks, an
// element shifting relative to a name its band does not have, or a circle of such shifts.
ReportDocument layout(const ReportDefinition& report, const ReportData& data,
                      const TextMeasurer& measurer, const LayoutContext& context);

// A value as a field prints it: dates in the locale's short format, Booleans as "True" and
// "False", null as empty text.
QString displayText(const QVariant& value, const QLocale& locale);

// Whether a check box bound to the value is ticked: true, non-zero, or the text "True".
bool isTrue(const QVariant& value);

// The text of a system variable for page `page` (from 1) of `pageCount`.
QString variableText(SystemVariable variable, int page, int pageCount,
                     const LayoutContext& context);

} // namespace ReportLayout
