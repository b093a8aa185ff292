// TfrmMain's record commands: New, Edit, Delete, Service and the other commands that act on the
// records of the page showing. Layout and page switching are in Main.cpp, the tools in
// MainTools.cpp.
#include "Main.h"

#include "Data.h"
#include "InventoryObjects.h"
#include "Search.h"
#include "VX3_Constants.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewVendor.h"
#include "data/Dataset.h"
#include "data/DatasetNavigator.h"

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
    if (!m_data->tblComputers->isEmpty())
        ShowEditComputerDialog(this, currentKey(m_data->tblComputers, "ID"));
}

void TfrmMain::EditVendor()
{
    if (!m_data->tblVendors->isEmpty())
        ShowEditVendorDialog(this, currentKey(m_data->tblVendors, "ID"));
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
    if (page < 0 || page >= PageCount || !m_search || FindPresets[page].table < 0)
        return;
    const FindPreset& preset = FindPresets[page];
    m_search->ShowFor(preset.table,
                      TfrmSearch::fieldIndexOf(preset.table, QString::fromLatin1(preset.field)),
                      this);
}
