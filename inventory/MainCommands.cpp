// TfrmMain's record commands: New, Edit, Delete, Service and the other commands that act on the
// records of the page showing. Layout and page switching are in Main.cpp, the tools in
// MainTools.cpp.
#include "Main.h"

#include "ComputerFromTemplate.h"
#include "Data.h"
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "Search.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_EditProduct.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewProduct.h"
#include "VX_Dlg_NewVendor.h"
#include "VX_dlg_EditPart.h"
#include "VX_dlg_EditService.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_NewPart.h"
#include "VX_dlg_NewService.h"
#include "VX_dlg_SelectComputerTemplate.h"
#include "VX_dlg_ServicingComplete.h"
#include "data/Dataset.h"
#include "data/DatasetNavigator.h"
#include "ui/MessageService.h"

#include <QTabWidget>

namespace {
// What Find opens the find window with, by page: a table of its "Search" list and an entry of
// that table's "In field" list. The servicing page has none.
struct FindPreset
{
    int table = -1;
    const char* field = "";
};
const FindPreset FindPresets[TfrmMain::PageCount] = {
    {TfrmSearch::Computers, "Name"},
    {TfrmSearch::ComponentsAndSpareParts, "Description"},
    {TfrmSearch::SoftwareProducts, "Product Name"},
    {TfrmSearch::Vendors, "Organisation"},
    {},
};

// Delete, by page: the detail tab brought to the front first, the message for an empty list,
// the question, and the record library's delete, called with the key of the page's list.
struct DeleteRule
{
    const char* detailTab;    // "" none
    const char* emptyMessage; // "" none: an empty list shows nothing
    const char* question;
    void (*remove)(int key);
};
const DeleteRule DeleteRules[TfrmMain::PageCount] = {
    {"tabComputerDetails", "",
     "This operation cannot be undone. Are you sure you want to delete this computer?",
     &RecordLibraries::DeleteComputer},
    {"", "", "This operation cannot be undone. Are you sure you want to delete this component?",
     &RecordLibraries::DeletePart},
    {"tabProductDetails", "",
     "This operation cannot be undone. Are you sure you want to delete this software product?",
     &RecordLibraries::DeleteProduct},
    {"", "You must select a vendor to delete.",
     "This operation cannot be undone. Are you sure you want to delete this vendor?",
     &RecordLibraries::DeleteVendor},
    {"", "You must select a service log to delete first.",
     "This operation cannot be undone. Are you sure you want to delete this service log?",
     &RecordLibraries::DeleteServiceLog},
};
} // namespace

void TfrmMain::btnNewComputerClick()
{
    m_pgComputerDetails->setCurrentIndex(0);
    TComputer computer;
    computer.VendorID = -1; // no vendor until the user chooses one
    computer.NextService = VX3::NoDate;
    computer.setPurchaseDate(QDate::currentDate());
    ShowNewComputerDialog(this, computer);
    m_data->tblComputers->refresh();
}

void TfrmMain::btnNewVendorClick()
{
    ShowNewVendorDialog(this);
    m_data->tblVendors->refresh();
}

void TfrmMain::EditComputer()
{
    editCurrent(Machines, &ShowEditComputerDialog);
}

void TfrmMain::EditVendor()
{
    editCurrent(Vendors, &ShowEditVendorDialog);
}

void TfrmMain::editCurrent(int page, void (*showEditDialog)(QWidget* appWindow, int id))
{
    Dataset* list = pageList(page);
    // Posted now, the panel's edit cannot overwrite what the dialog writes.
    list->checkBrowseMode();
    if (list->isEmpty())
        return;
    showEditDialog(this, pageKey(page));
    list->refresh();
}

void TfrmMain::btnNewProductClick()
{
    m_pgSoftwareDetails->setCurrentIndex(0);
    ShowNewProductDialog(this);
    m_data->tblProducts->refresh();
}

void TfrmMain::EditProduct()
{
    editCurrent(Software, &ShowEditProductDialog);
}

void TfrmMain::EditService()
{
    editCurrent(Servicing, &ShowEditServiceDialog);
}

void TfrmMain::ServiceComputer()
{
    m_pgComputerDetails->setCurrentIndex(0);
    if (!m_data->tblComputers->isEmpty())
        NewServiceLog(currentKey(m_data->tblComputers, "ID"), VX3::NoID, VX3::NoID, this);
    m_data->tblInService->refresh();
}

