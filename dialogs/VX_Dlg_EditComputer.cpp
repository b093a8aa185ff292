/*
 * Sets up the shared RecordDialog for editing machine rows in Edit mode. The spec supplies the
 * fields from ComputerFields, the Computers table, the help contexts and the machine lookups
 * option.
 */
#include "VX_Dlg_EditComputer.h"

#include "Options.h"
#include "VX_Dlg_NewComputer.h"

namespace {
RecordDialogSpec editComputerSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditComputer");
    spec.caption = QStringLiteral("Machine Details");
    spec.storageSection = QStringLiteral("VX_Dlg_EditComputer");
    // false makes the vendor lookup NoOption, so Edit Machine allows no typing in it, unlike New
    // Machine.
    spec.fields = ComputerFields(false, QStringLiteral("You must enter a name for the computer."));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 338;
    spec.minimumWidth = 200;
    spec.titleBar = RecordDialogSpec::TitleBar::CaptionOnly;
    spec.helpContext = 200;
    spec.f1Context = 22;
    spec.table = QStringLiteral("Computers");
    spec.recordName = QStringLiteral("machine");
    spec.lookupsOn = &TfrmOptions::ComputerLookupsOn;
    return spec;
}
} // namespace

TfrmEditComputer::TfrmEditComputer(QWidget* parent)
    : RecordDialog(editComputerSpec(), Mode::Edit, parent)
{}

void ShowEditComputerDialog(QWidget* appWindow, int computerId)
{
    // The dialog lives on the stack and is freed when the function returns.
    TfrmEditComputer dialog(appWindow);
    dialog.EditComputerWithID(computerId);
}
