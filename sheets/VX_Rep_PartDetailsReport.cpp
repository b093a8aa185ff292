/*
 * Defines the part detail sheet. One master dataset over Components carries date fields and the
 * vendor lookup. The body prints the part rows, then a Notes label with its memo beside it, both
 * chained to the last row value so a wrapped value pushes them down. PrintPartDetails prints the
 * part with the given ID.
 */
#include "VX_Rep_PartDetailsReport.h"

#include "DetailSheetLayout.h"

using namespace DetailSheetLayout;

namespace {
const QString Master = QStringLiteral("qryComponent");
} // namespace

ReportDefinition TfrmPartDetailsReport::layout()
{
    ReportDefinition report = sheet(QStringLiteral("Part Details"));
    auto component =
        DatasetDefinition::query(Master, QStringLiteral("SELECT * FROM \"Components\""));
    component.dateFields = dateFields(QStringLiteral("Components"));
    component.lookups = {vendorLookup()};
    report.datasets = {component};
    report.body.dataset = Master;

    QList<ReportElement>& elements = report.body.detail.elements;
    elements.append(rule(1));
    const double y = addRows(elements, 4, partRows());
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Notes")).shiftedBy(above));
    elements.append(memoBeside(y, QStringLiteral("Notes")).shiftedBy(above));
    // The band ends one row plus 3 mm below the top of the notes.
    report.body.detail.height = y + RowPitch + 3;
    return report;
}

TfrmPartDetailsReport::TfrmPartDetailsReport() : ReportForm(layout(), Master) {}

void PrintPartDetails(int ID, quint8 Mode)
{
    printReportForm<TfrmPartDetailsReport>(
        QStringLiteral("SELECT * FROM \"Components\" WHERE \"ID\" = ?"), {ID}, Mode);
}
