/*
 * Sets up RecordDialog in Edit mode for Vendors rows, with its fields taken from VendorFields. It
 * sets no keyColumn and no lookups option.
 */
#include "VX_Dlg_EditVendor.h"

#include "VX_Dlg_NewVendor.h"

namespace {
RecordDialogSpec editVendorSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditVendor");
    spec.caption = QStringLiteral("Edit Vendor Details");
    spec.storageSection = QStringLiteral("VX_Dlg_EditVendor");
    // The message passed here is the one shown for an empty required field.
    spec.fields = VendorFields(QStringLiteral("You must enter an organisation for the vendor."));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 320;
    spec.helpContext = 250;
    spec.f1Context = 5;
    spec.table = QStringLiteral("Vendors");
    spec.recordName = QStringLiteral("vendor");
    return spec;
}
} // namespace

TfrmEditVendor::TfrmEditVendor(QWidget* parent) : RecordDialog(editVendorSpec(), Mode::Edit, parent)
{}

void ShowEditVendorDialog(QWidget* appWindow, int vendorId)
{
    // The dialog is freed when the function returns.
    TfrmEditVendor dialog(appWindow);
    dialog.EditVendorWithID(vendorId);
}
