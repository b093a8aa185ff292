/*
 * Builds the spare-part template picker on TemplatePicker. The templates table is filtered to rows
 * with a negative ComputerID, given a vendor name looked up from Vendors, and previewed in a form
 * of read-only boxes bound to the selected row. The constructor sets up tables and panel first and
 * calls open() last.
 */
#include "VX_dlg_SelectComponentTemplate.h"

#include "data/TableDataset.h"
#include "ui/HelpService.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {
TemplatePicker::Spec pickerSpec()
{
    // The entries fill TemplatePicker::Spec by position, so their order must follow its members.
    return {QStringLiteral("frmComponentTemplateSelection"),
            QStringLiteral("Component template selection"),
            QStringLiteral("VX_dlg_SelectComponentTemplate"),
            QStringLiteral("DefaultComponents"),
            180,
            0,
            QStringLiteral("SpeedButton2"),
            QStringLiteral("SpeedButton3")};
}
} // namespace

TfrmComponentTemplateSelection::TfrmComponentTemplateSelection(QWidget* parent)
    : TemplatePicker(pickerSpec(), parent)
{
    TableDataset* vendors = addTable(QStringLiteral("Vendors"));
    TableDataset* spares = templates();
    // Rows with ComputerID 0 or above belong to a machine template and are left out.
    spares->setFilter({{QStringLiteral("ComputerID"), FilterCondition::Op::Less, 0}});
    // VendorOrganisation is found by matching the row's VendorID with Vendors.ID and takes that
    // vendor's Organisation.
    spares->addLookupField({QStringLiteral("VendorOrganisation"), QStringLiteral("VendorID"),
                            vendors, QStringLiteral("ID"), QStringLiteral("Organisation")});

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("PartsPanel"));
    QFormLayout* form = newForm();
    panel->setLayout(form);
    addShown(form, "PartDescription", "Description", spares, QStringLiteral("Description"));
    addShown(form, "PartVendor", "Vendor", spares, QStringLiteral("VendorOrganisation"));
    addShown(form, "PartMake", "Make", spares, QStringLiteral("Make"));
    addShown(form, "PartModel", "Model", spares, QStringLiteral("Model"));
    setPurchaseDateBox(addFixed(form, "PartPurchaseDate", "Purchase Date", QString()));
    addShown(form, "PartWarrantyDetails", "Warranty Details", spares,
             QStringLiteral("Warranty Details"));
    // A template carries no serial number: a sample shows where it goes.
    addFixed(form, "PartSerialNumber", "Serial Number", QStringLiteral("SL12345"));
    addShownMemo(form, "PartNotes", "Notes", spares, QStringLiteral("Notes"));
    // findChildren reaches every widget in the panel, labels included, so each gets help context
    // 23; widgets added later would not.
    for (QWidget* control : panel->findChildren<QWidget*>())
        HelpService::setContext(control, 23);
    previewColumn()->addWidget(panel, 1);
    open();
}

int ShowComponentTemplateSelection(QWidget* appWindow)
{
    TfrmComponentTemplateSelection picker(appWindow);
    return picker.Execute();
}
