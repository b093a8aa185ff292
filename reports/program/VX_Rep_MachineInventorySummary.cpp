#include "VX_Rep_MachineInventorySummary.h"

#include "DetailSheetLayout.h"
#include "ListReportLayout.h"

namespace {
const QString Computers = QStringLiteral("qryComputers");
} // namespace

ReportDefinition TfrmMachineInventorySummaryReport::layout()
{
    ReportDefinition report =
        ListReportLayout::list(QStringLiteral("Machine Summary"), Computers,
                               {{"Name", "Name", 0, 60},
                                {"Description", "Description", 62, 100},
                                {"Purchase Date", "Purchase Date", 163.2, 40, ReportAlign::Right}},
                               true);
    auto computers = DatasetDefinition::query(
        Computers,
        ListReportLayout::selectOrderedBy(QStringLiteral("Computers"), QStringLiteral("Name")));
    computers.dateFields = DetailSheetLayout::dateFields(QStringLiteral("Computers"));
    report.datasets = {computers};
    return report;
}

TfrmMachineInventorySummaryReport::TfrmMachineInventorySummaryReport()
    : ListReportForm(layout(), Computers)
{}

void ShowMachineInventorySummary()
{
    previewListReport<TfrmMachineInventorySummaryReport>();
}
