/*
 * Builds the current servicing report as one body holding three child sections: the open jobs, the
 * machines due for service and the machines that need checking. layout() defines the three
 * datasets with default values. setOptions() replaces the jobs statement for the form's engine and
 * sort column, and rebinds the due date. The checking statement never changes. RunReport() sets
 * the options for today, then the output mode, then prints.
 */
#include "VX_Rep_CurrentServicingReport.h"

#include "ServiceLayout.h"
#include "ServiceRecords.h"
#include "report/ReportStyle.h"

using namespace DetailSheetLayout;

namespace {
const QString Jobs = QStringLiteral("qryCriterion");
const QString Due = QStringLiteral("qryServiceDue");
const QString Checking = QStringLiteral("qryNeedChecking");
constexpr double LineHeight = 4.5;

// Reads the jobs whose Done equals the bound value. An empty or "ID" order sorts by the key alone;
// any other order sorts by that column and then by the key. jobOrder() throws AppError for a
// column outside ServicingOrderColumns().
QString jobsStatement(const QString& order, SqlEngine engine)
{
    const QString sql = ServiceRecords::SelectJobs(true) + QStringLiteral(" WHERE ") +
                        ServiceRecords::jobColumn("Done") + QStringLiteral(" = ?");
    const QString key = ServiceRecords::jobColumn("ID");
    if (order.isEmpty() || order == QLatin1String("ID"))
        return sql + QStringLiteral(" ORDER BY ") + key;
    return sql + QStringLiteral(" ORDER BY ") +
           ServiceRecords::jobOrder(ServiceRecords::ServicingOrderColumns(), order, engine) +
           QStringLiteral(", ") + key;
}

// <= includes machines whose next service date is the bound day itself; the day is bound as ISO
// text.
const QString DueStatement =
    QStringLiteral("SELECT * FROM \"Computers\" WHERE \"Next Service\" <= ? ORDER BY \"ID\"");

DatasetDefinition jobs()
{
    DatasetDefinition jobs =
        DatasetDefinition::query(Jobs, jobsStatement({}, SqlEngine::SQLite), {0});
    jobs.dateFields = dateFields(QStringLiteral("Service"));
    jobs.calculated = {{QStringLiteral("Item"), [](const RecordView& row) -> QVariant {
                            return ServiceRecords::ItemText(row, row.text("Computer"));
                        }}};
    return jobs;
}

// A list's heading in bold; with a rule under it for the lists of machines.
ReportBand heading(const QString& text, bool ruled)
{
    ReportBand band;
    // A ruled heading is 9 high with its rule at 7.5; an unruled heading is 7 high.
    band.height = ruled ? 9 : 7;
    band.elements = {
        ReportElement::label(QRectF(0, 2, 120, 5.5), text, ReportStyle::headingFont())};
    if (ruled)
        band.elements.append(rule(7.5, 0, 0.8));
    return band;
}

ReportSection machines(const QString& dataset, const QString& title)
{
    ReportSection section;
    section.dataset = dataset;
    section.title = heading(title, true);
    section.detail.height = LineHeight + 0.5;
    // Each machine's name is indented by 8 under its heading and runs to the page width.
    section.detail.elements = {ReportElement::dataField(
        QRectF(8, 0, Width - 8, LineHeight), QStringLiteral("Name"), ReportStyle::valueFont())};
    return section;
}

ReportSection outstanding()
{
    ReportSection section;
    section.dataset = Jobs;
    section.title = heading(QStringLiteral("Outstanding Servicing"), false);
    section.detail = ServiceLayout::serviceBlock({{"ID", "ID"},
                                                  {"Item", "Item"},
                                                  {"Service Date", "Service Date"},
                                                  {"Technician", "Technician"},
                                                  {"Vendor", "Vendor"},
                                                  {"Contact", "VendorContact"},
                                                  {"Phone", "VendorPhone"},
                                                  {"Fax", "VendorFax"},
                                                  {"Email", "VendorEmail"}},
                                                 false);
    return section;
}
} // namespace

ReportDefinition TfrmCurrentServicingReport::layout()
{
    ReportDefinition report;
    report.title = QStringLiteral("Current Servicing");
    report.pageHeader = ReportStyle::titleBand(report.title, Width);
    report.pageFooter = ReportStyle::pageFooterBand(Width);

    DatasetDefinition due =
        DatasetDefinition::query(Due, DueStatement, {QDate::currentDate().toString(Qt::ISODate)});
    DatasetDefinition checking = DatasetDefinition::query(
        Checking,
        QStringLiteral("SELECT * FROM \"Computers\" WHERE \"Status\" = ? ORDER BY \"ID\""),
        {QStringLiteral("Needs Checking")});
    report.datasets = {jobs(), due, checking};

    // Each list starts where the one above it ends.
    report.body.detail.height = 3 * 21;
    report.body.detail.elements = {
        ReportElement::child(QRectF(0, 0, Width, 20), outstanding())
            .named(QStringLiteral("repActiveServicing")),
        ReportElement::child(QRectF(0, 21, Width, 20),
                             machines(Due, QStringLiteral("Due For Servicing")))
            .named(QStringLiteral("repDueForService"))
            .shiftedBy(QStringLiteral("repActiveServicing")),
        ReportElement::child(QRectF(0, 42, Width, 20),
                             machines(Checking, QStringLiteral("Need Checking")))
            .named(QStringLiteral("repNeedChecking"))
            .shiftedBy(QStringLiteral("repDueForService")),
    };
    return report;
}

// No master dataset name is given, so each list draws on the dataset of its own child section.
TfrmCurrentServicingReport::TfrmCurrentServicingReport() : ReportForm(layout(), QString()) {}

void TfrmCurrentServicingReport::setOptions(const QString& OrderField, const QDate& today)
{
    // 0 is bound to Done again, and engine() decides whether NULLS FIRST is added to the sort.
    setQuery(Jobs, jobsStatement(OrderField, engine()), {0});
    setQuery(Due, DueStatement, {today.toString(Qt::ISODate)});
}

void TfrmCurrentServicingReport::RunReport(int Mode, const QString& OrderField)
{
    setOptions(OrderField, QDate::currentDate());
    setOutputMode(Mode);
    print();
}
