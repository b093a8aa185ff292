/*
 * Defines the part fields shared by New Part and Edit Part, the New Part dialog, and
 * NewPartFromTemplate, which seeds a part from a chosen template. TfrmNewPart holds the caller's
 * TPart by reference and shows it at construction. On OK it passes that part to storeInto with a
 * callback calling RecordLibraries::NewPart. NewPartFromTemplate runs the template picker, looks
 * the template up, seeds a part from it and opens New Part, all over the active window.
 */
#include "VX_dlg_NewPart.h"

#include "Options.h"
#include "RecordLibraries.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_Dlg_NewVendor.h"
#include "VX_dlg_SelectComponentTemplate.h"

#include <QApplication>

QList<FieldDescriptor> PartFields(const QString& requiredMessage)
{
    using K = FieldKind;
    // The lambda fills the five members every field has. Entries with extra settings are built
    // first as named locals, then placed in tab order. Only the description is required.
    const auto field = [](const char* control, const char* label, FieldKind kind,
                          const char* column, ObjectMember m) {
        return FieldDescriptor{.control = QLatin1String(control),
                               .label = QLatin1String(label),
                               .kind = kind,
                               .column = QLatin1String(column),
                               .member = std::move(m)};
    };
    FieldDescriptor description = field("ebDescription", "Description", K::Suggest, "Description",
                                        member<TPart>(&TPart::Description));
    description.requiredMessage = requiredMessage;
    const FieldDescriptor serial = field("ebSerialNumber", "Serial Number", K::Text,
                                         "Serial Number", member<TPart>(&TPart::SerialNumber));
    FieldDescriptor purchased = field("ebPurchaseDate", "Purchase Date", K::Date, "Purchase Date",
                                      member<TPart>(&TPart::PurchaseDate));
    purchased.options = DefaultToday;
    purchased.button = QStringLiteral("SpeedButton1");
    purchased.buttonHint = QStringLiteral("Clear Purchase Date");
    FieldDescriptor vendor =
        field("leVendor", "Vendor", K::Lookup, "VendorID", member<TPart>(&TPart::VendorID));
    // The vendor box uses the shared VendorLookup and AddVendor, as the media fields do.
    vendor.lookup = &VendorLookup();
    vendor.button = QStringLiteral("btnNewVendor");
    vendor.buttonHint = QStringLiteral("Add a new vendor to databases");
    vendor.addRow = &AddVendor;
    return {
        description,
        field("ebMake", "Make", K::Suggest, "Make", member<TPart>(&TPart::Make)),
        field("ebModel", "Model", K::Suggest, "Model", member<TPart>(&TPart::Model)),
        serial,
        purchased,
        field("ebWarrantyDetails", "Warranty Details", K::Suggest, "Warranty Details",
              member<TPart>(&TPart::WarrantyDetails)),
        vendor,
        field("memNotes", "Notes:", K::Memo, "Notes", member<TPart>(&TPart::Notes)),
    };
}

namespace {
// Shares table, recordName, f1Context and lookupsOn with editPartSpec. The caption, storage
// section, required text, size and help context differ.
RecordDialogSpec newPartSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewPart");
    spec.caption = QStringLiteral("Component Details");
    spec.storageSection = QStringLiteral("VX_dlg_NewPart");
    spec.fields = PartFields(QStringLiteral("You must enter a description for the part"));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 250;
    spec.helpContext = 40;
    spec.f1Context = 31;
    spec.table = QStringLiteral("Components");
    spec.recordName = QStringLiteral("part");
    spec.lookupsOn = &TfrmOptions::PartLookupsOn;
    return spec;
}
} // namespace

TfrmNewPart::TfrmNewPart(QWidget* parent, TPart& part)
    : RecordDialog(newPartSpec(), Mode::New, parent), m_part(part)
{
    // The caller's values, such as a template's from NewPartFromTemplate, are in the form before
    // it opens.
    showObject(m_part);
}

void TfrmNewPart::store(const FieldValues& values)
{
    // Captures this, so NewPart receives m_part, which is the caller's own object rather than a
    // copy.
    storeInto(m_part, values, [this] { RecordLibraries::NewPart(m_part); });
}

int ShowNewPartDialog(QWidget* appWindow, TPart& part)
{
    TfrmNewPart dialog(appWindow, part);
    return dialog.exec();
}

void NewPartFromTemplate(int computerId)
{
    // The window active at call time becomes the parent of both the picker and New Part. It is
    // null when no window of the application is active.
    QWidget* appWindow = QApplication::activeWindow();
    const int templateId = ShowComponentTemplateSelection(appWindow);
    // A negative id means no template was picked, so nothing further is shown.
    if (templateId < 0)
        return;
    // Held, with its library loaded, until New Part has closed.
    const auto partTemplate = RecordLibraries::PartTemplateWithID(templateId);
    // A picked id can be stale if the row is gone by the time it is read. In that case the user is
    // told and New Part does not open.
    if (!partTemplate) {
        ShowMsg(QStringLiteral("This template no longer exists: another user may have deleted it."),
                false);
        return;
    }
    TPart part;
    part.ID = VX3::NoID; // the library gives the new row its own key
    part.Description = partTemplate->Description;
    part.Notes = partTemplate->Notes;
    // The part is attached to computerId and dated today. The serial number is not copied from the
    // template.
    part.ComputerID = computerId;
    part.Make = partTemplate->Make;
    part.Model = partTemplate->Model;
    part.VendorID = partTemplate->VendorID;
    part.WarrantyDetails = partTemplate->WarrantyDetails;
    part.setPurchaseDate(QDate::currentDate());
    // ShowNewPartDialog's result is dropped, and partTemplate goes out of scope only after the
    // dialog has closed.
    ShowNewPartDialog(appWindow, part);
}
