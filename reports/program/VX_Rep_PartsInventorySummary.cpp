/*
 * Builds the spare part summary: four columns over qryParts, which selects the Components rows
 * whose ComputerID equals VX3::NoID, ordered by Description in the engine's SQL. All of
 * Components' date fields are marked as dates. The form shows it through previewListReport.
 */
#include "VX_Rep_PartsInventorySummary.h"

#include "DetailSheetLayout.h"
#include "ListReportLayout.h"
#include "VX3_Constants.h"

namespace {
const QString Parts = QStringLiteral("qryParts");
} // namespace

ReportDefinition TfrmPartsInventorySummaryReport::layout(SqlEngine engine)
{
    // The first entry of a column is its caption and the second its field, so the last column is
    // captioned Purchased but reads Purchase Date.
    ReportDefinition report =
        ListReportLayout::list(QStringLiteral("Part Summary"), Parts,
                               {{"Description", "Description", 0, 70},
                                {"Make", "Make", 72, 44},
                                {"Model", "Model", 118, 44},
                                {"Purchased", "Purchase Date", 163.2, 40, ReportAlign::Right}},
                               true);
    // Spare parts only: the machine -1, never a fitted part.
    auto parts = DatasetDefinition::query(
        Parts,
        ListReportLayout::selectOrderedBy(engine, QStringLiteral("Components"),
                                          QStringLiteral("Description"),
                                          QStringLiteral("\"ComputerID\" = ?")),
        {VX3::NoID});
    // Unlike the machine summary, no field list narrows this select, and every date field of
    // Components is marked.
    parts.dateFields = DetailSheetLayout::dateFields(QStringLiteral("Components"));
    report.datasets = {parts};
    return report;
}

TfrmPartsInventorySummaryReport::TfrmPartsInventorySummaryReport()
    : ListReportForm(layout(directoryEngine()), Parts)
{}

void ShowPartsInventorySummary()
{
    previewListReport<TfrmPartsInventorySummaryReport>();
}
