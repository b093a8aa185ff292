/*
 * Describes the software-media fields and builds the New Media dialog from them. MediaFields gives
 * each field its control, label, kind, table column and TSoftwareMedium member. newMediaSpec wraps
 * that list with the form's layout, help and table settings, and TfrmNewMedia hands the spec to
 * RecordDialog in New mode. On OK, store fills a fresh medium tagged with the product key kept
 * from construction and passes it to storeInto, whose callback calls RecordLibraries::NewMedium.
 */
#include "VX_Dlg_NewMedia.h"

#include "Options.h"
#include "RecordLibraries.h"
#include "VX_Dlg_NewVendor.h"

// List order is field order. Only the Media entry carries requiredMessage. vendorControl lets
// callers name the vendor box while sharing its column, member, VendorLookup and the AddVendor
// button. The licence spin is bounded by MinLicences and MaxLicences.
QList<FieldDescriptor> MediaFields(const QString& requiredMessage, const QString& vendorControl)
{
    using K = FieldKind;
    return {
        {.control = QStringLiteral("ebMedia"),
         .label = QStringLiteral("Media"),
         .kind = K::Suggest,
         .column = QStringLiteral("Media"),
         .member = member<TSoftwareMedium>(&TSoftwareMedium::Media),
         .requiredMessage = requiredMessage},
        {.control = QStringLiteral("ebSerialNumber"),
         .label = QStringLiteral("Serial Number"),
         .column = QStringLiteral("SerialNo"),
         .member = member<TSoftwareMedium>(&TSoftwareMedium::SerialNo)},
        {.control = QStringLiteral("ebLicenses"),
         .label = QStringLiteral("Licenses"),
         .kind = K::Spin,
         .column = QStringLiteral("Licenses"),
         .member = member<TSoftwareMedium>(&TSoftwareMedium::Licenses),
         .minimum = MinLicences,
         .maximum = MaxLicences},
        {.control = vendorControl,
         .label = QStringLiteral("Vendor"),
         .kind = K::Lookup,
         .column = QStringLiteral("VendorID"),
         .member = member<TSoftwareMedium>(&TSoftwareMedium::VendorID),
         .lookup = &VendorLookup(),
         .button = QStringLiteral("btnNewVendor"),
         .buttonHint = QStringLiteral("Add a new vendor to databases"),
         .addRow = &AddVendor},
        {.control = QStringLiteral("memNotes"),
         .label = QStringLiteral("Notes"),
         .kind = K::Memo,
         .column = QStringLiteral("Notes"),
         .member = member<TSoftwareMedium>(&TSoftwareMedium::Notes)},
    };
}

namespace {
RecordDialogSpec newMediaSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewMedia");
    spec.caption = QStringLiteral("Media Details");
    spec.fields = MediaFields(QStringLiteral("You must enter a value for Media"),
                              QStringLiteral("cboVendor"));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 154;
    spec.helpContext = 30;
    spec.f1Context = 37;
    spec.table = QStringLiteral("SoftwareMedia");
    spec.keyColumn = QStringLiteral("MediaID");
    spec.recordName = QStringLiteral("software media");
    spec.lookupsOn = &TfrmOptions::MediaLookupsOn;
    return spec;
}
} // namespace

TfrmNewMedia::TfrmNewMedia(int productId, QWidget* parent)
    : RecordDialog(newMediaSpec(), Mode::New, parent), m_productId(productId)
{}

void TfrmNewMedia::store(const FieldValues& values)
{
    TSoftwareMedium medium;
    // ProductID is not among the fields, so it is set here from the constructor's key before
    // storeInto runs.
    medium.ProductID = m_productId;
    // The lambda captures medium by reference, so NewMedium receives the same local object that
    // storeInto was given.
    storeInto(medium, values, [&] { RecordLibraries::NewMedium(medium); });
}

int ShowNewMediaDialog(QWidget* appWindow, int productId)
{
    // The dialog lives on the stack and is destroyed when this function returns, after exec's
    // result is passed back.
    TfrmNewMedia dialog(productId, appWindow);
    return dialog.exec();
}
