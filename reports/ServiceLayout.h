#pragma once

#include "DetailSheetLayout.h"
#include "report/ReportDefinition.h"

#include <QList>
#include <QString>

// The bands Brackenfold's service reports share, in the measures of the detail sheets
// (DetailSheetLayout).
namespace ServiceLayout {

// The name of the label under a report's title that carries the sentence of its options.
inline const QString DescriptionLabel = QStringLiteral("labReportDescription");

// The report's frame (title band with the logo, the footer with the print date and the page
// number) with an empty description label under the title.
ReportDefinition describedSheet(const QString& title);

// One service job: a thick rule across, then a label-and-value row per entry of `rows` (an
// "ID" value right-aligned in a narrow column); with doneLine, one line with "Done" and its
// check box and, further along, "Repair Date" with its value; then "Details" with the memo,
// which grows with its text. `left` indents the labels and the rule.
ReportBand serviceBlock(const QList<DetailSheetLayout::Row>& rows, bool doneLine, double left = 0);

} // namespace ServiceLayout
