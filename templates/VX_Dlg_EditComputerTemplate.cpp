/*
 * Builds the Edit Machine Template dialog from a spec that gives its fields, caption, stored
 * placement, help contexts and its table, "DefaultComputers". The dialog is then run for one
 * template key. Each call makes the dialog on the stack, so it is freed when the Show function
 * returns.
 */
#include "VX_Dlg_EditComputerTemplate.h"

#include "VX_Dlg_NewComputerTemplate.h"
#include "ui/FormStorage.h"

namespace {
RecordDialogSpec editComputerTemplateSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditComputerTemplate");
    spec.caption = QStringLiteral("Edit Computer Template Details");
    spec.storageSection =
        FormStorage::MossgroveKey + QStringLiteral("/VX_Dlg_EditComputerTemplate");
    // Passing false gives the Edit field set: the vendor box is "leVendor" and the description is
    // required.
    spec.fields = ComputerTemplateFields(false);
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 246;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 20;
    spec.f1Context = 22;
    spec.table = QStringLiteral("DefaultComputers");
    spec.recordName = QStringLiteral("machine template");
    return spec;
}
} // namespace

TfrmEditComputerTemplate::TfrmEditComputerTemplate(QWidget* parent)
    : RecordDialog(editComputerTemplateSpec(), Mode::Edit, parent)
{
    // Runs after the base constructor has built the controls, so the vendor box can be found by
    // its name, which must match the Edit field list.
    ReloadVendorsOnDropDown(this, QStringLiteral("leVendor"));
}

void ShowEditComputerTemplateDialog(QWidget* appWindow, int templateId)
{
    // Lives on the stack: it is destroyed when this function returns, after editWithId has run it
    // modally.
    TfrmEditComputerTemplate dialog(appWindow);
    dialog.EditTemplateWithID(templateId);
}
