/*
 * Builds the "Hardware Components" pane over the window's part-template list (`m_sources.parts`),
 * which is always the part templates of the machine template currently selected in
 * `m_sources.machines`. `RowCommands::paneToolBar` lays out the pane's toolbar: a New button with
 * a drop-down menu, then Delete, then a navigator. Below it sits a splitter holding a description
 * grid and a detail panel. Each command runs a handler that either opens a dialog from the record
 * library or goes through `RowCommands`, and then re-reads the datasets it touched. The pane only
 * borrows its datasets, vendor list and callbacks from `m_sources`; it never opens or closes them.
 */
#include "TemplateComponentsPane.h"

#include "DetailPanel.h"
#include "DropDownWatch.h"
#include "FittedGrid.h"
#include "MainArtwork.h"
#include "PageLayout.h"
#include "RecordLibraries.h"
#include "RowCommands.h"
#include "VXCommon.h"
#include "VX_dlg_EditPartTemplate.h"
#include "VX_dlg_NewPartTemplate.h"
#include "data/TableDataset.h"
#include "ui/AccessibleName.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/LookupBox.h"

#include <QAction>
#include <QMenu>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The rule `dxBarBDBNavDeleteClick` hands to `RowCommands::deleteCurrent`: the message for an
// empty list, the OK/Cancel question, and the library delete that gets the current row's key.
const RowCommands::DeleteRule DeletePartTemplate{
    "You must select a component template to delete.",
    "This operation cannot be undone. Are you sure you want to delete this component template?",
    &RecordLibraries::DeletePartTemplate};

using D = DetailPanel::Editor;
} // namespace

TfrmTemplateComponents::TfrmTemplateComponents(TemplatePartsSources sources, QWidget* parent)
    : QWidget(parent), m_sources(std::move(sources))
{
    setObjectName(QStringLiteral("frmDetails_Components"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // Every pane action is parented to the pane and carries an object name, so `command()` can
    // find it with `findChild`. Its handler runs inside `guarded`, and the action is also listed
    // in `m_commands`.
    const auto addCommand = [this](const char* name, const char* caption, QIcon icon,
                                   void (TfrmTemplateComponents::*handler)()) {
        auto* action = new QAction(std::move(icon), QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                guarded([this, handler] { (this->*handler)(); }));
        m_commands << action;
        return action;
    };
    // The toolbar button and the "New Component" menu entry are two separate actions with the same
    // handler, so either one starts a new part template.
    QAction* newButton = addCommand("dxBarButtonNew", "New", MainArtwork::newPicture(1),
                                    &TfrmTemplateComponents::dxBarButtonNewClick);
    auto* newMenu = new QMenu(this);
    newMenu->setObjectName(QStringLiteral("mnuComponentsNew"));
    newMenu->addAction(
        addCommand("dxBarButtonChooseTemplate", "Choose Template...",
                   MainArtwork::toolPicture(QStringLiteral("x-office-document-template")),
                   &TfrmTemplateComponents::dxBarButtonChooseTemplateClick));
    newMenu->addAction(addCommand("dxBarButtonNewComponent", "New Component",
                                  MainArtwork::toolPicture(QStringLiteral("drive-harddisk")),
                                  &TfrmTemplateComponents::dxBarButtonNewClick));
    // Without a spare-part-template picker there is nothing to choose from.
    command(QStringLiteral("dxBarButtonChooseTemplate"))
        ->setEnabled(static_cast<bool>(m_sources.addFromSpare));
    // The menu must be attached before `paneToolBar` places `newButton`, so the tool button it
    // creates carries the drop-down.
    newButton->setMenu(newMenu);
    m_navigator = RowCommands::paneToolBar(
        this, QStringLiteral("Components"), {newButton}, m_sources.parts,
        [this] { dxBarBDBNavDeleteClick(); }, m_deleteFollows);
    // The bar is found by the name just passed to `paneToolBar`. MenuButtonPopup makes a click on
    // the button run New while its arrow opens the menu. If no bar or tool button is found, the
    // button keeps its default popup mode.
    if (auto* bar = findChild<QToolBar*>(QStringLiteral("Components"))) {
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(newButton)))
            button->setPopupMode(QToolButton::MenuButtonPopup);
    }

    auto* grid = new FittedGrid(QStringLiteral("grdComponents"), m_sources.parts,
                                {{QStringLiteral("Description"), QStringLiteral("Description")}});
    // Named as the tab it shows on.
    AccessibleName::set(grid, QStringLiteral("Hardware Components"));
    connect(grid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { grdComponentsDblClick(); }));
    // Each entry gives a caption, a field of the part-template row and an editor kind. Only the
    // Vendor editor uses `m_sources.vendors`, which is the window's vendor model, shared with its
    // other panels.
    auto* details = new DetailPanel(QStringLiteral("pnlComponentDetails"), m_sources.parts,
                                    {{"Description", "Description", D::Text},
                                     {"Make", "Make", D::Text},
                                     {"Model", "Model", D::Text},
                                     {"Warranty Details", "Warranty Details", D::Text},
                                     {"Vendor", "VendorID", D::Vendor},
                                     {"Notes:", "Notes", D::Notes}},
                                    186, m_sources.vendors);
    HelpService::setContext(details, 19);
    // Every lookup box in the panel re-reads the window's vendor query when it drops down, through
    // the callback the window handed in.
    for (auto* box : details->findChildren<LookupBox*>())
        DropDownWatch::install(box, [this] { m_sources.reopenVendors(); });
    QSplitter* split = PageLayout::splitter(Qt::Horizontal, {grid, details});
    // On resize only the detail panel grows. The grid starts at 160 pixels wide and the panel at
    // 400, until FormStorage restores a saved grid width.
    split->setStretchFactor(1, 1);
    split->setSizes({160, 400});
    layout->addWidget(split, 1);
    new FormStorage(this, FormStorage::MossgroveKey + QStringLiteral("/Details_Components"),
                    {QStringLiteral("grdComponents.Width")}, false);
}

