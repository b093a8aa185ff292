/*
 * Defines the machine's field list, shared by New and Edit Machine, and runs New Machine over a
 * TComputer the caller owns. ComputerFields builds descriptors with small lambdas and the spec
 * wraps them for New mode. The constructor shows the caller's machine, and store copies the
 * entered values in before saving the machine and its parts through the record library.
 */
#include "VX_Dlg_NewComputer.h"

#include "Options.h"
#include "RecordLibraries.h"
#include "VX_Dlg_NewVendor.h"

QList<FieldDescriptor> ComputerFields(bool forNew, const QString& requiredMessage)
{
    using K = FieldKind;
    // Builds a descriptor bound to a column and a TComputer member; the kind defaults to Text, so
    // the memo reuses it.
    const auto text = [](const char* control, const char* label, const char* column, ObjectMember m,
                         FieldKind kind = K::Text) {
        return FieldDescriptor{.control = QLatin1String(control),
                               .label = QLatin1String(label),
                               .kind = kind,
                               .column = QLatin1String(column),
                               .member = std::move(m)};
    };
    // Differs from text only in using the Suggest kind.
    const auto suggest = [&](const char* control, const char* label, const char* column,
                             ObjectMember m) {
        return text(control, label, column, std::move(m), K::Suggest);
    };
    // Adds a button and its hint to a date field; both dates here get a "Clear" button.
    const auto date = [](const char* control, const char* label, const char* column, ObjectMember m,
                         const char* button, const char* hint) {
        return FieldDescriptor{.control = QLatin1String(control),
                               .label = QLatin1String(label),
                               .kind = K::Date,
                               .column = QLatin1String(column),
                               .member = std::move(m),
                               .button = QLatin1String(button),
                               .buttonHint = QLatin1String(hint)};
    };

    FieldDescriptor name = text("ebName", "Name", "Name", member<TComputer>(&TComputer::Name));
    // Name is the only field given a requiredMessage.
    name.requiredMessage = requiredMessage;
    const FieldDescriptor serial = text("ebSerialNumber", "Serial Number", "Serial Number",
                                        member<TComputer>(&TComputer::SerialNumber));
    const FieldDescriptor vendor{.control = QStringLiteral("leVendor"),
                                 .label = QStringLiteral("Vendor"),
                                 .kind = K::Lookup,
                                 .column = QStringLiteral("VendorID"),
                                 .member = member<TComputer>(&TComputer::VendorID),
                                 .options = forNew ? TypingAllowed : NoOption,
                                 .lookup = &VendorLookup(),
                                 .button = QStringLiteral("btnNewvendor"),
                                 .buttonHint = QStringLiteral("Add a new vendor to databases"),
                                 .addRow = &AddVendor};
    const FieldDescriptor status{.control = QStringLiteral("cboStatus"),
                                 .label = QStringLiteral("Status"),
                                 .kind = K::Combo,
                                 .column = QStringLiteral("Status"),
                                 .member = member<TComputer>(&TComputer::Status),
                                 .items = {QStringLiteral("OK"), QStringLiteral("Needs Checking")}};
    // Fields appear in this order, with Name first and the Notes memo, the stretch control, last.
    return {
        name,
        suggest("ebDescription", "Description", "Description",
                member<TComputer>(&TComputer::Description)),
        serial,
        suggest("ebLocation", "Office/Location", "Location",
                member<TComputer>(&TComputer::Location)),
        suggest("ebUser", "Desk/User", "Desk/User", member<TComputer>(&TComputer::DeskUser)),
        date("deNextService", "Next Service", "Next Service",
             member<TComputer>(&TComputer::NextService), "SpeedButton1", "Clear Service Schedule"),
        vendor,
        suggest("ebMake", "Make", "Make", member<TComputer>(&TComputer::Make)),
        suggest("ebModel", "Model", "Model", member<TComputer>(&TComputer::Model)),
        date("deDatePurchased", "Date Purchased", "Purchase Date",
             member<TComputer>(&TComputer::PurchaseDate), "SpeedButton2", "Clear Purchase Date"),
        suggest("ebWarrantyDetails", "Warranty Details", "Warranty Details",
                member<TComputer>(&TComputer::WarrantyDetails)),
        status,
        text("memNotes", "Notes:", "Notes", member<TComputer>(&TComputer::Notes), K::Memo),
    };
}

namespace {
RecordDialogSpec newComputerSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewComputer");
    spec.caption = QStringLiteral("New Machine");
    spec.storageSection = QStringLiteral("VX_Dlg_NewComputer");
    // Compared with Edit Machine this passes forNew true, a message without a full stop,
    // minVertRange 341 and helpContext 10.
    spec.fields = ComputerFields(true, QStringLiteral("You must enter a name for the computer"));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 341;
    spec.minimumWidth = 200;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 10;
    spec.f1Context = 22;
    spec.table = QStringLiteral("Computers");
    spec.recordName = QStringLiteral("machine");
    spec.lookupsOn = &TfrmOptions::ComputerLookupsOn;
    return spec;
}
} // namespace

TfrmNewComputer::TfrmNewComputer(QWidget* parent, TComputer& computer)
    : RecordDialog(newComputerSpec(), Mode::New, parent), m_computer(computer)
{
    // Fills the boxes from the caller's machine at once, so a machine made from a template opens
    // with its values.
    showObject(m_computer);
}

void TfrmNewComputer::store(const FieldValues& values)
{
    // storeInto copies the values into m_computer and then runs this lambda to save it.
    storeInto(m_computer, values, [this] {
        // Parts bought with the machine carry its purchase date, none when it has none.
        QList<double> partDates;
        // Each part's own date is saved first, so a failed save can put it back.
        for (TPartTemplate* part : m_computer.Parts)
            partDates << static_cast<TPart*>(part)->PurchaseDate;
        // A part bought on another day now takes the machine's date; a machine with NoDate (-1.0)
        // gives every part NoDate.
        for (TPartTemplate* part : m_computer.Parts)
            static_cast<TPart*>(part)->PurchaseDate = m_computer.PurchaseDate;
        try {
            RecordLibraries::NewComputer(m_computer);
        } catch (...) {
            // i walks Parts in the same order as the saving loop, so each part gets back its own
            // date.
            int i = 0;
            for (TPartTemplate* part : m_computer.Parts)
                static_cast<TPart*>(part)->PurchaseDate = partDates.at(i++);
            // After the dates are restored the error travels on unchanged.
            throw;
        }
    });
}

int ShowNewComputerDialog(QWidget* appWindow, TComputer& computer)
{
    TfrmNewComputer dialog(appWindow, computer);
    // Returns exec's result, the dialog's accept or reject code.
    return dialog.exec();
}
