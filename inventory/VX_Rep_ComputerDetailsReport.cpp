/*
 * Builds and prints the details sheet for a single machine. layout() declares the report's
 * datasets: vendors and software products read whole, a master query over the machines, and
 * components and installed software as details of that master. It then stacks the body's elements
 * down the page with a running y. Each list's shift follows the element above it, so a long note
 * pushes both lists down. PrintComputerDetails passes the form a machines query bound to one ID,
 * along with the caller's Mode.
 */
#include "VX_Rep_ComputerDetailsReport.h"

#include "DetailSheetLayout.h"

using namespace DetailSheetLayout;

namespace {
// One name serves as the master dataset, the body's dataset and the form's master, so all three
// stay alike.
const QString Master = QStringLiteral("qryComputer");
} // namespace

ReportDefinition TfrmComputerDetailsReport::layout()
{
    ReportDefinition report = sheet(QStringLiteral("Machine Details"));

    auto computer = DatasetDefinition::query(Master, QStringLiteral("SELECT * FROM \"Computers\""));
    computer.dateFields = dateFields(QStringLiteral("Computers"));
    // The vendor lookup reads tblVendors, which is listed among the report's datasets below.
    computer.lookups = {vendorLookup(QStringLiteral("tblVendors"))};
    // The "?" is filled from the master's row through the ComputerID/ID link given to detailOf.
    auto component = DatasetDefinition::query(QStringLiteral("tblComponent"),
                                              QStringLiteral("SELECT * FROM \"Components\" WHERE "
                                                             "\"ComputerID\" = ? ORDER BY \"ID\""))
                         .detailOf(Master, QStringLiteral("ComputerID"), QStringLiteral("ID"));
    auto installed =
        DatasetDefinition::query(QStringLiteral("tblInstalledSoftware"),
                                 QStringLiteral("SELECT * FROM \"InstalledSoftware\" WHERE "
                                                "\"ComputerID\" = ? ORDER BY \"ID\""))
            .detailOf(Master, QStringLiteral("ComputerID"), QStringLiteral("ID"));
    const QString products = QStringLiteral("tblSoftwareProducts");
    const QString productKey = QStringLiteral("ProductID");
    // All three lookups join on ProductID into tblSoftwareProducts and differ only in the column
    // they show.
    installed.lookups = {
        {QStringLiteral("Product"), productKey, products, productKey, "ProductName"},
        {QStringLiteral("Publisher"), productKey, products, productKey, "Publisher"},
        {QStringLiteral("Version"), productKey, products, productKey, "Version"},
    };
    report.datasets = {wholeTable(QStringLiteral("tblVendors"), QStringLiteral("Vendors")),
                       wholeTable(products, QStringLiteral("SoftwareProducts")), computer,
                       component, installed};
    report.body.dataset = Master;

    QList<ReportElement>& elements = report.body.detail.elements;
    elements.append(rule(1));
    // Twelve label and field rows start at y 4; addRows returns the y below the last one, where
    // the notes label goes.
    double y = addRows(elements, 4,
                       {{"Name", "Name"},
                        {"Description", "Description"},
                        {"Serial Number", "Serial Number"},
                        {"Location", "Location"},
                        {"Desk/User", "Desk/User"},
                        {"Make", "Make"},
                        {"Model", "Model"},
                        {"Purchase Date", "Purchase Date"},
                        {"Warranty Details", "Warranty Details"},
                        {"Next Service", "Next Service"},
                        {"Status", "Status"},
                        {"Vendor", "Vendor"}});
    elements.append(label(y, QStringLiteral("Notes")));
    y += RowPitch;
    // Named so the parts list below can shift by it.
    elements.append(memoAcross(y, QStringLiteral("Notes")).named(QStringLiteral("memNotes")));
    y += 7;
    // The three columns end at 4+96=100, 100+52=152 and 152+51.2=203.2; the software list below
    // ends at the same 203.2.
    elements.append(
        ReportElement::child(QRectF(0, y, Width, 18),
                             list(QStringLiteral("tblComponent"), QStringLiteral("Parts"),
                                  {{"Description", "Description", 4, 96},
                                   {"Make", "Make", 100, 52},
                                   {"Model", "Model", 152, 51.2}}))
            .named(QStringLiteral("subComponents"))
            .shiftedBy(QStringLiteral("memNotes")));
    // 20 leaves a gap of 2 below the 18-high parts list.
    y += 20;
    elements.append(
        ReportElement::child(QRectF(0, y, Width, 18), list(QStringLiteral("tblInstalledSoftware"),
                                                           QStringLiteral("Installed Software"),
                                                           {{"Publisher", "Publisher", 4, 60},
                                                            {"Product", "Product", 64, 108},
                                                            {"Version", "Version", 172, 31.2}}))
            .shiftedBy(QStringLiteral("subComponents")));
    // 22 covers the 18-high software list with 4 to spare.
    report.body.detail.height = y + 22;
    return report;
}

TfrmComputerDetailsReport::TfrmComputerDetailsReport() : ReportForm(layout(), Master) {}

void PrintComputerDetails(int ID, quint8 Mode)
{
    printReportForm<TfrmComputerDetailsReport>(
        QStringLiteral("SELECT * FROM \"Computers\" WHERE \"ID\" = ?"), {ID}, Mode);
}
