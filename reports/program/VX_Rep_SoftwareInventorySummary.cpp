/*
 * Builds the software summary: a Description and a Platform column over qrySoftware, which selects
 * SoftwareProducts ordered by ProductName in the engine's SQL. Description is not a stored field:
 * it is calculated for each row. The form shows it through previewListReport.
 */
#include "VX_Rep_SoftwareInventorySummary.h"

#include "ListReportLayout.h"

namespace {
const QString Software = QStringLiteral("qrySoftware");
} // namespace

ReportDefinition TfrmSoftwareInventorySummaryReport::layout(SqlEngine engine)
{
    ReportDefinition report =
        ListReportLayout::list(QStringLiteral("Software Summary"), Software,
                               {{"Description", "Description", 0, 160},
                                {"Platform", "Platform", 163.2, 40, ReportAlign::Right}},
                               false);
    // Sorted by the product's name, not by the description printed.
    auto software = DatasetDefinition::query(
        Software, ListReportLayout::selectOrderedBy(engine, QStringLiteral("SoftwareProducts"),
                                                    QStringLiteral("ProductName")));
    // This calculated field supplies the Description column's value for each row read.
    software.calculated = {ListReportLayout::productDescriptionField()};
    report.datasets = {software};
    return report;
}

TfrmSoftwareInventorySummaryReport::TfrmSoftwareInventorySummaryReport()
    : ListReportForm(layout(directoryEngine()), Software)
{}

void ShowSoftwareInventorySummary()
{
    previewListReport<TfrmSoftwareInventorySummaryReport>();
}
