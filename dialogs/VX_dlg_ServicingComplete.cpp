/*
 * Builds Servicing Complete as a RecordDialog in Edit mode over the Service table. Its spec maps a
 * required completion date to "Repair Date" and a memo to "Details", and adds Done = true as a
 * fixed value. ShowServicingCompleteDialog keeps the dialog on the stack and hands it the job's
 * key.
 */
#include "VX_dlg_ServicingComplete.h"

namespace {
RecordDialogSpec servicingCompleteSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmServiceComplete");
    spec.caption = QStringLiteral("Servicing Complete");
    spec.storageSection = QStringLiteral("VX_dlg_ServicingComplete");
    // Unlike the New Service fields, these name no member, so the row is edited through its
    // columns alone.
    spec.fields = {
        {.control = QStringLiteral("ebCompletionDate"),
         .label = QStringLiteral("Completion Date"),
         .kind = FieldKind::Date,
         .column = QStringLiteral("Repair Date"),
         .requiredMessage = QStringLiteral("Please enter a completion date"),
         .options = DefaultToday},
        {.control = QStringLiteral("memDetails"),
         .label = QStringLiteral("Details"),
         .kind = FieldKind::Memo,
         .column = QStringLiteral("Details")},
    };
    spec.stretchControl = QStringLiteral("memDetails");
    spec.minimumWidth = 283;
    spec.minimumHeight = 224;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.enterConfirms = false;
    spec.helpContext = 150;
    spec.f1Context = 44;
    spec.table = QStringLiteral("Service");
    spec.recordName = QStringLiteral("service log");
    // Done has no control of its own, so the user cannot leave it unticked.
    spec.fixedValues = {{QStringLiteral("Done"), true}};
    return spec;
}
} // namespace

TfrmServiceComplete::TfrmServiceComplete(QWidget* parent)
    : RecordDialog(servicingCompleteSpec(), Mode::Edit, parent)
{}

void ShowServicingCompleteDialog(QWidget* appWindow, int serviceId)
{
    TfrmServiceComplete dialog(appWindow);
    dialog.ShowLogWithID(serviceId);
}
