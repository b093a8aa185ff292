/*
 * Builds the Edit Part dialog in Edit mode over the Components table from the same PartFields list
 * as New Part. It has its own caption, required-field text, size and help context.
 */
#include "VX_dlg_EditPart.h"

#include "Options.h"
#include "VX_dlg_NewPart.h"

namespace {
RecordDialogSpec editPartSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditPart");
    spec.caption = QStringLiteral("Edit Component Details");
    spec.storageSection = QStringLiteral("VX_dlg_EditPart");
    spec.fields = PartFields(QStringLiteral("You must enter a description for the component."));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 234;
    spec.helpContext = 220;
    spec.f1Context = 31;
    spec.table = QStringLiteral("Components");
    spec.recordName = QStringLiteral("part");
    spec.lookupsOn = &TfrmOptions::PartLookupsOn;
    return spec;
}
} // namespace

TfrmEditPart::TfrmEditPart(QWidget* parent) : RecordDialog(editPartSpec(), Mode::Edit, parent) {}

void ShowEditPartDialog(QWidget* appWindow, int partId)
{
    // Nothing here calls exec. The dialog is stack-owned and is destroyed once EditPartWithID
    // returns.
    TfrmEditPart dialog(appWindow);
    dialog.EditPartWithID(partId);
}
