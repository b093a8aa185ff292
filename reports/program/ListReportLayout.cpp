/*
 * Lays out and queries the list reports. list() turns columns into header labels and detail cells
 * over one dataset, and selectOrderedBy, given the fields from printedFields, writes that
 * dataset's statement. productDescription backs the calculated Description field.
 */
#include "ListReportLayout.h"

#include "TableDefinitions.h"
#include "db/SchemaBuilder.h"
#include "report/DataTable.h"
#include "report/ReportStyle.h"

namespace {
constexpr double Width = 203.2;
constexpr double LineHeight = 4.5;
constexpr int DescriptionLength = 255;
} // namespace

namespace ListReportLayout {

ReportDefinition list(const QString& title, const QString& dataset, const QList<Column>& columns,
                      bool ruleUnderTitles)
{
    ReportDefinition report;
    report.title = title;
    report.body.dataset = dataset;
    report.body.title = ReportStyle::titleBand(title, Width);
    report.pageFooter = ReportStyle::pageFooterBand(Width);

    // With a 4.5 mm line, the header band is 7.5 mm and each detail row 5 mm.
    report.pageHeader.height = LineHeight + 3;
    report.body.detail.height = LineHeight + 0.5;
    for (const Column& column : columns) {
        // Titles sit 1 mm down in the header; values start at the row's top, and a box is drawn
        // only 3.5 mm tall.
        const QRectF cell(column.left, 1, column.width, LineHeight);
        report.pageHeader.elements.append(
            ReportElement::label(cell, column.title, ReportStyle::labelFont(), column.align));
        const QRectF line(column.left, 0, column.width, LineHeight);
        report.body.detail.elements.append(
            column.checkBox ? ReportElement::checkBox(QRectF(column.left, 0, column.width, 3.5),
                                                      column.field, column.align)
                            : ReportElement::dataField(line, column.field, ReportStyle::valueFont(),
                                                       column.align));
    }
    // The rule lies at 6 mm, inside the 7.5 mm header band, across the whole body width.
    if (ruleUnderTitles)
        report.pageHeader.elements.append(
            ReportElement::rule(QRectF(0, LineHeight + 1.5, Width, 1), 0.3));
    return report;
}

QString productDescription(const QString& publisher, const QString& productName,
                           const QString& version)
{
    QString text = publisher + QLatin1Char(' ') + productName;
    if (!version.isEmpty())
        text += QStringLiteral(" version ") + version;
    // Example: ("P", "Tools", "2") gives "P Tools version 2"; anything longer than 255 characters
    // is cut.
    return text.left(DescriptionLength);
}

QString selectOrderedBy(SqlEngine engine, const QString& table, const QString& field,
                        const QString& where, const QStringList& fields)
{
    // The table's definition gives its quoted name and the ORDER BY terms; no fields selects *,
    // and a non-empty where is added after " WHERE ".
    const TableDef& def = InventoryTable(table);
    QStringList read;
    for (const QString& name : fields)
        read << SchemaBuilder::quoted(name);
    return QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
        .arg(read.isEmpty() ? QStringLiteral("*") : read.join(QLatin1String(", ")),
             SchemaBuilder::quoted(def.name()),
             where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where,
             SchemaBuilder::orderBy(def, field, engine));
}

QStringList printedFields(const QList<Column>& columns)
{
    QStringList fields;
    for (const Column& column : columns) {
        // Keeps first-seen order and drops repeats: columns on fields A, B, A give A, B.
        if (!fields.contains(column.field))
            fields << column.field;
    }
    return fields;
}

CalculatedField productDescriptionField()
{
    // Reads the row's Publisher, ProductName and Version as text and joins them as
    // productDescription does.
    return {QStringLiteral("Description"), [](const RecordView& row) {
                return QVariant(productDescription(row.text(QStringLiteral("Publisher")),
                                                   row.text(QStringLiteral("ProductName")),
                                                   row.text(QStringLiteral("Version"))));
            }};
}

} // namespace ListReportLayout
