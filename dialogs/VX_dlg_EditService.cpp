/*
 * Builds the Edit Service Log dialog in Edit mode over the Service table from ServiceFields. Once
 * the row is located, it passes the machine, item and software keys of that row to
 * ShowServiceItems.
 */
#include "VX_dlg_EditService.h"

#include "Options.h"
#include "VX_dlg_NewService.h"

namespace {
RecordDialogSpec editServiceSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditService");
    spec.caption = QStringLiteral("Edit Service Log");
    spec.storageSection = QStringLiteral("VX_dlg_EditService");
    spec.fields = ServiceFields();
    spec.stretchControl = QStringLiteral("memDetails");
    spec.minVertRange = 194;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 230;
    spec.f1Context = 42;
    spec.table = QStringLiteral("Service");
    spec.recordName = QStringLiteral("service log");
    spec.lookupsOn = &TfrmOptions::ServiceLookupsOn;
    return spec;
}

// Turns a nullable key column into an int, mapping NULL to -1. For example, a job with no
// SoftwareID gives -1 rather than the 0 that toInt would return.
int keyOf(const QVariant& value)
{
    return value.isNull() ? -1 : value.toInt();
}
} // namespace

TfrmEditService::TfrmEditService(QWidget* parent)
    : RecordDialog(editServiceSpec(), Mode::Edit, parent)
{}

void TfrmEditService::recordLocated()
{
    // Each of the three keys is read from the located row and passed through keyOf, so an empty
    // column reaches ShowServiceItems as -1.
    ShowServiceItems(*this, keyOf(rowValue(QStringLiteral("ComputerID"))),
                     keyOf(rowValue(QStringLiteral("ItemID"))),
                     keyOf(rowValue(QStringLiteral("SoftwareID"))));
}

void ShowEditServiceDialog(QWidget* appWindow, int serviceId)
{
    TfrmEditService dialog(appWindow);
    dialog.EditServiceWithID(serviceId);
}