void TfrmMain::ServiceSparePart()
{
    // The machines page shows the parts pane when the user goes back there.
    showDetailTab(QStringLiteral("tabComponents"));
    if (!m_data->qryParts->isEmpty())
        NewServiceLog(VX3::NoID, currentKey(m_data->qryParts, "ID"), VX3::NoID, this);
    m_data->tblInService->refresh();
}

void TfrmMain::ServiceSoftwareProduct()
{
    m_pgSoftwareDetails->setCurrentIndex(0);
    if (!m_data->tblProducts->isEmpty())
        NewServiceLog(VX3::NoID, VX3::NoID, currentKey(m_data->tblProducts, "ProductID"), this);
    m_data->tblInService->refresh();
}

void TfrmMain::btnServiceCompleteClick()
{
    if (m_data->tblInService->isEmpty())
        return;
    ShowServicingCompleteDialog(this, currentKey(m_data->tblInService, "ID"));
    m_data->tblInService->refresh();
}

void TfrmMain::dxBarBDBNavRefreshClick()
{
    Dataset* dataset = m_navigator->dataset();
    if (!dataset)
        return;
    if (currentPage() == SpareParts)
        reopen(dataset);
    else
        dataset->refresh();
}

void TfrmMain::setSearchWindow(TfrmSearch* search)
{
    m_search = search;
}

TfrmSearch* TfrmMain::searchWindow() const
{
    return m_search;
}

void TfrmMain::dxBarButtonFindClick()
{
    const int page = currentPage();
    if (page == Servicing) {
        RunServiceLookup();
        return;
    }
    if (page < 0 || page >= PageCount || !m_search || FindPresets[page].table < 0)
        return;
    const FindPreset& preset = FindPresets[page];
    m_search->ShowFor(preset.table,
                      TfrmSearch::fieldIndexOf(preset.table, QString::fromLatin1(preset.field)),
                      this);
}

void TfrmMain::btnNewPartClick()
{
    TPart part;
    part.ComputerID = VX3::NoID; // a spare part
    part.VendorID = VX3::NoID;
    part.setPurchaseDate(QDate::currentDate());
    ShowNewPartDialog(this, part);
    reopen(m_data->qryParts);
}

void TfrmMain::EditPart()
{
    editCurrent(SpareParts, &ShowEditPartDialog);
}

void TfrmMain::dxBarButtonChooseTemplateClick()
{
    if (currentPage() == Machines) {
        NewComputerFromTemplate();
    } else if (currentPage() == SpareParts) {
        NewPartFromTemplate(VX3::NoID);
        reopen(m_data->qryParts);
    }
}

void TfrmMain::NewComputerFromTemplate()
{
    m_pgComputerDetails->setCurrentIndex(0);
    const int templateId = ShowComputerTemplateSelection(this);
    if (templateId >= 0) {
        // Held, with its library loaded, until New Machine has closed.
        const auto computerTemplate = RecordLibraries::ComputerTemplateWithID(templateId);
        if (computerTemplate) {
            ComputerFromTemplate computer(*computerTemplate);
            ShowNewComputerDialog(this, computer.computer());
        } else {
            ShowMsg(
                QStringLiteral("This template no longer exists: another user may have deleted it."),
                false);
        }
    }
    m_data->tblComputers->refresh();
}

void TfrmMain::btnMovePartClick()
{
    // The machine receiving the part shows its parts there.
    m_pgComputerDetails->setCurrentIndex(1);
    if (!m_data->qryParts->isEmpty())
        ShowMoveComponentDialog(this, currentKey(m_data->qryParts, "ID"), VX3::NoID);
    reopen(m_data->qryParts);
}

void TfrmMain::dxBarButtonDeleteClick()
{
    const int page = currentPage();
    if (page < 0 || page >= PageCount)
        return;
    const DeleteRule& rule = DeleteRules[page];
    showDetailTab(QString::fromLatin1(rule.detailTab));
    if (pageList(page)->isEmpty()) {
        if (*rule.emptyMessage)
            ShowMsg(QString::fromUtf8(rule.emptyMessage), false);
    } else if (ShowMsg(QString::fromUtf8(rule.question), true) != MessageService::Cancelled) {
        rule.remove(pageKey(page));
    }
    rereadList(page);
}
