/*
 * Builds the "Installed Software" pane over the window's default-software list (`m_installs`),
 * which holds the installation templates of the machine template selected in `m_machines`. The
 * toolbar comes from `RowCommands::paneToolBar`: a single New action, Delete, and a navigator on
 * `m_installs`. Below it, a splitter shows a product and version grid beside a detail panel. New
 * collects product IDs from the product picker and adds one installation per product through
 * `InstallProgress`, then re-reads the list. Delete goes through `RowCommands::deleteCurrent`.
 */
#include "TemplateInstallsPane.h"

#include "DetailPanel.h"
#include "FittedGrid.h"
#include "InstallProgress.h"
#include "MainArtwork.h"
#include "PageLayout.h"
#include "RecordLibraries.h"
#include "RowCommands.h"
#include "VX_dlg_SelectID.h"
#include "data/TableDataset.h"
#include "ui/AccessibleName.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"

#include <QAction>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
// The rule `dxBarBDBNavDeleteClick` passes to `RowCommands::deleteCurrent`; its remove entry is
// the library's installation-template delete.
const RowCommands::DeleteRule DeleteInstallationTemplate{
    "You must select a software instllation template to delete.",
    "This operation cannot be undone. Are you sure you want to delete this software "
    "installation template?",
    &RecordLibraries::DeleteInstallationTemplate};

// The two-list product picker. Its Cancelled flag is not consulted: an empty list adds nothing.
QList<int> pickProducts(QWidget* appWindow)
{
    // Set by `SelectProducts` but never read. Cancel reaches the caller only as an empty list, and
    // that adds nothing.
    bool cancelled = false;
    const PickedItems picked = SelectProducts(appWindow, cancelled);
    QList<int> ids;
    // An empty result yields no IDs. Otherwise the IDs keep the picker's order; for example,
    // picking items 4 and 9 gives {4, 9}.
    if (picked) {
        for (const TInventoryItem* item : *picked)
            ids << item->ID;
    }
    return ids;
}

using D = DetailPanel::Editor;
} // namespace

TfrmTemplateInstalls::TfrmTemplateInstalls(QWidget* window, TableDataset* machines,
                                           TableDataset* installs, QWidget* parent)
    : QWidget(parent), m_window(window), m_machines(machines), m_installs(installs)
{
    setObjectName(QStringLiteral("frmDetails_Installs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // This action is found by its object name through `command()`, like the toolbar's Delete.
    auto* newButton =
        new QAction(MainArtwork::newPicture(2), QStringLiteral("New software installation"), this);
    newButton->setObjectName(QStringLiteral("dxBarButtonNew"));
    connect(newButton, &QAction::triggered, this, guarded([this] { dxBarButtonNewClick(); }));
    // `paneToolBar` keeps Delete enabled only while `m_installs` has rows and can be modified,
    // using `m_deleteFollows` for its connections.
    m_navigator = RowCommands::paneToolBar(
        this, QStringLiteral("Installs"), {newButton}, m_installs,
        [this] { dxBarBDBNavDeleteClick(); }, m_deleteFollows);

    auto* grid = new FittedGrid(QStringLiteral("grdSoftware"), m_installs,
                                {{QStringLiteral("ProductName"), QStringLiteral("Product")},
                                 {QStringLiteral("Version"), QStringLiteral("Version")}});
    // Named as the tab it shows on.
    AccessibleName::set(grid, QStringLiteral("Installed Software"));
    // Of the grid's width, Product takes two thirds and Version one third.
    grid->setColumnShares({2.0, 1.0});
    // The product's own fields are lookups, shown read-only; only the notes are edited here.
    auto* details = new DetailPanel(QStringLiteral("pnlInstallDetails"), m_installs,
                                    {{"Product", "ProductName", D::Text},
                                     {"Publisher", "Publisher", D::Text},
                                     {"Version", "Version", D::Text},
                                     {"Platforms", "Platform", D::Text},
                                     {"Notes", "Notes", D::Notes}},
                                    165, nullptr);
    HelpService::setContext(details, 19);
    QSplitter* split = PageLayout::splitter(Qt::Horizontal, {grid, details});
    split->setStretchFactor(1, 1);
    split->setSizes({200, 360});
    layout->addWidget(split, 1);
    new FormStorage(this, FormStorage::MossgroveKey + QStringLiteral("/Details_Installs"),
                    {QStringLiteral("grdSoftware.Width")}, false);
}

QAction* TfrmTemplateInstalls::command(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TfrmTemplateInstalls::dxBarButtonNewClick()
{
    // Without a current machine template the command returns at once, with no picker and no
    // re-read.
    if (m_machines->isEmpty())
        return;
    TSoftwareInstallation installation;
    // Every installation made from this one template gets the current machine's key.
    // `InstallProgress` pairs it with each picked product.
    installation.ComputerID = m_machines->value(QStringLiteral("ID")).toInt();
    const QList<int> products = pickProducts(m_window);
    // If the library fails and `run` throws, the re-read below is skipped.
    InstallProgress::run(m_window, &RecordLibraries::NewInstallationTemplates, installation,
                         products);
    m_installs->refresh();
}

void TfrmTemplateInstalls::dxBarBDBNavDeleteClick()
{
    // The installation key is taken before the question, so a refresh while it is open cannot
    // change which row OK deletes.
    RowCommands::deleteCurrent(*m_installs, DeleteInstallationTemplate);
}
