/*
 * Sets up the installed software pane: a two-column grid of the current machine's installations
 * beside read-only product details and editable notes. Its commands install picked products, open
 * a service job, remove an installation and edit one. No vendor model is passed, because no field
 * uses the vendor editor.
 */
#include "Details_Installs.h"

#include "Data.h"
#include "InstallProgress.h"
#include "MainArtwork.h"
#include "RecordLibraries.h"
#include "VX3_Constants.h"
#include "VX_Dlg_EditInstallation.h"
#include "VX_dlg_NewService.h"
#include "VX_dlg_SelectID.h"

#include <QAction>

namespace {
using D = DetailPanel::Editor;

DetailsPane::Layout installsLayout()
{
    DetailsPane::Layout layout;
    layout.name = QStringLiteral("frmInstalls");
    layout.toolBar = QStringLiteral("Installs");
    layout.grid = QStringLiteral("grdInstallations");
    layout.columns = {{QStringLiteral("ProductName"), QStringLiteral("Product Name")},
                      {QStringLiteral("Version"), QStringLiteral("Version")}};
    // There is one share per entry of columns, Product Name first.
    layout.columnShares = {2.0, 1.0};
    layout.panel = QStringLiteral("sbInstallDetails");
    // The product's values are lookups, shown only; the notes are the installation's own.
    layout.fields = {{"Product", "ProductName", D::Display},
                     {"Publisher", "Publisher", D::Display},
                     {"Version", "Version", D::Display},
                     {"Platforms", "Platform", D::Display},
                     {"Notes", "Notes", D::Notes}};
    layout.editorNames = {{QStringLiteral("ProductName"), QStringLiteral("InstallProduct")},
                          {QStringLiteral("Publisher"), QStringLiteral("InstallPublisher")},
                          {QStringLiteral("Version"), QStringLiteral("InstallVersion")},
                          {QStringLiteral("Platform"), QStringLiteral("InstallPlatform")},
                          {QStringLiteral("Notes"), QStringLiteral("InstallNotes")}};
    layout.minVertRange = 156;
    layout.helpContext = 17;
    layout.split = Qt::Horizontal;
    layout.storageSection = QStringLiteral("Details_Installs");
    layout.gridSize = 170;
    return layout;
}

// With nullptr, an empty list asks nothing and shows nothing; deletion goes by the row's ID.
const DetailsPane::DeleteRule DeleteInstallation{
    nullptr,
    "This operation cannot be undone. Are you sure you want to delete this software "
    "installation?",
    &RecordLibraries::DeleteInstallation, "ID"};
} // namespace

TfrmInstalls::TfrmInstalls(TmodMain& data, QWidget* parent)
    : DetailsPane(installsLayout(), data.tblInstallations, nullptr, parent), m_data(data)
{
    using namespace MainArtwork;
    addCommand("dxBarButtonNew", "New software installation", newPicture(2),
               [this] { dxBarButtonNewClick(); });
    addCommand("dxBarButtonService", "Service installation",
               toolPicture(QStringLiteral("preferences-system")),
               [this] { dxBarButtonServiceClick(); });
    addCommand("dxBarButtonUninstall", "Remove software",
               toolPicture(QStringLiteral("edit-delete")), [this] { dxBarButtonUninstallClick(); });
    onDoubleClick([this] { grdInstallationsDblClick(); });
}

void TfrmInstalls::dxBarButtonNewClick()
{
    TSoftwareInstallation installation;
    QList<int> products;
    // Without a machine the picker never opens and ComputerID keeps its default. The run below
    // still happens, with an empty product list.
    if (!m_data.tblComputers->isEmpty()) {
        installation.ComputerID = m_data.tblComputers->value(QStringLiteral("ID")).toInt();
        // The Cancelled flag is not consulted: an empty list installs nothing.
        bool cancelled = false;
        const PickedItems picked = SelectProducts(appWindow(), cancelled);
        // Product IDs keep the picker's order, which is the order they are installed in.
        for (const TInventoryItem* item : *picked)
            products << item->ID;
    }
    // Takes the library call, the template installation and the product IDs; a failure thrown here
    // skips the re-read.
    InstallProgress::run(appWindow(), &RecordLibraries::NewInstallations, installation, products);
    list()->refresh();
}

void TfrmInstalls::dxBarButtonServiceClick()
{
    // The installation row gives both the machine and the product; NoID marks that no part is
    // involved.
    if (!list()->isEmpty())
        NewServiceLog(currentKey("ComputerID"), VX3::NoID, currentKey("ProductID"), appWindow());
    m_data.tblInService->refresh();
}

void TfrmInstalls::dxBarButtonUninstallClick()
{
    deleteCurrent(DeleteInstallation);
}

void TfrmInstalls::grdInstallationsDblClick()
{
    if (!list()->isEmpty())
        ShowEditInstallationDialog(appWindow(), currentKey("ID"));
}
