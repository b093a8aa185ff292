/*
 * Defines the vendor fields and the New Vendor dialog, plus AddVendor, which the media and part
 * field lists use as the addRow action beside their vendor box. VendorFields maps eight controls
 * to Vendors columns and TVendor members. newVendorSpec wraps them with layout and help settings,
 * and TfrmNewVendor builds RecordDialog in New mode from it. store hands a fresh TVendor and the
 * values to storeInto, whose callback calls RecordLibraries::NewVendor.
 */
#include "VX_Dlg_NewVendor.h"

#include "RecordLibraries.h"

// Only Organisation is required. The two addresses and the notes are Memo fields. Several column
// names hold a space or a hyphen ("E-mail", "Postal Address") and are passed exactly as written.
QList<FieldDescriptor> VendorFields(const QString& requiredMessage)
{
    using K = FieldKind;
    return {
        {.control = QStringLiteral("ebOrganisation"),
         .label = QStringLiteral("Organisation"),
         .kind = K::Text,
         .column = QStringLiteral("Organisation"),
         .member = member<TVendor>(&TVendor::Organisation),
         .requiredMessage = requiredMessage},
        {.control = QStringLiteral("ebContact"),
         .label = QStringLiteral("Contact"),
         .kind = K::Text,
         .column = QStringLiteral("Contact"),
         .member = member<TVendor>(&TVendor::Contact)},
        {.control = QStringLiteral("ebPhone"),
         .label = QStringLiteral("Phone"),
         .kind = K::Text,
         .column = QStringLiteral("Phone"),
         .member = member<TVendor>(&TVendor::Phone)},
        {.control = QStringLiteral("ebFax"),
         .label = QStringLiteral("Fax"),
         .kind = K::Text,
         .column = QStringLiteral("Fax"),
         .member = member<TVendor>(&TVendor::Fax)},
        {.control = QStringLiteral("ebEmail"),
         .label = QStringLiteral("E-mail"),
         .kind = K::Text,
         .column = QStringLiteral("E-mail"),
         .member = member<TVendor>(&TVendor::Email)},
        {.control = QStringLiteral("memPostalAddress"),
         .label = QStringLiteral("Postal Address"),
         .kind = K::Memo,
         .column = QStringLiteral("Postal Address"),
         .member = member<TVendor>(&TVendor::PostalAddress)},
        {.control = QStringLiteral("memPhysicalAddress"),
         .label = QStringLiteral("Physical Address"),
         .kind = K::Memo,
         .column = QStringLiteral("Physical Address"),
         .member = member<TVendor>(&TVendor::PhysicalAddress)},
        {.control = QStringLiteral("memNotes"),
         .label = QStringLiteral("Notes"),
         .kind = K::Memo,
         .column = QStringLiteral("Notes"),
         .member = member<TVendor>(&TVendor::Notes)},
    };
}

namespace {
// Unlike the media and product specs, neither keyColumn nor lookupsOn is set here, so both stay at
// their RecordDialogSpec defaults.
RecordDialogSpec newVendorSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewVendor");
    spec.caption = QStringLiteral("Vendor Details");
    spec.storageSection = QStringLiteral("VX_Dlg_NewVendor");
    spec.fields = VendorFields(QStringLiteral("You must enter an Organisation"));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 306;
    spec.helpContext = 80;
    spec.f1Context = 5;
    spec.table = QStringLiteral("Vendors");
    spec.recordName = QStringLiteral("vendor");
    return spec;
}
} // namespace

TfrmNewVendor::TfrmNewVendor(QWidget* parent) : RecordDialog(newVendorSpec(), Mode::New, parent) {}

void TfrmNewVendor::store(const FieldValues& values)
{
    TVendor vendor;
    // The lambda captures vendor by reference, so NewVendor receives the same object storeInto was
    // given.
    storeInto(vendor, values, [&] { RecordLibraries::NewVendor(vendor); });
}

int ShowNewVendorDialog(QWidget* appWindow)
{
    TfrmNewVendor dialog(appWindow);
    return dialog.exec();
}

// Drops ShowNewVendorDialog's result so the function has the void(QWidget*) shape that addRow
// takes. addComputer in the move dialog has the same shape.
void AddVendor(QWidget* parent)
{
    ShowNewVendorDialog(parent);
}