QAction* TfrmTemplateComponents::command(const QString& name) const
{
    return findChild<QAction*>(name);
}

void TfrmTemplateComponents::dxBarButtonNewClick()
{
    // New parts need a machine template to belong to, whose key becomes the new row's ComputerID.
    if (!m_sources.machines->isEmpty()) {
        TPartTemplate partTemplate; // vendor 0: no vendor shows
        partTemplate.ComputerID = m_sources.machines->value(QStringLiteral("ID")).toInt();
        ShowNewPartTemplateDialog(m_sources.window, partTemplate);
    } else {
        ShowMsg(QStringLiteral("You must select a computer template to attach the part template "
                               "to. If you want to make a spare part template, click on the "
                               "'Make New Spare' button."),
                false);
    }
    // Both lists are re-read on either branch, so after the message the lists are still refreshed.
    m_sources.parts->refresh();
    m_sources.reopenVendors();
}

void TfrmTemplateComponents::dxBarButtonChooseTemplateClick()
{
    // Runs only with a current machine template and a picker. For example, with machine template 7
    // selected, the copy goes to template 7.
    if (!m_sources.machines->isEmpty() && m_sources.addFromSpare)
        m_sources.addFromSpare(m_sources.machines->value(QStringLiteral("ID")).toInt());
    // The machine templates are re-read even when nothing was added. The part templates follow
    // through their master link on the machine ID.
    m_sources.machines->refresh();
}

void TfrmTemplateComponents::dxBarBDBNavDeleteClick()
{
    // `deleteCurrent` handles the empty list, the question, the key taken before asking, and the
    // re-read of the parts.
    RowCommands::deleteCurrent(*m_sources.parts, DeletePartTemplate);
}

void TfrmTemplateComponents::grdComponentsDblClick()
{
    // Posts any in-place edit of the current part, then opens Edit Part Template with its key. The
    // list is not re-read here.
    RowCommands::editCurrent(*m_sources.parts, m_sources.window, &ShowEditPartTemplateDialog);
}
