/*
 * Holds the field list shared by both machine-template dialogs, the hook that reloads a vendor
 * box, and the New dialog. The New dialog shows the caller's object as soon as it is built. On
 * store it copies the entered values into that object and asks the record library to insert it.
 * The Show function runs the dialog modally and frees it.
 */
#include "VX_Dlg_NewComputerTemplate.h"

#include "DropDownWatch.h"
#include "RecordLibraries.h"
#include "VX_Dlg_NewVendor.h"
#include "ui/FormStorage.h"
#include "ui/LookupBox.h"

QList<FieldDescriptor> ComputerTemplateFields(bool forNew)
{
    using K = FieldKind;
    using T = TComputerTemplate;
    // Helper for plain text fields. The kind defaults to Suggest, and the control, label and
    // column come from Latin-1 literals.
    const auto field = [](const char* control, const char* label, const char* column,
                          ObjectMember m, FieldKind kind = K::Suggest) {
        return FieldDescriptor{.control = QLatin1String(control),
                               .label = QLatin1String(label),
                               .kind = kind,
                               .column = QLatin1String(column),
                               .member = std::move(m)};
    };
    FieldDescriptor description =
        field("ebDescription", "Description", "Description", member<T>(&T::Description));
    // Only the Edit dialog gets a required message, so New accepts an empty description.
    if (!forNew)
        description.requiredMessage =
            QStringLiteral("You must enter a description for the component template.");
    // The control name depends on the dialog ("rxleVendor" for New, "leVendor" for Edit). Callers
    // of ReloadVendorsOnDropDown must pass the same name.
    const FieldDescriptor vendor{.control = forNew ? QStringLiteral("rxleVendor")
                                                   : QStringLiteral("leVendor"),
                                 .label = QStringLiteral("Vendor"),
                                 .kind = K::Lookup,
                                 .column = QStringLiteral("VendorID"),
                                 .member = member<T>(&T::VendorID),
                                 .lookup = &VendorLookup(),
                                 .button = QStringLiteral("btnNewvendor"),
                                 .buttonHint = QStringLiteral("Add a new vendor to databases"),
                                 .addRow = &AddVendor};
    FieldDescriptor status =
        field("cboStatus", "Status", "Status", member<T>(&T::Status), K::Combo);
    // The status combo offers only these two choices.
    status.items = {QStringLiteral("OK"), QStringLiteral("Needs Checking")};
    const FieldDescriptor notes =
        field("memNotes", "Notes:", "Notes", member<T>(&T::Notes), K::Memo);
    // The order of this list is the tab order. Some labels differ from their columns, for example
    // "Office/Location" is stored in "Location".
    return {
        description,
        field("ebLocation", "Office/Location", "Location", member<T>(&T::Location)),
        field("ebUser", "Desk/User", "Desk/User", member<T>(&T::DeskUser)),
        vendor,
        field("ebMake", "Make", "Make", member<T>(&T::Make)),
        field("ebModel", "Model", "Model", member<T>(&T::Model)),
        field("ebWarrantyDetails", "Warranty Details", "Warranty Details",
              member<T>(&T::WarrantyDetails)),
        status,
        notes,
    };
}

void ReloadVendorsOnDropDown(RecordDialog* dialog, const QString& vendorBox)
{
    // Finds the box by name and reloads the dialog's lookups each time the box is about to drop
    // down, so vendors added since the dialog opened appear.
    DropDownWatch::install(dialog->control<LookupBox>(vendorBox),
                           [dialog] { dialog->reloadLookups(); });
}

namespace {
RecordDialogSpec newComputerTemplateSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewComputerTemplate");
    spec.caption = QStringLiteral("Computer Template Details");
    // Both machine-template dialogs keep their placement in the Edit dialog's section.
    spec.storageSection =
        FormStorage::MossgroveKey + QStringLiteral("/VX_Dlg_EditComputerTemplate");
    spec.fields = ComputerTemplateFields(true);
    spec.stretchControl = QStringLiteral("memNotes");
    // The New dialog's minimum height differs from the Edit dialog's 246 even though both store
    // placement in the same section.
    spec.minVertRange = 236;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 20;
    spec.f1Context = 22;
    spec.table = QStringLiteral("DefaultComputers");
    spec.recordName = QStringLiteral("machine template");
    return spec;
}
} // namespace

TfrmNewComputerTemplate::TfrmNewComputerTemplate(QWidget* parent,
                                                 TComputerTemplate& computerTemplate)
    : RecordDialog(newComputerTemplateSpec(), Mode::New, parent), m_template(computerTemplate)
{
    // The caller's values show at once. A vendor ID that matches no vendor, 0 included, leaves the
    // box blank.
    showObject(m_template);
    ReloadVendorsOnDropDown(this, QStringLiteral("rxleVendor"));
}

void TfrmNewComputerTemplate::store(const FieldValues& values)
{
    // storeInto fills m_template before running the lambda, so the library receives the values
    // just entered.
    storeInto(m_template, values, [this] { RecordLibraries::NewComputerTemplate(m_template); });
}

int ShowNewComputerTemplateDialog(QWidget* appWindow, TComputerTemplate& computerTemplate)
{
    TfrmNewComputerTemplate dialog(appWindow, computerTemplate);
    // The dialog is on the stack, so it is freed as soon as exec returns.
    return dialog.exec();
}
