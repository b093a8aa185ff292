/*
 * Builds both service activity reports on ReportForm. layout() takes the described frame from
 * ServiceLayout and adds the job dataset. It then adds either the per-job service block or the
 * summary's column line. The constructor hands that definition to ReportForm with Jobs as its
 * dataset name. The layout's statement reads every job in key order. setOptions() replaces it with
 * a statement filtered by the date range and sorted by the chosen column, and fills the
 * description label. RunReport() calls setOptions(), the output mode and print() in that order, so
 * the new statement is in place before anything prints.
 */
#include "ServiceActivityReport.h"

#include "ServiceLayout.h"
#include "ServiceRecords.h"
#include "report/ReportStyle.h"

using namespace DetailSheetLayout;

namespace {
// Names the dataset in the layout, the body's dataset and the constructor's argument to
// ReportForm; all three must be the same string.
const QString Jobs = QStringLiteral("qryCriterion");
constexpr double LineHeight = 4.5;

// Column headings and values of the summary: title, field, left, width.
struct SummaryColumn
{
    QString title;
    QString field;
    double left;
    double width;
};

const QList<SummaryColumn>& summaryColumns()
{
    static const QList<SummaryColumn> columns = {{"ID", "ID", 0, 14},
                                                 {"Item", "Item", 16, 107},
                                                 {"Serviced", "Service Date", 125, 26},
                                                 {"Repaired", "Repair Date", 153, 26}};
    return columns;
}

constexpr double CompletedLeft = 181;

// Returns SelectJobs() plus the WHERE clause of `conditions`. An empty or "ID" order sorts by the
// key alone. Any other order sorts by that column and then by the key, so equal dates keep a fixed
// order. For example, "Service Date" ends the statement with ORDER BY s."Service Date", s."ID",
// adding NULLS FIRST on PostgreSQL. jobOrder() throws AppError for a column outside
// ActivityOrderColumns().
QString statement(const ServiceRecords::Conditions& conditions, const QString& order,
                  SqlEngine engine)
{
    const QString sql = ServiceRecords::SelectJobs() + conditions.clause();
    const QString key = ServiceRecords::jobColumn("ID");
    if (!order.isEmpty() && order != QLatin1String("ID"))
        return sql + QStringLiteral(" ORDER BY ") +
               ServiceRecords::jobOrder(ServiceRecords::ActivityOrderColumns(), order, engine) +
               QStringLiteral(", ") + key;
    return sql + QStringLiteral(" ORDER BY ") + key;
}

DatasetDefinition jobs()
{
    // The layout's default statement has no conditions and is written for SQLite; setOptions()
    // rebuilds it for the form's own engine().
    DatasetDefinition jobs =
        DatasetDefinition::query(Jobs, statement({}, QString(), SqlEngine::SQLite));
    jobs.dateFields = dateFields(QStringLiteral("Service"));
    // "Item" is computed for each row from the columns SelectJobs() joins in, with the machine's
    // name taken from "Computer".
    jobs.calculated = {{QStringLiteral("Item"), [](const RecordView& row) -> QVariant {
                            return ServiceRecords::ItemText(row, row.text("Computer"));
                        }}};
    return jobs;
}

// Each column gets an underlined heading in the page header and a data field in the detail line at
// the same left and width. Headings and values therefore line up, and the headings repeat on every
// page.
void layOutSummary(ReportDefinition& report)
{
    const ReportFont heading = ReportStyle::labelFont().withUnderline();
    report.pageHeader.height = LineHeight + 2;
    report.body.detail.height = LineHeight + 0.5;
    for (const SummaryColumn& column : summaryColumns()) {
        // Only the ID column is right-aligned; every other column is left-aligned.
        const ReportAlign align =
            column.field == QLatin1String("ID") ? ReportAlign::Right : ReportAlign::Left;
        report.pageHeader.elements.append(ReportElement::label(
            QRectF(column.left, 1, column.width, LineHeight), column.title, heading, align));
        report.body.detail.elements.append(
            ReportElement::dataField(QRectF(column.left, 0, column.width, LineHeight), column.field,
                                     ReportStyle::valueFont(), align));
    }
    // The "Completed" heading runs from CompletedLeft to the page width and is right-aligned. This
    // puts it over the 3.5 square check box that sits flush with the right edge at Width - 3.5.
    report.pageHeader.elements.append(
        ReportElement::label(QRectF(CompletedLeft, 1, Width - CompletedLeft, LineHeight),
                             QStringLiteral("Completed"), heading, ReportAlign::Right));
    report.body.detail.elements.append(ReportElement::checkBox(
        QRectF(Width - 3.5, 0.5, 3.5, 3.5), QStringLiteral("Done"), ReportAlign::Right));
}
} // namespace

ReportDefinition ServiceActivityReport::layout(ActivityKind kind)
{
    ReportDefinition report = ServiceLayout::describedSheet(
        kind == ActivityKind::Detailed ? QStringLiteral("Service Activity")
                                       : QStringLiteral("Service Summary"));
    report.datasets = {jobs()};
    report.body.dataset = Jobs;
    // The detailed report replaces the detail band with one service block per job; true adds the
    // line with the Done box and the repair date.
    if (kind == ActivityKind::Detailed)
        report.body.detail = ServiceLayout::serviceBlock({{"ID", "ID"},
                                                          {"Item", "Item"},
                                                          {"Vendor", "Vendor"},
                                                          {"Technician", "Technician"},
                                                          {"Service Date", "Service Date"}},
                                                         true);
    else
        layOutSummary(report);
    return report;
}

// layout() is static because it has to run before the ReportForm base is constructed.
ServiceActivityReport::ServiceActivityReport(ActivityKind kind) : ReportForm(layout(kind), Jobs) {}

void ServiceActivityReport::setOptions(const QString& ReportDescription, const QString& RangeField,
                                       const std::optional<QDate>& StartDate,
                                       const std::optional<QDate>& EndDate,
                                       const QString& OrderField)
{
    // Fills the label that describedSheet() placed under the title.
    setLabel(ServiceLayout::DescriptionLabel, ReportDescription);
    ServiceRecords::Conditions range;
    // With an empty RangeField, or with neither date given, no term is added and the statement has
    // no WHERE. false means an undated job fails a "before" bound.
    ServiceRecords::addRange(range, {RangeField, StartDate, EndDate}, false);
    // range.params holds the values in the order their terms were added, which matches the order
    // of the ? placeholders in the statement.
    setMasterQuery(statement(range, OrderField, engine()), range.params);
}

void ServiceActivityReport::RunReport(int Mode, const QString& ReportDescription,
                                      const QString& RangeField,
                                      const std::optional<QDate>& StartDate,
                                      const std::optional<QDate>& EndDate,
                                      const QString& OrderField)
{
    setOptions(ReportDescription, RangeField, StartDate, EndDate, OrderField);
    setOutputMode(Mode);
    print();
}
