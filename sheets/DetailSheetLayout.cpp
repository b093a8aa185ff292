/*
 * Builds the parts the detail sheets share: fixed label-and-column lists for machines, parts,
 * products and vendors, a page with title and footer, and helpers that place labels, rules, value
 * fields and memos at a given y. addRows stacks label/value pairs one RowPitch apart and ties each
 * pair to the last named element already placed, found by chainEnd. list builds a section for
 * child rows with a titled column header and a continuation band; detailStatement gives the query
 * those rows are read with.
 */
#include "DetailSheetLayout.h"

#include "TableDefinitions.h"
#include "report/ReportStyle.h"

namespace {
constexpr double LineHeight = 4.5;
const QColor HairlineGrey(0x90, 0x90, 0x90);
} // namespace

namespace DetailSheetLayout {

const QList<Row>& machineRows()
{
    // Built once on first call; being static, the returned reference stays valid for every caller.
    static const QList<Row> rows = {{"Name", "Name"},
                                    {"Description", "Description"},
                                    {"Serial Number", "Serial Number"},
                                    {"Location", "Location"},
                                    {"Desk/User", "Desk/User"},
                                    {"Make", "Make"},
                                    {"Model", "Model"},
                                    {"Purchase Date", "Purchase Date"},
                                    {"Warranty Details", "Warranty Details"},
                                    {"Next Service", "Next Service"},
                                    {"Status", "Status"},
                                    {"Vendor", "Vendor"}};
    return rows;
}

const QList<Row>& partRows()
{
    static const QList<Row> rows = {{"Description", "Description"},
                                    {"Serial Number", "Serial Number"},
                                    {"Vendor", "Vendor"},
                                    {"Make", "Make"},
                                    {"Model", "Model"},
                                    {"Purchase Date", "Purchase Date"},
                                    {"Warranty Details", "Warranty Details"}};
    return rows;
}

const QList<Row>& productRows()
{
    // Only here does a label differ from the column it shows ("Product" reads "ProductName").
    static const QList<Row> rows = {{"Publisher", "Publisher"},
                                    {"Product", "ProductName"},
                                    {"Version", "Version"},
                                    {"Platform", "Platform"}};
    return rows;
}

const QList<Row>& vendorRows()
{
    static const QList<Row> rows = {{"Organisation", "Organisation"},
                                    {"Contact", "Contact"},
                                    {"Phone", "Phone"},
                                    {"Fax", "Fax"},
                                    {"E-mail", "E-mail"}};
    return rows;
}

ReportDefinition sheet(const QString& title)
{
    ReportDefinition report;
    report.title = title;
    // Title band and footer both span Width; the body's sections are left for the caller to add.
    report.body.title = ReportStyle::titleBand(title, Width);
    report.pageFooter = ReportStyle::pageFooterBand(Width);
    return report;
}

ReportElement rule(double y, double left, double lineWidth)
{
    return ReportElement::rule(QRectF(left, y, Width - left, 1), lineWidth);
}

ReportElement label(double y, const QString& text, double left)
{
    // The label stops 2 short of ValueLeft so it never meets the value column; with left 0 and
    // ValueLeft 40 it is 38 wide.
    return ReportElement::label(QRectF(left, y, ValueLeft - left - 2, LineHeight), text,
                                ReportStyle::labelFont());
}

double addRows(QList<ReportElement>& elements, double y, const QList<Row>& rows, double left)
{
    // Returns y after the last row, y + rows.size() * RowPitch; with no rows y comes back
    // unchanged.
    for (const Row& row : rows) {
        // Read once before appending, so the row's label and data field are both tied to the
        // element before this row, not to each other.
        const QString above = chainEnd(elements);
        elements.append(label(y, row.label, left).shiftedBy(above));
        elements.append(
            ReportElement::dataField(QRectF(ValueLeft, y, Width - ValueLeft, LineHeight), row.field,
                                     ReportStyle::valueFont())
                .named(QStringLiteral("fld") + row.field)
                .shiftedBy(above));
        y += RowPitch;
    }
    return y;
}

QString chainEnd(const QList<ReportElement>& elements)
{
    // Searches from the end; with no named element it returns an empty name, so the first row is
    // tied to nothing.
    for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
        if (!it->name.isEmpty())
            return it->name;
    }
    return {};
}

ReportElement memoBeside(double y, const QString& field)
{
    return ReportElement::memo(QRectF(ValueLeft, y, Width - ValueLeft, LineHeight), field, true,
                               ReportStyle::valueFont());
}

ReportElement memoAcross(double y, const QString& field)
{
    // Unlike memoBeside, which starts at the value column, this memo spans the whole width from 0.
    return ReportElement::memo(QRectF(0, y, Width, LineHeight), field, true,
                               ReportStyle::valueFont());
}

ReportBand continuation(const QString& master, const QString& ownerField, double left)
{
    ReportBand band;
    // One more than a line, leaving 0.5 above the text (placed at y 0.5) and 0.5 below.
    band.height = LineHeight + 1;
    band.elements = {ReportElement::dataField(QRectF(left, 0.5, Width - left, LineHeight),
                                              ownerField, ReportStyle::labelFont().withItalic())
                         .from(master)
                         .withText(QStringLiteral("%1, continued"))};
    return band;
}

ReportSection list(const QString& dataset, const QString& heading, const QList<Column>& columns,
                   const QString& master, const QString& ownerField)
{
    ReportSection section;
    section.dataset = dataset;
    section.continuation = continuation(master, ownerField);
    // The 13 high title holds the heading at 1.5 to 7, the column titles from 7.5 and the hairline
    // at 12.
    section.title.height = 13;
    section.title.elements = {
        ReportElement::label(QRectF(0, 1.5, 100, 5.5), heading, ReportStyle::headingFont())};
    section.detail.height = LineHeight + 0.3;
    for (const Column& column : columns) {
        // Title and detail share each column's left and width less 2, so the headings line up over
        // their values with a gap between columns.
        section.title.elements.append(
            ReportElement::label(QRectF(column.left, 7.5, column.width - 2, LineHeight),
                                 column.title, ReportStyle::labelFont()));
        section.detail.elements.append(
            ReportElement::dataField(QRectF(column.left, 0, column.width - 2, LineHeight),
                                     column.field, ReportStyle::valueFont()));
    }
    // The hairline starts under the first column, or at 0 when there are none.
    const double left = columns.isEmpty() ? 0 : columns.first().left;
    section.title.elements.append(
        ReportElement::rule(QRectF(left, 12, Width - left, 0.6), 0.2, HairlineGrey));
    return section;
}

QString detailStatement(const QString& table, const QString& link, const QString& key)
{
    // "{keys}" stays in the text for the caller to fill; ordering by the link column first keeps
    // each owner's rows together.
    return QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" IN ({keys}) ORDER BY \"%2\", \"%3\"")
        .arg(table, link, key);
}

QStringList dateFields(const QString& table)
{
    QStringList fields;
    // Takes the types from the table's definition; a table without date fields gives an empty
    // list.
    for (const FieldDef& field : InventoryTable(table).fields) {
        if (field.type == FieldType::Date)
            fields.append(field.name);
    }
    return fields;
}

LookupField vendorLookup()
{
    return {QStringLiteral("Vendor"), QStringLiteral("VendorID"), QStringLiteral("Vendors"),
            QStringLiteral("ID"), QStringLiteral("Organisation")};
}

} // namespace DetailSheetLayout
