/*
 * Sets up the hardware components pane: a grid of the current machine's parts beside a panel of
 * in-place editors, and toolbar commands that create, move, uninstall, service, delete and edit
 * parts through dialogs and the part library. Commands read the current machine from the data
 * module's tblComputers and the current part through currentKey, then re-read the list they
 * changed. An exception thrown from a command skips that re-read.
 */
#include "Details_Components.h"

#include "Data.h"
#include "MainArtwork.h"
#include "RecordLibraries.h"
#include "RecordLibraryAbi.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_dlg_EditPart.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_NewPart.h"
#include "VX_dlg_NewService.h"
#include "core/AppError.h"
#include "loader/LoadedLibrary.h"

#include <QAction>
#include <QDate>

namespace {
using D = DetailPanel::Editor;

DetailsPane::Layout componentsLayout()
{
    DetailsPane::Layout layout;
    layout.name = QStringLiteral("frmComponents");
    layout.toolBar = QStringLiteral("Components");
    layout.grid = QStringLiteral("grdComponent");
    // The grid has one column, the Description field, captioned Component.
    layout.columns = {{QStringLiteral("Description"), QStringLiteral("Component")}};
    layout.panel = QStringLiteral("sbComponentDetails");
    // Each entry gives the caption, the stored field and the editor kind; the Vendor row edits
    // VendorID with the Vendor editor.
    layout.fields = {{"Description", "Description", D::Text},
                     {"Make", "Make", D::Text},
                     {"Model", "Model", D::Text},
                     {"Serial Number", "Serial Number", D::Text},
                     {"Purchase Date", "Purchase Date", D::Date},
                     {"Warranty Details", "Warranty Details", D::Text},
                     {"Vendor", "VendorID", D::Vendor},
                     {"Notes", "Notes", D::Notes}};
    // Keyed by stored field, not by caption, so the vendor editor is found under VendorID.
    layout.editorNames = {
        {QStringLiteral("Description"), QStringLiteral("ComponentDescription")},
        {QStringLiteral("Make"), QStringLiteral("ComponentMake")},
        {QStringLiteral("Model"), QStringLiteral("ComponentModel")},
        {QStringLiteral("Serial Number"), QStringLiteral("ComponentSerialNumber")},
        {QStringLiteral("Purchase Date"), QStringLiteral("ComponentPurchaseDate")},
        {QStringLiteral("Warranty Details"), QStringLiteral("ComponentWarrantyDetails")},
        {QStringLiteral("VendorID"), QStringLiteral("ComponentVendor")},
        {QStringLiteral("Notes"), QStringLiteral("ComponentNotes")}};
    layout.minVertRange = 228;
    layout.helpContext = 17;
    layout.split = Qt::Horizontal;
    layout.storageSection = QStringLiteral("Details_Components");
    layout.gridSize = 120; // the editors beside it still fit the smallest window
    return layout;
}

// The nullptr means no message for an empty list. The other parts are the confirmation text, the
// library call that deletes, and the key column read from the current row.
const DetailsPane::DeleteRule DeletePart{
    nullptr, "This operation cannot be undone. Are you sure you want to delete this component?",
    &RecordLibraries::DeletePart, "ID"};

} // namespace

TfrmComponents::TfrmComponents(TmodMain& data, QWidget* parent)
    : DetailsPane(componentsLayout(), data.tblComponents, vendorModel(data.tblVendorList), parent),
      m_data(data)
{
    using namespace MainArtwork;
    // New and the menu's New Component call the same handler, so a plain click on New makes a part
    // without a template.
    QAction* newButton = addCommand("dxBarButtonNew", "New", newPicture(1),
                                    [this] { dxBarButtonNewComponentClick(); });
    QAction* chooseTemplate = addCommand(
        "dxBarButtonChooseTemplate", "Choose Template...",
        toolPicture(QStringLiteral("x-office-document-template")),
        [this] { dxBarButtonChooseTemplateClick(); }, false);
    QAction* newComponent = addCommand(
        "dxBarButtonNewComponent", "New Component", toolPicture(QStringLiteral("drive-harddisk")),
        [this] { dxBarButtonNewComponentClick(); }, false);
    // Chosen Template and New Component hang under the New button, which keeps its own click
    // action.
    addMenu(newButton, QStringLiteral("mnuComponentsNew"), {chooseTemplate, newComponent});
    addCommand(
        "dxBarButtonMove", "Move Component", toolPicture(QStringLiteral("insert-object")),
        [this] { dxBarButtonMoveClick(); }, true, true);
    addCommand("dxBarButtonUninstall", "Uninstall Component",
               toolPicture(QStringLiteral("system-run")), [this] { dxBarButtonUninstallClick(); });
    addCommand("dxBarButtonService", "Service Component",
               toolPicture(QStringLiteral("preferences-system")),
               [this] { dxBarButtonServiceClick(); });
    addCommand(
        "dxBarButtonDelete", "Delete Component", toolPicture(QStringLiteral("edit-delete")),
        [this] { dxBarButtonDeleteClick(); }, true, true);
    onDoubleClick([this] { grdComponentDblClick(); });
}

