/*
 * Builds the vendors' contact list: four columns over the dataset qryVendors, whose query reads
 * the Vendors table ordered by Organisation in the SQL of the directory's engine. The form is
 * built from that layout and shown through previewListReport.
 */
#include "VX_Rep_ContactList.h"

#include "ListReportLayout.h"

namespace {
const QString Vendors = QStringLiteral("qryVendors");
} // namespace

ReportDefinition TfrmContactListReport::layout(SqlEngine engine)
{
    ReportDefinition report = ListReportLayout::list(QStringLiteral("Contact List"), Vendors,
                                                     {{"Organisation", "Organisation", 0, 70},
                                                      {"Contact", "Contact", 72, 56},
                                                      {"Phone", "Phone", 130, 36},
                                                      {"Fax", "Fax", 168, 35.2}},
                                                     true);
    // The dataset takes the same name, Vendors, that the layout and the form are given, so the
    // query's rows fill the columns.
    report.datasets = {DatasetDefinition::query(
        Vendors, ListReportLayout::selectOrderedBy(engine, QStringLiteral("Vendors"),
                                                   QStringLiteral("Organisation")))};
    return report;
}

TfrmContactListReport::TfrmContactListReport() : ListReportForm(layout(directoryEngine()), Vendors)
{}

void ShowContactListReport()
{
    previewListReport<TfrmContactListReport>();
}
