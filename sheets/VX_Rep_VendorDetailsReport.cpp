/*
 * Defines the vendor detail sheet. One master dataset over Vendors has no lookups and no date
 * fields. The body prints the vendor rows, then a Notes label with its memo beside it, both
 * chained to the last row value so a wrapped value pushes them down. PrintVendorDetails prints the
 * vendor with the given ID.
 */
#include "VX_Rep_VendorDetailsReport.h"

#include "DetailSheetLayout.h"

using namespace DetailSheetLayout;

namespace {
const QString Master = QStringLiteral("qryVendor");
} // namespace

ReportDefinition TfrmVendorDetailReport::layout()
{
    ReportDefinition report = sheet(QStringLiteral("Vendor Details"));
    report.datasets = {
        DatasetDefinition::query(Master, QStringLiteral("SELECT * FROM \"Vendors\""))};
    report.body.dataset = Master;

    QList<ReportElement>& elements = report.body.detail.elements;
    elements.append(rule(1));
    const double y = addRows(elements, 4, vendorRows());
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Notes")).shiftedBy(above));
    elements.append(memoBeside(y, QStringLiteral("Notes")).shiftedBy(above));
    report.body.detail.height = y + RowPitch + 3;
    return report;
}

TfrmVendorDetailReport::TfrmVendorDetailReport() : ReportForm(layout(), Master) {}

void PrintVendorDetails(int ID, quint8 Mode)
{
    printReportForm<TfrmVendorDetailReport>(
        QStringLiteral("SELECT * FROM \"Vendors\" WHERE \"ID\" = ?"), {ID}, Mode);
}