void TfrmComponents::dxBarButtonNewComponentClick()
{
    // Without a current machine no dialog opens, but the list is still re-read.
    if (!m_data.tblComputers->isEmpty()) {
        TPart part; // no vendor (0 names none)
        part.ComputerID = m_data.tblComputers->value(QStringLiteral("ID")).toInt();
        part.setPurchaseDate(QDate::currentDate());
        ShowNewPartDialog(appWindow(), part);
    }
    list()->refresh();
}

void TfrmComponents::dxBarButtonChooseTemplateClick()
{
    if (!m_data.tblComputers->isEmpty())
        NewPartFromTemplate(m_data.tblComputers->value(QStringLiteral("ID")).toInt());
    list()->refresh();
}

void TfrmComponents::dxBarButtonMoveClick()
{
    // Only the part list is checked; the machine ID is read from tblComputers as it stands.
    if (!list()->isEmpty())
        ShowMoveComponentDialog(appWindow(), currentKey("ID"),
                                m_data.tblComputers->value(QStringLiteral("ID")).toInt());
    list()->refresh();
}

void TfrmComponents::dxBarButtonUninstallClick()
{
    // An empty list gets the message and then falls through to the same re-read as a finished
    // uninstall.
    if (list()->isEmpty()) {
        ShowMsg(QStringLiteral("You must select a component to uninstall"), false);
    } else {
        using namespace RecordAbi;
        // Found before the log is offered: a missing library leaves no log behind.
        const LoadedLibrary library{QString::fromLatin1(Pevrin::Library)};
        const auto uninstallPart =
            library.function<decltype(&VX_Pevrin_UninstallPart)>(Pevrin::UninstallPart);
        const int partId = currentKey("ID");
        // The log records the part as the item, no software, the current machine, and one detail
        // line naming that machine.
        TServiceLog log;
        log.ItemID = partId;
        log.SoftwareID = VX3::NoID;
        log.ComputerID = m_data.tblComputers->value(QStringLiteral("ID")).toInt();
        log.Details = QStringList{QStringLiteral("Removed component from ") +
                                  m_data.tblComputers->value(QStringLiteral("Name")).toString()};
        // Cancelling the log does not stop the uninstall; an uninstall that fails takes its
        // log back.
        const int logged = LogServiceJob(appWindow(), log);
        // A non-null result is the library's failure text. The thrown error appends what
        // TakeBackServiceLogs returns for the log just made, and the throw skips the re-read.
        if (const char* failure = uninstallPart(partId))
            throw AppError(QString::fromUtf8(failure) +
                           TakeBackServiceLogs(logged >= 0 ? QList<int>{logged} : QList<int>()));
    }
    list()->refresh();
}

void TfrmComponents::dxBarButtonServiceClick()
{
    // The machine comes from the part row's own ComputerID column, not from tblComputers; only the
    // open service jobs are re-read.
    if (!list()->isEmpty())
        NewServiceLog(currentKey("ComputerID"), currentKey("ID"), VX3::NoID, appWindow());
    m_data.tblInService->refresh();
}

void TfrmComponents::dxBarButtonDeleteClick()
{
    // deleteCurrent asks, deletes by the row's ID and treats an empty list as DeletePart says.
    deleteCurrent(DeletePart);
}

void TfrmComponents::grdComponentDblClick()
{
    if (!list()->isEmpty())
        ShowEditPartDialog(appWindow(), currentKey("ID"));
}
