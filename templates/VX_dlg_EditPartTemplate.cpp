/*
 * Builds the Edit Part Template dialog from a spec over the "DefaultComponents" table and runs it
 * for one template key. The dialog is made on the stack for each call and freed when the Show
 * function returns.
 */
#include "VX_dlg_EditPartTemplate.h"

#include "VX_Dlg_NewComputerTemplate.h"
#include "VX_dlg_NewPartTemplate.h"
#include "ui/FormStorage.h"

namespace {
RecordDialogSpec editPartTemplateSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditPartTemplate");
    spec.caption = QStringLiteral("Edit Component Template Details");
    spec.storageSection = FormStorage::MossgroveKey + QStringLiteral("/VX_dlg_EditPartTemplate");
    // Passing false makes the description required. The field list never includes ComputerID, so
    // editing cannot move a template.
    spec.fields = PartTemplateFields(false);
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 196;
    spec.helpContext = 50;
    spec.f1Context = 31;
    spec.table = QStringLiteral("DefaultComponents");
    spec.recordName = QStringLiteral("part template");
    return spec;
}
} // namespace

TfrmEditPartTemplate::TfrmEditPartTemplate(QWidget* parent)
    : RecordDialog(editPartTemplateSpec(), Mode::Edit, parent)
{
    // The vendor box is named "leVendor" in both part-template dialogs.
    ReloadVendorsOnDropDown(this, QStringLiteral("leVendor"));
}

void ShowEditPartTemplateDialog(QWidget* appWindow, int templateId)
{
    // Destroyed when this function returns, after editWithId has shown and run it.
    TfrmEditPartTemplate dialog(appWindow);
    dialog.EditTemplateWithID(templateId);
}
