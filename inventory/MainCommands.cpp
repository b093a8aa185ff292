// TfrmMain's record commands: New, Edit, Delete, Service and the other commands that act on the
// records of the page showing. Layout and page switching are in Main.cpp, the tools in
// MainTools.cpp.
#include "Main.h"

#include "ComputerFromTemplate.h"
#include "Data.h"
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewVendor.h"
#include "VX_dlg_EditPart.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_NewPart.h"
#include "VX_dlg_SelectComputerTemplate.h"
#include "data/Dataset.h"
#include "data/DatasetNavigator.h"

#include <QTabWidget>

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
    if (!m_data->qryParts->isEmpty())
        ShowEditPartDialog(this, currentKey(m_data->qryParts, "ID"));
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
