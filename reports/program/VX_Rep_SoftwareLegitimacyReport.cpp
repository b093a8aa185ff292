#include "VX_Rep_SoftwareLegitimacyReport.h"

#include "ListReportLayout.h"
#include "report/DataTable.h"

namespace {
const QString Products = QStringLiteral("tblSoftwareProducts");

// Each product with its licence total (0 without media) and its installation count, in
// ProductID order. The totals come grouped in one pass rather than two statements per product,
// which a large inventory could not afford.
const QString ProductsWithTotals = QStringLiteral(
    "SELECT p.*, COALESCE(m.\"Total\", 0) AS \"Licenses\", COALESCE(i.\"Total\", 0) AS "
    "\"Installations\" FROM \"SoftwareProducts\" p "
    "LEFT JOIN (SELECT \"ProductID\", SUM(\"Licenses\") AS \"Total\" FROM \"SoftwareMedia\" "
    "GROUP BY \"ProductID\") m ON m.\"ProductID\" = p.\"ProductID\" "
    "LEFT JOIN (SELECT \"ProductID\", COUNT(*) AS \"Total\" FROM \"InstalledSoftware\" "
    "GROUP BY \"ProductID\") i ON i.\"ProductID\" = p.\"ProductID\" "
    "ORDER BY p.\"ProductID\"");
} // namespace

ReportDefinition TfrmSoftwareLegitimacyReport::layout()
{
    ReportDefinition report =
        ListReportLayout::list(QStringLiteral("Software Legitimacy"), Products,
                               {{"Product", "Description", 0, 110},
                                {"Licenses", "Licenses", 112, 30},
                                {"Installations", "Installations", 144, 30},
                                {"Legitimate", "Legitimate", 176, 27.2, ReportAlign::Right, true}},
                               false);
    auto products = DatasetDefinition::query(Products, ProductsWithTotals);
    products.calculated = {ListReportLayout::productDescriptionField(),
                           // As many licences as installations is legitimate.
                           {QStringLiteral("Legitimate"), [](const RecordView& row) {
                                return QVariant(
                                    row.value(QStringLiteral("Licenses")).toLongLong() >=
                                    row.value(QStringLiteral("Installations")).toLongLong());
                            }}};
    report.datasets = {products};
    return report;
}

TfrmSoftwareLegitimacyReport::TfrmSoftwareLegitimacyReport() : ListReportForm(layout(), Products) {}

void ShowSoftwareLegitimacyReport()
{
    previewListReport<TfrmSoftwareLegitimacyReport>();
}
