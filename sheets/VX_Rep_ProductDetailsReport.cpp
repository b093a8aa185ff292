/*
 * Defines the software product sheet. The master dataset is read from SoftwareProducts, and a
 * media detail dataset from SoftwareMedia is linked to it by ProductID. The body prints the
 * product rows, the notes across the width, then the media sub-report built by mediaList(). That
 * sub-report gives each medium its own rule, rows, right-aligned licence count and notes, and a
 * continuation line naming the product by ProductName. The media block chains to memNotes, so it
 * follows the product's notes however long they are.
 */
#include "VX_Rep_ProductDetailsReport.h"

#include "DetailSheetLayout.h"
#include "report/ReportStyle.h"

using namespace DetailSheetLayout;

namespace {
const QString Master = QStringLiteral("qryProduct");
// Sets the media rule and rows in from the product rows above them.
constexpr double Indent = 4;

// One block per medium: a rule, then its rows, the notes growing with their text.
ReportSection mediaList()
{
    ReportSection section;
    section.dataset = QStringLiteral("tblMedia");
    section.continuation = continuation(Master, QStringLiteral("ProductName"));
    // The heading sits at 1.5 mm and is 5.5 mm tall, ending at 7, which leaves 1 mm of the 8 mm
    // title band.
    section.title.height = 8;
    section.title.elements = {ReportElement::label(
        QRectF(0, 1.5, 100, 5.5), QStringLiteral("Media"), ReportStyle::headingFont())};
    QList<ReportElement>& elements = section.detail.elements;
    elements.append(rule(0.5, Indent, 0.25));
    // Starts at 2.5 mm, below the thin rule at 0.5 mm.
    double y = addRows(elements, 2.5, {{"Media", "Media"}, {"SerialNo", "SerialNo"}}, Indent);
    // Licences: a number, right-aligned in a narrow box beside its label.
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Licenses"), Indent).shiftedBy(above));
    elements.append(ReportElement::dataField(QRectF(ValueLeft, y, 20, 4.5),
                                             QStringLiteral("Licenses"), ReportStyle::valueFont(),
                                             ReportAlign::Right)
                        .named(QStringLiteral("fldLicenses"))
                        .shiftedBy(above));
    // The licence count takes one row, so y moves down one pitch before the Vendor row.
    y += RowPitch;
    y = addRows(elements, y, {{"Vendor", "Vendor"}}, Indent);
    // The Notes label and memo chain to the vendor value, so a wrapped vendor name pushes them
    // down.
    const QString vendor = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Notes"), Indent).shiftedBy(vendor));
    elements.append(memoBeside(y, QStringLiteral("Notes")).shiftedBy(vendor));
    section.detail.height = y + RowPitch + 1.5;
    return section;
}
} // namespace

ReportDefinition TfrmProductDetailReport::layout()
{
    ReportDefinition report = sheet(QStringLiteral("Product Details"));
    const QString productKey = QStringLiteral("ProductID");
    // ProductID is both the link field in SoftwareMedia and the master's key. The media rows come
    // ordered by ProductID, then MediaID.
    auto media = DatasetDefinition::query(
                     QStringLiteral("tblMedia"),
                     detailStatement(QStringLiteral("SoftwareMedia"), productKey, "MediaID"))
                     .detailOf(Master, productKey, productKey);
    media.lookups = {vendorLookup()};
    // Unlike the other sheets' masters, the product master is given no date fields and no lookups.
    report.datasets = {
        DatasetDefinition::query(Master, QStringLiteral("SELECT * FROM \"SoftwareProducts\"")),
        media};
    report.body.dataset = Master;

    QList<ReportElement>& elements = report.body.detail.elements;
    elements.append(rule(1));
    double y = addRows(elements, 4, productRows());
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Notes")).shiftedBy(above));
    y += RowPitch;
    elements.append(
        memoAcross(y, QStringLiteral("Notes")).named(QStringLiteral("memNotes")).shiftedBy(above));
    y += 7;
    elements.append(ReportElement::child(QRectF(0, y, Width, 30), mediaList())
                        .shiftedBy(QStringLiteral("memNotes")));
    // The media box is 30 mm tall, so the band ends 2 mm below it.
    report.body.detail.height = y + 32;
    return report;
}

TfrmProductDetailReport::TfrmProductDetailReport() : ReportForm(layout(), Master) {}

void PrintProductDetails(int ID, quint8 Mode)
{
    printReportForm<TfrmProductDetailReport>(
        QStringLiteral("SELECT * FROM \"SoftwareProducts\" WHERE \"ProductID\" = ?"), {ID}, Mode);
}
