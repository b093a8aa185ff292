/*
 * Defines the machine detail sheet. A master dataset over Computers carries date fields and the
 * vendor lookup, and two detail datasets, parts and installed software, are linked to it by
 * ComputerID. The body band stacks a rule, the machine rows, the notes and the two lists, placed
 * by a running y. Each block after the rows is chained with shiftedBy to the element above it, so
 * text that grows pushes everything below it down. PrintComputerDetails narrows the master to one
 * machine by ID and prints through printReportForm.
 */
#include "VX_Rep_ComputerDetailsReport.h"

#include "DetailSheetLayout.h"

using namespace DetailSheetLayout;

namespace {
const QString Master = QStringLiteral("qryComputer");
} // namespace

ReportDefinition TfrmComputerDetailsReport::layout()
{
    ReportDefinition report = sheet(QStringLiteral("Machine Details"));

    auto computer = DatasetDefinition::query(Master, QStringLiteral("SELECT * FROM \"Computers\""));
    computer.dateFields = dateFields(QStringLiteral("Computers"));
    computer.lookups = {vendorLookup()};
    // ComputerID is the link field in both detail tables. The detail tables' own key, and the
    // master's key, is ID.
    const QString machineKey = QStringLiteral("ComputerID");
    auto component =
        DatasetDefinition::query(QStringLiteral("tblComponent"),
                                 detailStatement(QStringLiteral("Components"), machineKey, "ID"))
            .detailOf(Master, machineKey, QStringLiteral("ID"));
    auto installed = DatasetDefinition::query(
                         QStringLiteral("tblInstalledSoftware"),
                         detailStatement(QStringLiteral("InstalledSoftware"), machineKey, "ID"))
                         .detailOf(Master, machineKey, QStringLiteral("ID"));
    const QString products = QStringLiteral("SoftwareProducts");
    const QString productKey = QStringLiteral("ProductID");
    // Three lookups on the same ProductID in SoftwareProducts supply the Product, Publisher and
    // Version columns that the software list prints.
    installed.lookups = {
        {QStringLiteral("Product"), productKey, products, productKey, "ProductName"},
        {QStringLiteral("Publisher"), productKey, products, productKey, "Publisher"},
        {QStringLiteral("Version"), productKey, products, productKey, "Version"},
    };
    report.datasets = {computer, component, installed};
    report.body.dataset = Master;

    QList<ReportElement>& elements = report.body.detail.elements;
    elements.append(rule(1));
    // The rows start at 4 mm, below the rule at 1 mm.
    double y = addRows(elements, 4, machineRows());
    const QString above = chainEnd(elements);
    elements.append(label(y, QStringLiteral("Notes")).shiftedBy(above));
    y += RowPitch;
    // The memo is named memNotes so that the parts list can chain to it.
    elements.append(
        memoAcross(y, QStringLiteral("Notes")).named(QStringLiteral("memNotes")).shiftedBy(above));
    // There is one row pitch plus 7 mm between the Notes label and the top of the parts list.
    y += 7;
    // The columns fill the body exactly: 4+96=100, 100+52=152 and 152+51.2=203.2, which is Width.
    elements.append(
        ReportElement::child(QRectF(0, y, Width, 18),
                             list(QStringLiteral("tblComponent"), QStringLiteral("Parts"),
                                  {{"Description", "Description", 4, 96},
                                   {"Make", "Make", 100, 52},
                                   {"Model", "Model", 152, 51.2}},
                                  Master, QStringLiteral("Name")))
            .named(QStringLiteral("subComponents"))
            .shiftedBy(QStringLiteral("memNotes")));
    // The 18 mm parts box plus a 2 mm gap.
    y += 20;
    // The columns again end at Width: 4+56=60, 60+106=166 and 166+37.2=203.2.
    elements.append(
        ReportElement::child(QRectF(0, y, Width, 18), list(QStringLiteral("tblInstalledSoftware"),
                                                           QStringLiteral("Installed Software"),
                                                           {{"Publisher", "Publisher", 4, 56},
                                                            {"Product", "Product", 60, 106},
                                                            {"Version", "Version", 166, 37.2}},
                                                           Master, QStringLiteral("Name")))
            .shiftedBy(QStringLiteral("subComponents")));
    // The software box is 18 mm tall, so the band ends 4 mm below it.
    report.body.detail.height = y + 22;
    return report;
}

TfrmComputerDetailsReport::TfrmComputerDetailsReport() : ReportForm(layout(), Master) {}

void PrintComputerDetails(int ID, quint8 Mode)
{
    printReportForm<TfrmComputerDetailsReport>(
        QStringLiteral("SELECT * FROM \"Computers\" WHERE \"ID\" = ?"), {ID}, Mode);
}
