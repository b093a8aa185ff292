/*
 * Builds the bands shared by the service reports from DetailSheetLayout's helpers.
 * describedSheet() adds the empty description label to sheet()'s title band, and setOptions() of
 * each report fills it later. serviceBlock() stacks a thick rule, the label-and-value rows, an
 * optional done line and the Details memo. Each later line is tied with shiftedBy() to the element
 * chainEnd() names, so it moves down when something above it grows.
 */
#include "ServiceLayout.h"

#include "report/ReportStyle.h"

using namespace DetailSheetLayout;

namespace {
constexpr double LineHeight = 4.5;
constexpr double IdWidth = 16;
constexpr double BoxSize = 3.5;
// The repair date label starts 14 past the value column, which leaves room for the check box; its
// value starts 28 further along and runs to the page width.
constexpr double RepairLabelLeft = ValueLeft + 14;
constexpr double RepairValueLeft = RepairLabelLeft + 28;
} // namespace

namespace ServiceLayout {

ReportDefinition describedSheet(const QString& title)
{
    ReportDefinition report = sheet(title);
    ReportBand& band = report.body.title;
    band.elements.append(
        ReportElement::label(QRectF(0, 13.5, 135, LineHeight), QString(), ReportStyle::valueFont())
            .named(DescriptionLabel));
    // The label sits at 13.5 and is LineHeight high, so the band needs at least 13.5 + 4.5 + 2 =
    // 20. A taller band from sheet() is kept as it is.
    band.height = std::max(band.height, 13.5 + LineHeight + 2);
    return report;
}

ReportBand serviceBlock(const QList<Row>& rows, bool doneLine, double left)
{
    ReportBand band;
    QList<ReportElement>& elements = band.elements;
    elements.append(rule(1, left, 0.8));
    // The rule sits at 1, so the rows start at 3 below it. addRows() returns the y where the next
    // line can go.
    double y = addRows(elements, 3, rows, left);
    for (ReportElement& element : elements) {
        // The field named "fldID" is narrowed to IdWidth and right-aligned after addRows() has
        // placed it.
        if (element.name == QLatin1String("fldID")) {
            element.rect.setWidth(IdWidth);
            element.align = ReportAlign::Right;
        }
    }
    if (doneLine) {
        // chainEnd() is read once, before the four elements are appended, so the label, box,
        // repair label and value all shift with the same element above them.
        const QString above = chainEnd(elements);
        elements.append(label(y, QStringLiteral("Done"), left).shiftedBy(above));
        elements.append(
            ReportElement::checkBox(QRectF(ValueLeft, y + 0.5, BoxSize, BoxSize), "Done")
                .shiftedBy(above));
        elements.append(ReportElement::label(QRectF(RepairLabelLeft, y, 27, LineHeight),
                                             QStringLiteral("Repair Date"),
                                             ReportStyle::labelFont())
                            .shiftedBy(above));
        elements.append(ReportElement::dataField(
                            QRectF(RepairValueLeft, y, Width - RepairValueLeft, LineHeight),
                            QStringLiteral("Repair Date"), ReportStyle::valueFont())
                            .named(QStringLiteral("fldRepairDate"))
                            .shiftedBy(above));
        // The done line takes one RowPitch, which moves the Details line down.
        y += RowPitch;
    }
    // The anchor is read again so the Details line follows the done line when there is one, and
    // the last row otherwise.
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Details"), left).shiftedBy(above));
    elements.append(memoBeside(y, QStringLiteral("Details"))
                        .named(QStringLiteral("memDetails"))
                        .shiftedBy(above));
    // The band's height ends one RowPitch plus 1 below the Details line's top.
    band.height = y + RowPitch + 1;
    return band;
}

} // namespace ServiceLayout
