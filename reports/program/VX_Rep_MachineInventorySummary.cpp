/*
 * Builds the machine summary: three columns over qryComputers, which reads only the printed fields
 * of Computers, ordered by Name in the engine's SQL. Of the table's date fields, only the printed
 * ones are marked as dates. The form shows it through previewListReport.
 */
#include "VX_Rep_MachineInventorySummary.h"

#include "DetailSheetLayout.h"
#include "ListReportLayout.h"

namespace {
const QString Computers = QStringLiteral("qryComputers");
} // namespace

ReportDefinition TfrmMachineInventorySummaryReport::layout(SqlEngine engine)
{
    const QList<ListReportLayout::Column> columns{
        {"Name", "Name", 0, 60},
        {"Description", "Description", 62, 100},
        {"Purchase Date", "Purchase Date", 163.2, 40, ReportAlign::Right}};
    ReportDefinition report =
        ListReportLayout::list(QStringLiteral("Machine Summary"), Computers, columns, true);
    // Only the printed columns: a machine row has some fifty, and reading them all is most of
    // the report's time.
    const QStringList printed = ListReportLayout::printedFields(columns);
    // The empty fourth argument puts no condition on the rows, so every machine is listed; the
    // last argument narrows the select to the printed fields.
    auto computers = DatasetDefinition::query(
        Computers, ListReportLayout::selectOrderedBy(engine, QStringLiteral("Computers"),
                                                     QStringLiteral("Name"), {}, printed));
    // The date fields are filtered to those the narrowed select actually reads.
    for (const QString& field : DetailSheetLayout::dateFields(QStringLiteral("Computers"))) {
        if (printed.contains(field))
            computers.dateFields << field;
    }
    report.datasets = {computers};
    return report;
}

TfrmMachineInventorySummaryReport::TfrmMachineInventorySummaryReport()
    : ListReportForm(layout(directoryEngine()), Computers)
{}

void ShowMachineInventorySummary()
{
    previewListReport<TfrmMachineInventorySummaryReport>();
}
