/*
 * Builds the machine-template picker on TemplatePicker. The machine templates from templates() are
 * the master, and their part templates and default software are detail tables that follow the
 * selected row. Vendor names and product columns are added as lookup fields. A three-page tab
 * widget then previews the details, the parts and the software, each list above a form bound to
 * its selected row, and open() runs only once every table, link and lookup exists.
 */
#include "VX_dlg_SelectComputerTemplate.h"

#include "FittedGrid.h"
#include "data/TableDataset.h"
#include "ui/AccessibleName.h"
#include "ui/HelpService.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
TemplatePicker::Spec pickerSpec()
{
    // The entries go into TemplatePicker::Spec by position, so their order must follow its
    // members.
    return {QStringLiteral("frmComputerTemplateSelect"),
            QStringLiteral("Computer template selection"),
            QStringLiteral("VX_dlg_SelectComputerTemplate"),
            QStringLiteral("DefaultComputers"),
            170,
            22,
            QStringLiteral("SpeedButton4"),
            QStringLiteral("SpeedButton5")};
}

void addVendorLookup(TableDataset* dataset, TableDataset* vendors)
{
    dataset->addLookupField({QStringLiteral("VendorOrganisation"), QStringLiteral("VendorID"),
                             vendors, QStringLiteral("ID"), QStringLiteral("Organisation")});
}

// The rows of table that belong to the selected machine template.
TableDataset* detailOf(TableDataset* detail, TableDataset* master)
{
    // The detail keeps only rows whose "Computer" index value equals the master's current "ID":
    // selecting the template with ID 4 shows the parts and software stored with Computer 4.
    detail->setIndexName(QStringLiteral("Computer"));
    detail->setMasterLink(master, QStringLiteral("ID"));
    return detail;
}

QWidget* tab(QTabWidget* tabs, const char* name, const QString& caption, QLayout* layout)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    // Margins are set on the layout before it becomes the page's layout. The page is returned so a
    // caller can set its help context.
    layout->setContentsMargins(8, 8, 8, 8);
    page->setLayout(layout);
    tabs->addTab(page, caption);
    return page;
}
} // namespace

TfrmComputerTemplateSelect::TfrmComputerTemplateSelect(QWidget* parent)
    : TemplatePicker(pickerSpec(), parent)
{
    TableDataset* vendors = addTable(QStringLiteral("Vendors"));
    TableDataset* products = addTable(QStringLiteral("SoftwareProducts"));
    TableDataset* machines = templates();
    TableDataset* parts = detailOf(addTable(QStringLiteral("DefaultComponents")), machines);
    TableDataset* software =
        detailOf(addTable(QStringLiteral("DefaultInstalledSoftware")), machines);
    addVendorLookup(machines, vendors);
    addVendorLookup(parts, vendors);
    // Each lookup takes the column of the same name from SoftwareProducts for the row whose
    // ProductID matches; for example, "Version" of an installed entry with ProductID 12 is product
    // 12's Version. The software rows get no vendor lookup.
    for (const char* field : {"ProductName", "Publisher", "Version", "Platform"})
        software->addLookupField({QLatin1String(field), QStringLiteral("ProductID"), products,
                                  QStringLiteral("ProductID"), QLatin1String(field)});

    auto* tabs = new QTabWidget;
    tabs->setObjectName(QStringLiteral("pgPreview"));
    // Under the "Preview" heading, which is not its label.
    AccessibleName::set(tabs, QStringLiteral("Preview"));

    QFormLayout* details = newForm();
    addShown(details, "ebDescription", "Description", machines, QStringLiteral("Description"));
    addShown(details, "ebLocation", "Location", machines, QStringLiteral("Location"));
    addShown(details, "ebUser", "Desk/User", machines, QStringLiteral("Desk/User"));
    addShown(details, "leVendor", "Vendor", machines, QStringLiteral("VendorOrganisation"));
    addShown(details, "ebMake", "Make", machines, QStringLiteral("Make"));
    addShown(details, "ebModel", "Model", machines, QStringLiteral("Model"));
    addShown(details, "ebWarrantyDetails", "Warranty Details", machines,
             QStringLiteral("Warranty Details"));
    addShown(details, "ebStatus", "Status", machines, QStringLiteral("Status"));
    setPurchaseDateBox(addFixed(details, "ebPurchaseDate", "Purchase Date", QString()));
    addShownMemo(details, "memNotes", "Notes", machines, QStringLiteral("Notes"));
    tab(tabs, "tabDetails", QStringLiteral("Details"), details);

    auto* components = new QVBoxLayout;
    // The grid gets stretch 1, so it takes the page's spare height while the form of the selected
    // part stays below it at its own size.
    components->addWidget(
        new FittedGrid(QStringLiteral("grdPart"), parts,
                       {{QStringLiteral("Description"), QStringLiteral("Description")}}),
        1);
    QFormLayout* part = newForm();
    addShown(part, "PartDescription", "Description", parts, QStringLiteral("Description"));
    // addShown returns the box, so help context 6 goes on the part's vendor box alone.
    HelpService::setContext(
        addShown(part, "PartVendor", "Vendor", parts, QStringLiteral("VendorOrganisation")), 6);
    addShown(part, "PartMake", "Make", parts, QStringLiteral("Make"));
    addShown(part, "PartModel", "Model", parts, QStringLiteral("Model"));
    addShown(part, "PartWarrantyDetails", "Warranty Details", parts,
             QStringLiteral("Warranty Details"));
    // A template carries no serial number: a sample shows where it goes.
    addFixed(part, "PartSerialNumber", "Serial Number", QStringLiteral("SL12345"));
    components->addLayout(part);
    tab(tabs, "tabComponents", QStringLiteral("Components"), components);

    auto* installed = new QVBoxLayout;
    // The grid has two columns, ProductName captioned "Product" and Version; the form below shows
    // the lookup columns of the selected entry.
    installed->addWidget(new FittedGrid(QStringLiteral("grdSoftware"), software,
                                        {{QStringLiteral("ProductName"), QStringLiteral("Product")},
                                         {QStringLiteral("Version"), QStringLiteral("Version")}}),
                         1);
    QFormLayout* product = newForm();
    addShown(product, "ebProduct", "Product", software, QStringLiteral("ProductName"));
    addShown(product, "ebPublisher", "Publisher", software, QStringLiteral("Publisher"));
    addShown(product, "ebVersion", "Version", software, QStringLiteral("Version"));
    addShown(product, "ebPlatforms", "Platforms", software, QStringLiteral("Platform"));
    installed->addLayout(product);
    // Help context 22 is set on the software page widget that tab returns.
    HelpService::setContext(
        tab(tabs, "tabSoftware", QStringLiteral("Installed Software"), installed), 22);

    previewColumn()->addWidget(tabs, 1);
    open();
}

int ShowComputerTemplateSelection(QWidget* appWindow)
{
    TfrmComputerTemplateSelect picker(appWindow);
    return picker.Execute();
}
