/*
 * Holds the field list shared by both part-template dialogs and the New Part Template dialog. The
 * dialog shows the caller's TPartTemplate when it is built. On store it copies the entered values
 * into that object and has the record library insert it, keeping whatever ComputerID the caller
 * set. The Show function runs the dialog modally and frees it.
 */
#include "VX_dlg_NewPartTemplate.h"

#include "RecordLibraries.h"
#include "VX_Dlg_NewComputerTemplate.h"
#include "VX_Dlg_NewVendor.h"
#include "ui/FormStorage.h"

QList<FieldDescriptor> PartTemplateFields(bool forNew)
{
    using K = FieldKind;
    using T = TPartTemplate;
    // Helper for plain text fields, with Suggest as the default kind.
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
    // Only the Edit dialog requires a description.
    if (!forNew)
        description.requiredMessage =
            QStringLiteral("You must enter a description for the component template.");
    // Unlike the machine-template fields, the vendor box has one name for New and Edit alike.
    const FieldDescriptor vendor{.control = QStringLiteral("leVendor"),
                                 .label = QStringLiteral("Vendor"),
                                 .kind = K::Lookup,
                                 .column = QStringLiteral("VendorID"),
                                 .member = member<T>(&T::VendorID),
                                 .lookup = &VendorLookup(),
                                 .button = QStringLiteral("btnNewVendor"),
                                 .buttonHint = QStringLiteral("Add a new vendor to databases"),
                                 .addRow = &AddVendor};
    // The tab order puts the vendor after the warranty details. Part templates have no location,
    // user or status fields.
    return {
        description,
        field("ebMake", "Make", "Make", member<T>(&T::Make)),
        field("ebModel", "Model", "Model", member<T>(&T::Model)),
        field("ebWarrantyDetails", "Warranty Details", "Warranty Details",
              member<T>(&T::WarrantyDetails)),
        vendor,
        field("memNotes", "Notes:", "Notes", member<T>(&T::Notes), K::Memo),
    };
}

namespace {
RecordDialogSpec newPartTemplateSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewPartTemplate");
    spec.caption = QStringLiteral("Component Template Details");
    // Both part-template dialogs keep their placement in the Edit dialog's section.
    spec.storageSection = FormStorage::MossgroveKey + QStringLiteral("/VX_dlg_EditPartTemplate");
    spec.fields = PartTemplateFields(true);
    spec.stretchControl = QStringLiteral("memNotes");
    // The New dialog's minimum height differs from the Edit dialog's 196 even though both share a
    // storage section.
    spec.minVertRange = 201;
    spec.helpContext = 50;
    spec.f1Context = 31;
    spec.table = QStringLiteral("DefaultComponents");
    spec.recordName = QStringLiteral("part template");
    return spec;
}
} // namespace

TfrmNewPartTemplate::TfrmNewPartTemplate(QWidget* parent, TPartTemplate& partTemplate)
    : RecordDialog(newPartTemplateSpec(), Mode::New, parent), m_template(partTemplate)
{
    // Showing the object at once is what pre-fills a copied spare template's texts, vendor and
    // notes.
    showObject(m_template);
    ReloadVendorsOnDropDown(this, QStringLiteral("leVendor"));
}

void TfrmNewPartTemplate::store(const FieldValues& values)
{
    // The lambda reads m_template after storeInto has filled it. ComputerID is not among the
    // fields, so it reaches the library unchanged.
    storeInto(m_template, values, [this] { RecordLibraries::NewPartTemplate(m_template); });
}

int ShowNewPartTemplateDialog(QWidget* appWindow, TPartTemplate& partTemplate)
{
    TfrmNewPartTemplate dialog(appWindow, partTemplate);
    // The stack dialog is freed when exec returns.
    return dialog.exec();
}
