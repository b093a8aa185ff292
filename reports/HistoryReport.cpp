/*
 * Builds the layout and queries of the four history reports from one table indexed by HistoryKind.
 * layout() defines a master dataset (the kind's table, its fixed condition, in key order) and a
 * jobs dataset linked to it by the link column, plus a body of item rows, notes and a "Servicing"
 * subreport over the jobs. setOptions() later replaces both statements: the master gains the
 * chosen keys, and the jobs gain the date bounds ahead of the key filter. RunReport() applies the
 * options, sets the output mode and prints.
 */
#include "HistoryReport.h"

#include "ServiceLayout.h"
#include "ServiceRecords.h"
#include "report/ReportStyle.h"

using namespace DetailSheetLayout;

namespace {
// Used both as the jobs dataset's name and as the servicing section's dataset, which ties the two
// together.
const QString Jobs = QStringLiteral("tblServiceHistory");
constexpr double JobIndent = 6;

enum class ItemRule
{
    None,
    WithMachine,   // the master is the job's machine
    WithoutMachine // the machine prints on a line of its own
};

// How the four reports differ.
struct HistoryShape
{
    QString title;
    QString master;    // the master dataset
    QString table;     // its table
    QString key;       // its key column
    // Its ? placeholders take conditionParams in order; for parts, -1 keeps only rows whose
    // ComputerID is above -1.
    QString condition; // a condition every master row meets; empty for none
    QVariantList conditionParams;
    QString link;  // the service log's column naming the item
    QString owner; // the master's field that names an item on a continued list
    QList<Row> itemRows;
    bool notesBeside;   // the notes beside their label, else across the page below it
    bool vendorLookup;  // the master has a Vendor lookup by its VendorID
    QList<Row> jobRows; // above the "Done" line
    ItemRule item;
};

// Each history kind's row in the table must sit at its enum value, as shapeOf() indexes by it.
const HistoryShape& shapeOf(HistoryKind kind)
{
    // In the order of HistoryKind.
    static const HistoryShape shapes[] = {
        {"Machine History",
         "qryComputer",
         "Computers",
         "ID",
         {},
         {},
         "ComputerID",
         "Name",
         machineRows(),
         false,
         true,
         {{"ID", "ID"},
          {"Item", "Item"},
          {"Vendor", "Vendor"},
          {"Technician", "Technician"},
          {"Service Date", "Service Date"}},
         ItemRule::WithMachine},
        // Spare parts (machine -1 or lower) have no history here.
        {"Part History",
         "qryComponent",
         "Components",
         "ID",
         "\"ComputerID\" > ?",
         {-1},
         "ItemID",
         "Description",
         partRows(),
         false,
         true,
         {{"ID", "ID"},
          {"Vendor", "Vendor"},
          {"Technician", "Technician"},
          {"Service Date", "Service Date"}},
         ItemRule::None},
        {"Product History",
         "qryProduct",
         "SoftwareProducts",
         "ProductID",
         {},
         {},
         "SoftwareID",
         "ProductName",
         productRows(),
         false,
         false,
         {{"ID", "ID"},
          {"Vendor", "Vendor"},
          {"Technician", "Technician"},
          {"Service Date", "Service Date"}},
         ItemRule::None},
        // The addresses are not printed.
        {"Vendor History",
         "qryVendor",
         "Vendors",
         "ID",
         {},
         {},
         "VendorID",
         "Organisation",
         vendorRows(),
         true,
         false,
         {{"ID", "ID"},
          {"Machine", "Computer"},
          {"Item", "Item"},
          {"Technician", "Technician"},
          {"Service Date", "Service Date"}},
         ItemRule::WithoutMachine},
    };
    return shapes[int(kind)];
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString jobsStatement(const HistoryShape& shape, const ServiceRecords::Conditions& range)
{
    // With terms "A > ?" and "B < ?" the text reads "... WHERE A > ? AND B < ? AND <link> IN
    // ({keys}) ORDER BY <link>, <ID>"; with none it is "... WHERE <link> IN ({keys}) ...". arg()
    // fills only %1 and %2, so "{keys}" stays in the text. Ordering by link then ID groups each
    // item's jobs in ID order.
    return ServiceRecords::SelectJobs() + QStringLiteral(" WHERE ") +
           (range.terms.isEmpty() ? QString() : range.terms.join(" AND ") + " AND ") +
           QStringLiteral("%1 IN ({keys}) ORDER BY %1, %2")
               .arg(ServiceRecords::jobColumn(shape.link), ServiceRecords::jobColumn("ID"));
}

ServiceRecords::Conditions masterConditions(const HistoryShape& shape)
{
    ServiceRecords::Conditions conditions;
    // Kinds with no fixed condition start with no terms, so their master covers every row until
    // setOptions adds chosen keys.
    if (!shape.condition.isEmpty())
        conditions.add(shape.condition, shape.conditionParams);
    return conditions;
}

QString masterStatement(const HistoryShape& shape, const ServiceRecords::Conditions& conditions)
{
    return QStringLiteral("SELECT * FROM ") + quoted(shape.table) + conditions.clause() +
           QStringLiteral(" ORDER BY ") + quoted(shape.key);
}

DatasetDefinition jobsDataset(const HistoryShape& shape)
{
    // Built with empty Conditions, so the layout's jobs statement carries no date terms: every job
    // of each item.
    DatasetDefinition jobs = DatasetDefinition::query(Jobs, jobsStatement(shape, {}))
                                 .detailOf(shape.master, shape.link, shape.key);
    jobs.dateFields = dateFields(QStringLiteral("Service"));
    const QString item = QStringLiteral("Item");
    switch (shape.item) {
    case ItemRule::WithMachine:
        jobs.calculated = {{item, [](const RecordView& row) -> QVariant {
                                // For machines the master row is the job's machine, so its Name
                                // goes into the Item text.
                                return ServiceRecords::ItemText(row, row.master()->text("Name"));
                            }}};
        break;
    case ItemRule::WithoutMachine:
        jobs.calculated = {{item, [](const RecordView& row) -> QVariant {
                                // For vendors the master is the vendor, so the Item text comes
                                // from the job row alone.
                                return ServiceRecords::ItemTextWithoutMachine(row);
                            }}};
        break;
    case ItemRule::None:
        break;
    }
    return jobs;
}

ReportSection servicing(const HistoryShape& shape)
{
    ReportSection section;
    section.dataset = Jobs;
    section.continuation = continuation(shape.master, shape.owner);
    section.title.height = 8;
    section.title.elements = {ReportElement::label(
        QRectF(0, 2, 100, 5.5), QStringLiteral("Servicing"), ReportStyle::headingFont())};
    section.detail = ServiceLayout::serviceBlock(shape.jobRows, true, JobIndent);
    return section;
}
} // namespace

ReportDefinition HistoryReport::layout(HistoryKind kind)
{
    const HistoryShape& shape = shapeOf(kind);
    ReportDefinition report = ServiceLayout::describedSheet(shape.title);

    DatasetDefinition master = DatasetDefinition::query(
        shape.master, masterStatement(shape, masterConditions(shape)), shape.conditionParams);
    master.dateFields = dateFields(shape.table);
    if (shape.vendorLookup)
        master.lookups = {vendorLookup()};
    // The master comes first; the jobs dataset is declared as its detail.
    report.datasets = {master, jobsDataset(shape)};
    report.body.dataset = shape.master;

    QList<ReportElement>& elements = report.body.detail.elements;
    elements.append(rule(1));
    // addRows lays the item rows from 3 down and returns the next free height for the notes.
    double y = addRows(elements, 3, shape.itemRows);
    // The notes label and memo are tied to the last item row by shiftedBy, and the subreport to
    // "memNotes", so the memo must carry that name.
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Notes")).shiftedBy(above));
    // Notes across the page start one row below their label; notes beside it share the label's
    // row.
    if (!shape.notesBeside)
        y += RowPitch;
    const ReportElement notes = shape.notesBeside ? memoBeside(y, QStringLiteral("Notes"))
                                                  : memoAcross(y, QStringLiteral("Notes"));
    elements.append(notes.named(QStringLiteral("memNotes")).shiftedBy(above));
    y += RowPitch + 1;
    elements.append(ReportElement::child(QRectF(0, y, Width, 20), servicing(shape))
                        .named(QStringLiteral("subServicing"))
                        .shiftedBy(QStringLiteral("memNotes")));
    // The subreport is 20 tall, so the body ends 2 below it.
    report.body.detail.height = y + 22;
    return report;
}

HistoryReport::HistoryReport(HistoryKind kind)
    : ReportForm(layout(kind), shapeOf(kind).master), m_kind(kind)
{}

void HistoryReport::setOptions(bool UseStartDate, bool UseEndDate, const QString& ReportDescription,
                               const QString& RangeField, const QDate& StartDate,
                               const QDate& EndDate, const TInventoryItems& items)
{
    const HistoryShape& shape = shapeOf(m_kind);
    setLabel(ServiceLayout::DescriptionLabel, ReportDescription);

    ServiceRecords::Conditions chosen = masterConditions(shape);
    // The chosen items' keys join the fixed condition, so their parameters follow conditionParams
    // in chosen.params.
    ServiceRecords::addChosen(chosen, quoted(shape.key), items, engine());
    setMasterQuery(masterStatement(shape, chosen), chosen.params);

    // An unused bound stays nullopt, so its date argument is ignored.
    ServiceRecords::DateRange range{RangeField, std::nullopt, std::nullopt};
    if (UseStartDate)
        range.after = StartDate;
    if (UseEndDate)
        range.before = EndDate;
    ServiceRecords::Conditions bounds;
    ServiceRecords::addRange(bounds, range, true);
    // The jobs statement is rebuilt with the bound terms before the key filter, replacing the
    // layout's unbounded one.
    setQuery(Jobs, jobsStatement(shape, bounds), bounds.params);
}

void HistoryReport::RunReport(int Mode, bool UseStartDate, bool UseEndDate,
                              const QString& ReportDescription, const QString& RangeField,
                              const QDate& StartDate, const QDate& EndDate,
                              const TInventoryItems& items)
{
    // Options must be set before the output mode and print(), which runs the statements just
    // built.
    setOptions(UseStartDate, UseEndDate, ReportDescription, RangeField, StartDate, EndDate, items);
    setOutputMode(Mode);
    print();
}
