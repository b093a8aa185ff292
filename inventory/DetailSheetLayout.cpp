/*
 * Builds the pieces that inventory detail report sheets are put together from: a titled report
 * with a page footer, label and value rows, memos, rules, a titled list section per dataset, and
 * helpers for datasets, date fields and the vendor lookup. Labels end 2 units short of ValueLeft
 * and values run from ValueLeft to Width. Callers pass a running y through addRows and the
 * single-element helpers to stack lines down the page.
 */
#include "DetailSheetLayout.h"

#include "TableDefinitions.h"
#include "report/ReportStyle.h"

namespace {
constexpr double LineHeight = 4.5;
const QColor HairlineGrey(0x90, 0x90, 0x90);
} // namespace

namespace DetailSheetLayout {

ReportDefinition sheet(const QString& title)
{
    ReportDefinition report;
    report.title = title;
    report.body.title = ReportStyle::titleBand(title, Width);
    report.pageFooter = ReportStyle::pageFooterBand(Width);
    return report;
}

ReportElement rule(double y, double left, double lineWidth)
{
    return ReportElement::rule(QRectF(left, y, Width - left, 1), lineWidth);
}

// The label ends 2 units before ValueLeft so it does not run into the value beside it.
ReportElement label(double y, const QString& text, double left)
{
    return ReportElement::label(QRectF(left, y, ValueLeft - left - 2, LineHeight), text,
                                ReportStyle::labelFont());
}

// Appends a label and a data field for each row, each row RowPitch below the last, and returns the
// y for the next line; with no rows it returns y unchanged.
double addRows(QList<ReportElement>& elements, double y, const QList<Row>& rows, double left)
{
    for (const Row& row : rows) {
        elements.append(label(y, row.label, left));
        elements.append(
            ReportElement::dataField(QRectF(ValueLeft, y, Width - ValueLeft, LineHeight), row.field,
                                     ReportStyle::valueFont()));
        y += RowPitch;
    }
    return y;
}

ReportElement memoBeside(double y, const QString& field)
{
    return ReportElement::memo(QRectF(ValueLeft, y, Width - ValueLeft, LineHeight), field, true,
                               ReportStyle::valueFont());
}

ReportElement memoAcross(double y, const QString& field)
{
    return ReportElement::memo(QRectF(0, y, Width, LineHeight), field, true,
                               ReportStyle::valueFont());
}

// The title band is 13 high: the heading sits at 1.5, the column captions at 7.5 and a grey
// hairline at 12 under them. The detail band is one line of 4.5 plus 0.3, so 4.8 high, with a
// field under each caption.
ReportSection list(const QString& dataset, const QString& heading, const QList<Column>& columns)
{
    ReportSection section;
    section.dataset = dataset;
    section.title.height = 13;
    section.title.elements = {
        ReportElement::label(QRectF(0, 1.5, 100, 5.5), heading, ReportStyle::headingFont())};
    section.detail.height = LineHeight + 0.3;
    // Captions and fields share each column's left edge and are 2 narrower than the column, which
    // leaves a gap before the next column.
    for (const Column& column : columns) {
        section.title.elements.append(
            ReportElement::label(QRectF(column.left, 7.5, column.width - 2, LineHeight),
                                 column.title, ReportStyle::labelFont()));
        section.detail.elements.append(
            ReportElement::dataField(QRectF(column.left, 0, column.width - 2, LineHeight),
                                     column.field, ReportStyle::valueFont()));
    }
    // The hairline starts under the first column, or at 0 when there are no columns, and runs to
    // Width.
    const double left = columns.isEmpty() ? 0 : columns.first().left;
    section.title.elements.append(
        ReportElement::rule(QRectF(left, 12, Width - left, 0.6), 0.2, HairlineGrey));
    return section;
}

DatasetDefinition wholeTable(const QString& dataset, const QString& table)
{
    // The table name is double-quoted as an SQL identifier, and every column is read.
    return DatasetDefinition::query(dataset, QStringLiteral("SELECT * FROM \"%1\"").arg(table));
}

// Returns the names of the table's Date fields in definition order; the list is empty when the
// table has none.
QStringList dateFields(const QString& table)
{
    QStringList fields;
    for (const FieldDef& field : InventoryTable(table).fields) {
        if (field.type == FieldType::Date)
            fields.append(field.name);
    }
    return fields;
}

LookupField vendorLookup(const QString& vendorsDataset)
{
    return {QStringLiteral("Vendor"), QStringLiteral("VendorID"), vendorsDataset,
            QStringLiteral("ID"), QStringLiteral("Organisation")};
}

} // namespace DetailSheetLayout
