// TfrmTemplates' commands: New, Delete and Edit of machine and spare part templates, the copy of
// a spare part template into a machine template, help, About and Exit. Layout, page switching
// and the refresh are in Templates.cpp.
#include "Templates.h"

#include "RecordLibraries.h"
#include "RowCommands.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_Dlg_EditComputerTemplate.h"
#include "VX_Dlg_NewComputerTemplate.h"
#include "VX_dlg_About.h"
#include "VX_dlg_EditPartTemplate.h"
#include "VX_dlg_NewPartTemplate.h"
#include "data/TableDataset.h"
#include "ui/HelpService.h"
#include "ui/ProgramExit.h"

#include <QCloseEvent>
#include <QPointer>
#include <QTabWidget>

namespace {
// The help context the Help command asks the help service to show.
constexpr int ContentsHelpContext = 160;

// Each rule pairs the message shown when no row is selected and the confirmation question with the
// library function that removes the row.
const RowCommands::DeleteRule DeleteComputerTemplate{
    "You must select a computer template to delete.",
    "This operation cannot be undone. Are you sure you want to delete this computer template?",
    &RecordLibraries::DeleteComputerTemplate};
const RowCommands::DeleteRule DeleteSparePartTemplate{
    "You must select a spare part template to delete.",
    "This operation cannot be undone. Are you sure you want to delete this spare part template?",
    &RecordLibraries::DeletePartTemplate};
} // namespace

// New follows the visible page: the Parts page makes a spare part template, and any other page
// makes a machine template.
void TfrmTemplates::dxBarButtonNewClick()
{
    if (m_pgMain->currentIndex() == Parts)
        btnPartTemplateClick();
    else
        btnComputerTemplateClick();
}

void TfrmTemplates::btnComputerTemplateClick()
{
    m_pgMain->setCurrentIndex(Machines);
    TComputerTemplate computerTemplate; // vendor 0: no vendor shows
    ShowNewComputerTemplateDialog(this, computerTemplate);
    // The list is re-read however the dialog closed, because the Show function returns
    // QDialog::Rejected every time and so cannot tell whether a row was added.
    tblDefComputers->refresh();
    ReopenVendors(); // a vendor made from the dialog
}

void TfrmTemplates::btnPartTemplateClick()
{
    m_pgMain->setCurrentIndex(Parts);
    TPartTemplate partTemplate;
    // Setting ComputerID to NoID is what makes the new row a spare part template rather than one
    // attached to a machine template.
    partTemplate.ComputerID = VX3::NoID; // a spare part template
    ShowNewPartTemplateDialog(this, partTemplate);
    tblDefSpare->refresh();
    ReopenVendors();
}

// Delete follows the visible page in the same way New does.
void TfrmTemplates::dxBarBDBNavDeleteClick()
{
    if (m_pgMain->currentIndex() == Parts)
        btnDeletePartTemplateClick();
    else
        btnDeleteComputerTemplateClick();
}

void TfrmTemplates::btnDeleteComputerTemplateClick()
{
    m_pgMain->setCurrentIndex(Machines);
    // Shows the first sub-page so that the row being deleted is the one on screen when the
    // confirmation is asked.
    m_pgComputerDetails->setCurrentIndex(0);
    RowCommands::deleteCurrent(*tblDefComputers, DeleteComputerTemplate);
}

void TfrmTemplates::btnDeletePartTemplateClick()
{
    m_pgMain->setCurrentIndex(Parts);
    RowCommands::deleteCurrent(*tblDefSpare, DeleteSparePartTemplate);
}

void TfrmTemplates::EditComputerTemplate()
{
    // The current row's key is handed to the Show function, which re-reads the row itself.
    RowCommands::editCurrent(*tblDefComputers, this, &ShowEditComputerTemplateDialog);
}

void TfrmTemplates::EditPart()
{
    RowCommands::editCurrent(*tblDefSpare, this, &ShowEditPartTemplateDialog);
}

void TfrmTemplates::AddPartFromSpareTemplate(int computerTemplateId)
{
    const SpareTemplatePicker picker = spareTemplatePicker();
    if (!picker)
        return;
    const int spareId = picker(this);
    // A negative key means the user chose nothing.
    if (spareId < 0)
        return;
    // Reads the spare template again by key, because it may have been deleted since the picker
    // listed it.
    const auto copy = RecordLibraries::PartTemplateWithID(spareId);
    if (!copy) {
        ShowMsg(QStringLiteral("This part template no longer exists: another user may have "
                               "deleted it."),
                false);
        return;
    }
    // Only ComputerID changes. The copy keeps the spare template's texts, vendor and notes, and
    // the dialog inserts it as a new row attached to the machine template, so the spare template
    // itself is kept.
    copy->ComputerID = computerTemplateId;
    ShowNewPartTemplateDialog(this, *copy);
}

void TfrmTemplates::btnMainHelpClick()
{
    HelpService::instance().showContext(ContentsHelpContext);
}

void TfrmTemplates::dxBarButtonAboutClick()
{
    // A QPointer is used so that the delete after exec is a no-op when the dialog has already
    // freed itself.
    QPointer<TfrmAbout> box = new TfrmAbout(VX3::MossgroveProductTitle, this);
    box->exec();
    delete box.data(); // null when its own close action freed it
}

void TfrmTemplates::ExitMossgrove()
{
    // Goes through closeEvent, so Exit posts pending edits and asks for confirmation just as the
    // window's close box does.
    close();
}

void TfrmTemplates::closeEvent(QCloseEvent* event)
{
    // The first callback posts each table's pending edit. The second cancels every table's edit,
    // for when the user agrees to close without a refused one.
    const bool may = ProgramExit::mayClose(
        [this] {
            // std::as_const keeps the range-for from detaching the shared QList.
            for (TableDataset* table : std::as_const(m_tables))
                table->checkBrowseMode();
        },
        [this] {
            for (TableDataset* table : std::as_const(m_tables))
                table->cancel();
        });
    if (!may) {
        // Ignoring the event keeps the window open with its edits as they were.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    // Program shutdown starts only after the close has been accepted and passed to the base class.
    ProgramExit::end(*this);
}
