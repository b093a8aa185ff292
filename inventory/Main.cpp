/*
 * Builds the main window: a side bar of pages, each page a list with its details, and the menus,
 * toolbar and navigator, which share one action per command. The PageRules table drives everything
 * that depends on the page: which commands show, which lists are re-read, the navigator's source,
 * and the New, Edit and Print targets. A page change goes through pgMainChange to rereadPage and
 * setPageCommands, while Find's hits go through showFoundHit to showFoundPage, which switches page
 * and detail tab without re-reading. Command handlers and clicks run under the error guard, and
 * record commands post the page's pending edit first.
 */
#include "Main.h"

#include "InventoryObjects.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewVendor.h"

#include "Data.h"
#include "DetailPanel.h"
#include "Details_Components.h"
#include "Details_Installs.h"
#include "Details_Media.h"
#include "FittedGrid.h"
#include "MainArtwork.h"
#include "PageLayout.h"
#include "VX3_Constants.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "VX_Rep_PartDetailsReport.h"
#include "VX_Rep_ProductDetailsReport.h"
#include "VX_Rep_VendorDetailsReport.h"
#include "VX_dlg_About.h"
#include "WindowCommands.h"
#include "core/AppError.h"
#include "data/DatasetNavigator.h"
#include "db/DatabaseConnection.h"
#include "ui/AccessibleName.h"
#include "ui/DatabaseLabel.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/ScreenPlacement.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The maker's web page: caption and hint of the Help menu's web button, and what it opens.
const QString MakerWebAddress = QStringLiteral("www.vantrel.example");

// Every command of the window: one action each, shared by the menus, the toolbar and the
// "New" drop-down. Those whose handler comes with the record, tool and help commands are
// present and do nothing until their handler is connected.
// A command's handler runs inside the error guard; a command without one is present and does
// nothing until its row names it.
struct CommandDef
{
    // The action's name; command() is called with this same text to reach the action later.
    const char* name;
    const char* caption;
    const char* picture; // toolbar and menu picture (resources/icons/tool-*.png); "" for none
    void (TfrmMain::*handler)() = nullptr;
    // A record command: the page's pending edit is posted first, and a post that fails ends
    // the command (a delete would post into a row that is gone, a dialog's write would be
    // overwritten by the panel's).
    bool postsFirst = false;
};
// createCommands adds the actions in this order, but the menus and toolbar place them by name, not
// by position. Only the record commands set postsFirst; Export, Exit and the tool and help
// commands run with any pending edit still open.
constexpr CommandDef Commands[] = {
    {"dxBarButtonNew", "New", "", &TfrmMain::dxBarButtonNewClick, true},
    {"dxBarButtonChooseTemplate", "Choose Template...", "x-office-document-template",
     &TfrmMain::dxBarButtonChooseTemplateClick, true},
    {"btnNewComputer", "New Machine", "computer", &TfrmMain::btnNewComputerClick, true},
    {"btnNewPart", "New Part", "drive-harddisk", &TfrmMain::btnNewPartClick, true},
    {"btnNewProduct", "New Software", "media-optical", &TfrmMain::btnNewProductClick, true},
    {"btnNewVendor", "New Vendor", "x-office-address-book", &TfrmMain::btnNewVendorClick, true},
    {"dxBarButtonPrint", "Print", "document-print", &TfrmMain::dxBarButtonPrintClick, true},
    {"dxBarButtonPreview", "Preview", "document-print-preview", &TfrmMain::dxBarButtonPreviewClick,
     true},
    {"dxBarButtonFind", "Find", "edit-find", &TfrmMain::dxBarButtonFindClick, true},
    {"dxBarButtonService", "Service", "preferences-system", &TfrmMain::dxBarButtonServiceClick,
     true},
    {"btnMovePart", "Install", "insert-object", &TfrmMain::btnMovePartClick, true},
    {"btnServiceComplete", "Servicing Complete", "emblem-default",
     &TfrmMain::btnServiceCompleteClick, true},
    {"dxBarButtonDelete", "Delete", "edit-delete", &TfrmMain::dxBarButtonDeleteClick, true},
    {"ExportToExcel1", "&Export", "x-office-spreadsheet", &TfrmMain::ExportToExcel},
    {"Exit1", "E&xit", "application-exit", &TfrmMain::ExitCorvantis},
    {"SetdefaultPCs1", "&Mossgrove", "x-office-document-template",
     &TfrmMain::btnConfigureTemplatesClick},
    {"Brackenfold1", "&Dunmarrow", "x-office-document", &TfrmMain::Brackenfold1Click},
    {"RepairDatabases1", "Repair Databases", "system-run", &TfrmMain::RepairDatabases1Click},
    {"Contents1", "&Contents", "help-contents", &TfrmMain::Contents1Click},
    {"dxBarButtonVantrel", "", "web-browser", &TfrmMain::dxBarButtonVantrelClick},
    {"About1", "&About", "help-about", &TfrmMain::ShowAbout},
    {"dxBarBDBNavRefresh", "Refresh View", "", &TfrmMain::dxBarBDBNavRefreshClick, true},
};

// The navigator bar's buttons, in toolbar order.
constexpr DatasetNavigator::Command NavigatorButtons[] = {
    DatasetNavigator::Command::First, DatasetNavigator::Command::Prior,
    DatasetNavigator::Command::Next,  DatasetNavigator::Command::Last,
    DatasetNavigator::Command::Post,  DatasetNavigator::Command::Cancel,
};

// What the page change does to the commands, by page.
enum class Bar
{
    // Keep leaves the action as the previous page left it; only the servicing page uses it, for
    // Choose Template.
    Show,
    Hide,
    Keep
};
// A list the page change re-reads: refreshed (a table, which keeps its row) or closed and
// opened again (a query, whose rows other programs may have changed).
struct Reread
{
    // Picks the dataset out of the data module; a null pointer ends the page's list of re-reads in
    // rereadPage.
    Dataset* (*dataset)(TmodMain&) = nullptr;
    // True means close and open again, false means refresh().
    bool reopen = false;
};
using SourceOf = DataSource* (*)(TmodMain&);

// Everything a page knows, one row per page: the page change, the New command, Print and
// Preview, and Edit all read it.
struct PageRule
{
    const char* name;    // the page's objectName
    const char* caption; // side-bar item
    // The help topic set on the page and, while the page shows, on the side bar.
    int helpContext;
    // The index passed to MainArtwork::newPicture for the toolbar New; setPageCommands redraws
    // only when it differs from the last one drawn.
    int newPicture;
    Bar chooseTemplate;
    Bar service;
    Bar install;
    Bar servicingComplete;
    Bar newPrintPreview; // the toolbar "New", "Print" and "Preview"
    // True: the lists are re-read after the commands and navigator are set; false: before. Only
    // the machines page sets it.
    bool rereadAfterBars;
    SourceOf source;                // the list's data source, the navigator's while the page shows
    // Slots left out of a row stay null, which stops rereadPage at that slot.
    Reread rereads[3];              // in order
    const char* keyField;           // the key of the list's rows
    void (TfrmMain::*newRecord)();  // the toolbar "New" here; null: nothing yet
    void (TfrmMain::*editRecord)(); // a double-click on the list; null: none
    void (*print)(int id, quint8 mode); // the detail sheet; null: none
};
// Indexed by page number, in the order createPages adds the pages. Each row's source decides which
// grid on that page counts as its list, the one named for screen readers and whose double-click
// edits.
constexpr PageRule PageRules[TfrmMain::PageCount] = {
    {"tabComputers",
     "Machines",
     17,
     0,
     Bar::Show,
     Bar::Show,
     Bar::Hide,
     Bar::Hide,
     Bar::Show,
     true,
     [](TmodMain& d) { return d.srcComputers; },
     {{[](TmodMain& d) -> Dataset* { return d.tblComputers; }}},
     "ID",
     &TfrmMain::btnNewComputerClick,
     &TfrmMain::EditComputer,
     &PrintComputerDetails},
    {"tabParts",
     "Spare Parts",
     12,
     1,
     Bar::Show,
     Bar::Show,
     Bar::Show,
     Bar::Hide,
     Bar::Show,
     false,
     [](TmodMain& d) { return d.srcParts; },
     {{[](TmodMain& d) -> Dataset* { return d.qryParts; }, true}},
     "ID",
     &TfrmMain::btnNewPartClick,
     &TfrmMain::EditPart,
     &PrintPartDetails},
    {"tabSoftwareRepository",
     "Software",
     11,
     2,
     Bar::Hide,
     Bar::Show,
     Bar::Hide,
     Bar::Hide,
     Bar::Show,
     false,
     [](TmodMain& d) { return d.srcProducts; },
     {{[](TmodMain& d) -> Dataset* { return d.tblProducts; }}},
     "ProductID",
     &TfrmMain::btnNewProductClick,
     &TfrmMain::EditProduct,
     &PrintProductDetails},
    {"tabVendors",
     "Vendors",
     13,
     4,
     Bar::Hide,
     Bar::Hide,
     Bar::Hide,
     Bar::Hide,
     Bar::Show,
     false,
     [](TmodMain& d) { return d.srcVendors; },
     {{[](TmodMain& d) -> Dataset* { return d.tblVendors; }}},
     "ID",
     &TfrmMain::btnNewVendorClick,
     &TfrmMain::EditVendor,
     &PrintVendorDetails},
    {"tabServicing",
     "Servicing",
     14,
     5,
     Bar::Keep,
     Bar::Hide,
     Bar::Hide,
     Bar::Show,
     Bar::Hide,
     false,
     [](TmodMain& d) { return d.srcService; },
     {{[](TmodMain& d) -> Dataset* { return d.tblInService; }},
      {[](TmodMain& d) -> Dataset* { return d.qryServiceCheck; }, true},
      {[](TmodMain& d) -> Dataset* { return d.qryServiceDue; }, true}},
     "ID",
     nullptr,
     &TfrmMain::EditService,
     nullptr},
};
// The Service command, by page: a job for the page's current row; null where it is hidden.
constexpr void (TfrmMain::*ServiceCommands[TfrmMain::PageCount])() = {
    &TfrmMain::ServiceComputer, &TfrmMain::ServiceSparePart, &TfrmMain::ServiceSoftwareProduct,
    nullptr, nullptr};
// The help topic of the page stack itself; each page then sets its own.
constexpr int PageControlHelpContext = 20;
// Marks the servicing details' texts whose double-click edits the job.
constexpr const char* EditsServiceProperty = "editsService";

// The grid width names handed to FormStorage; each one matches the objectName of a grid made by
// the page builders below.
const QStringList StoredGridWidths = {
    QStringLiteral("grdComputer.Width"),   QStringLiteral("grdDueforService.Width"),
    QStringLiteral("grdLog.Width"),        QStringLiteral("grdPart.Width"),
    QStringLiteral("grdProduct.Width"),    QStringLiteral("grdVendor.Width"),
    QStringLiteral("grdToBeChecked.Width")};

void apply(QAction* action, Bar bar)
{
    if (bar != Bar::Keep)
        action->setVisible(bar == Bar::Show);
}

// Wraps a list in a captioned box with 4-pixel margins; the layout makes the box the content's
// parent.
QGroupBox* group(const QString& name, const QString& caption, QWidget* content)
{
    // Lists read no name from the box around them.
    AccessibleName::set(content, caption);
    auto* box = new QGroupBox(caption);
    box->setObjectName(name);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(content);
    return box;
}

using D = DetailPanel::Editor;
} // namespace

TfrmMain::TfrmMain(TmodMain* data, QWidget* parent) : QMainWindow(parent), m_data(data)
{
    // Every page builder dereferences m_data, so a null module is refused before anything is
    // built.
    if (!data)
        throw AppError(QStringLiteral("The main window needs the data module."));
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(VX3::ApplicationTitle);
    // Room for the window manager's frame on a 640 by 480 screen.
    setMinimumSize(ScreenPlacement::SmallestWindow);
    resize(ScreenPlacement::SmallestScreen);
    ScreenPlacement::centre(*this);

    // The order matters: commands first, since the menus and toolbar look actions up and the
    // toolbar needs the navigator; menus before the toolbar, which reuses m_mnuNew; pages before
    // the side bar, which reads the current page and connects to m_pgMain.
    createCommands();
    createMenus();
    createToolBar();
    createPages();
    createStatusBar();

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(createSideBar());
    layout->addWidget(m_pgMain, 1);
    setCentralWidget(central);

    new FormStorage(this, QStringLiteral("Main"), StoredGridWidths);
    HelpService::installF1(this);

    // The window owns no dataset: every view is bound to the data module's, open already.
    pgMainChange();
}

TfrmMain::~TfrmMain() = default;

// Returns -1 while the stack has no pages; callers check the range before indexing PageRules.
int TfrmMain::currentPage() const
{
    return m_pgMain->currentIndex();
}

void TfrmMain::createCommands()
{
    for (const CommandDef& c : Commands)
        WindowCommands::add(this, m_commands, c.name, c.caption, c.picture);
    // The caption and tip overrides must follow WindowCommands::add, which creates the actions
    // they change.
    command(QStringLiteral("SetdefaultPCs1"))->setToolTip(QStringLiteral("Mossgrove"));
    command(QStringLiteral("Brackenfold1"))->setToolTip(QStringLiteral("Dunmarrow"));
    QAction* web = command(QStringLiteral("dxBarButtonVantrel"));
    web->setText(MakerWebAddress);
    web->setToolTip(MakerWebAddress);
    // Starts on picture 0, the machines page's, which is the first page shown.
    command(QStringLiteral("dxBarButtonNew"))->setIcon(MainArtwork::newPicture(0));

    m_navigator = new DatasetNavigator(this);
    for (const DatasetNavigator::Command n : NavigatorButtons)
        WindowCommands::addNavigator(m_navigator, n, m_commands);
    // Refresh View follows the navigator's own Refresh, which knows when its dataset is open.
    QAction* refresh = command(QStringLiteral("dxBarBDBNavRefresh"));
    refresh->setIcon(MainArtwork::navigatorPicture(QStringLiteral("refresh")));
    QAction* navRefresh = m_navigator->action(DatasetNavigator::Command::Refresh);
    connect(navRefresh, &QAction::changed, refresh,
            [refresh, navRefresh] { refresh->setEnabled(navRefresh->isEnabled()); });

    // Each handler is wrapped by guarded, so an exception from postPendingEdit or from the handler
    // goes to the error guard; when postPendingEdit throws, the handler is never reached.
    for (const CommandDef& c : Commands) {
        if (c.handler)
            connect(command(QString::fromLatin1(c.name)), &QAction::triggered, this,
                    guarded([this, handler = c.handler, postsFirst = c.postsFirst] {
                        if (postsFirst)
                            postPendingEdit();
                        (this->*handler)();
                    }));
    }
}

// Builds the menu bar from the shared actions, so hiding an action on a page change hides its menu
// item as well.
void TfrmMain::createMenus()
{
    const auto act = [this](const char* name) { return command(QString::fromLatin1(name)); };

    QMenu* inventory = menuBar()->addMenu(QStringLiteral("&Inventory"));
    inventory->setObjectName(QStringLiteral("mnuInventory"));
    QMenu* newMenu = inventory->addMenu(QStringLiteral("New"));
    newMenu->setObjectName(QStringLiteral("mnuInventoryNew"));
    m_mnuNew = new QMenu(this);
    m_mnuNew->setObjectName(QStringLiteral("mnuNew"));
    // Choose Template and the four New commands go both into the Inventory menu's New submenu and
    // into m_mnuNew, the toolbar's drop-down.
    for (QMenu* menu : {newMenu, m_mnuNew}) {
        menu->addAction(act("dxBarButtonChooseTemplate"));
        menu->addSeparator();
        menu->addActions(
            {act("btnNewComputer"), act("btnNewPart"), act("btnNewProduct"), act("btnNewVendor")});
    }
    inventory->addSeparator();
    inventory->addActions({act("dxBarButtonPrint"), act("dxBarButtonPreview")});
    inventory->addSeparator();
    inventory->addActions({act("dxBarButtonFind"), act("dxBarButtonService")});
    inventory->addSeparator();
    inventory->addAction(act("btnMovePart"));
    inventory->addSeparator();
    inventory->addAction(act("btnServiceComplete"));
    inventory->addSeparator();
    inventory->addAction(act("dxBarButtonDelete"));
    inventory->addSeparator();
    inventory->addAction(act("ExportToExcel1"));
    inventory->addSeparator();
    inventory->addAction(act("Exit1"));

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    tools->addActions({act("SetdefaultPCs1"), act("Brackenfold1")});
    tools->addSeparator();
    tools->addAction(act("RepairDatabases1"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addActions({act("Contents1"), act("dxBarButtonVantrel")});
    help->addSeparator();
    help->addAction(act("About1"));
}

void TfrmMain::createToolBar()
{
    const auto act = [this](const char* name) { return command(QString::fromLatin1(name)); };
    // "New" runs the page's New command; its arrow opens the drop-down.
    m_toolBar = WindowCommands::addStandardToolBar(this, act("dxBarButtonNew"), m_mnuNew);
    m_toolBar->addSeparator();
    m_toolBar->addActions({act("dxBarButtonPrint"), act("dxBarButtonPreview")});
    m_toolBar->addSeparator();
    m_toolBar->addActions({act("dxBarButtonFind"), act("dxBarButtonService")});
    m_toolBar->addSeparator();
    m_toolBar->addAction(act("btnMovePart"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(act("btnServiceComplete"));
    m_toolBar->addSeparator();
    m_toolBar->addAction(act("dxBarButtonDelete"));
    m_toolBar->addSeparator();
    for (const DatasetNavigator::Command n : NavigatorButtons)
        m_toolBar->addAction(m_navigator->action(n));
    m_toolBar->addSeparator();
    m_toolBar->addAction(act("dxBarBDBNavRefresh"));
    // Every button reruns tidyToolBar when its visibility changes, so the separators follow each
    // page's commands; separators are left out, since tidyToolBar itself changes them.
    for (QAction* action : m_toolBar->actions()) {
        if (!action->isSeparator())
            connect(action, &QAction::visibleChanged, this, &TfrmMain::tidyToolBar);
    }
}

// Hiding a group of buttons would leave two separators side by side; show only the
// separators that stand between visible buttons.
void TfrmMain::tidyToolBar()
{
    // pending is the first separator after a visible button; it shows only once another visible
    // button follows. With Print, a separator, hidden Find and Service, a separator and then
    // Install, only the first separator shows, between Print and Install.
    QAction* pending = nullptr;
    bool buttonBefore = false;
    for (QAction* action : m_toolBar->actions()) {
        if (action->isSeparator()) {
            // Every separator starts hidden, so leading and trailing ones stay hidden.
            action->setVisible(false);
            if (buttonBefore && !pending)
                pending = action;
            continue;
        }
        if (!action->isVisible())
            continue;
        if (pending)
            pending->setVisible(true);
        pending = nullptr;
        buttonBefore = true;
    }
}

QWidget* TfrmMain::createSideBar()
{
    auto* sideBar = new QToolBox;
    sideBar->setObjectName(QStringLiteral("dxSideBar1"));
    m_sideBarItems = new QListWidget;
    m_sideBarItems->setObjectName(QStringLiteral("dxSideBar1Inventory"));
    m_sideBarItems->setViewMode(QListView::IconMode);
    m_sideBarItems->setFlow(QListView::TopToBottom);
    m_sideBarItems->setWrapping(false);
    m_sideBarItems->setMovement(QListView::Static);
    m_sideBarItems->setResizeMode(QListView::Adjust);
    m_sideBarItems->setIconSize(QSize(32, 32));
    // Five items in the side bar's height at the window's least size.
    m_sideBarItems->setGridSize(QSize(92, 64));
    m_sideBarItems->setSpacing(0);
    m_sideBarItems->setWordWrap(true);
    m_sideBarItems->setTextElideMode(Qt::ElideNone);
    m_sideBarItems->setFrameShape(QFrame::NoFrame);
    m_sideBarItems->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Each item's UserRole holds its page index, which the click handlers pass to
    // dxSideBar1ItemClick.
    for (int page = 0; page < PageCount; ++page) {
        auto* item = new QListWidgetItem(MainArtwork::sideBarPicture(page),
                                         QString::fromUtf8(PageRules[page].caption));
        item->setData(Qt::UserRole, page); // the item's Tag
        item->setToolTip(item->text());
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_sideBarItems->addItem(item);
    }
    // This is set before the handlers are connected, so it causes no page change; the
    // constructor's pgMainChange sets up page 0.
    m_sideBarItems->setCurrentRow(0);
    // A mouse click and keyboard activation both switch page; the guard reports an error instead
    // of letting it escape the slot.
    const auto clicked = [this](QListWidgetItem* item) {
        ErrorGuard::run([&] { dxSideBar1ItemClick(item->data(Qt::UserRole).toInt()); });
    };
    connect(m_sideBarItems, &QListWidget::itemClicked, this, clicked);
    connect(m_sideBarItems, &QListWidget::itemActivated, this, clicked);
    // Arrow keys move the highlight: the page follows it, so the two never disagree.
    connect(m_sideBarItems, &QListWidget::currentRowChanged, this, [this](int row) {
        // row equals currentPage when a click has already switched, and is -1 when the list is
        // cleared; both cases are ignored.
        if (row < 0 || row == currentPage())
            return;
        ErrorGuard::run([&] { dxSideBar1ItemClick(row); });
        // Puts the highlight on the page that actually shows, with signals blocked, so a failed
        // switch leaves no mismatch.
        showSideBarItem(currentPage());
    });
    const QString group = QStringLiteral("Inventory");
    sideBar->addItem(m_sideBarItems, group);
    // The group's caption is a button of the tool box, not a label of the list (nor of the
    // scroll box the tool box puts it in).
    AccessibleName::set(m_sideBarItems, group);
    // The tool box puts the list in a scroll area's viewport, two parents up; if that cast yields
    // null, only the list gets the name.
    if (auto* scroll =
            qobject_cast<QScrollArea*>(sideBar->widget(0)->parentWidget()->parentWidget()))
        AccessibleName::set(scroll, group);
    sideBar->setFixedWidth(104);
    // F1 on the side bar opens the topic of the page showing, as it does on that page.
    const auto followPage = [sideBar](int page) {
        // Range-checked because currentChanged sends -1 when the stack has no current page.
        if (page >= 0 && page < PageCount)
            HelpService::setContext(sideBar, PageRules[page].helpContext);
    };
    // Set once now, because currentChanged reports only later changes.
    followPage(currentPage());
    connect(m_pgMain, &QStackedWidget::currentChanged, sideBar, followPage);
    return sideBar;
}

void TfrmMain::showSideBarItem(int page)
{
    // With signals blocked, currentRowChanged does not fire, so a page change made elsewhere is
    // not sent back through dxSideBar1ItemClick.
    const QSignalBlocker block(m_sideBarItems);
    m_sideBarItems->setCurrentRow(page);
}

void TfrmMain::createPages()
{
    m_pgMain = new QStackedWidget;
    m_pgMain->setObjectName(QStringLiteral("pgMain"));
    HelpService::setContext(m_pgMain, PageControlHelpContext);
    // The builders run in page order; the parts page looks up the vendor list model that the
    // machines page created.
    const QList<QWidget*> pages = {createMachinesPage(), createPartsPage(), createSoftwarePage(),
                                   createVendorsPage(), createServicingPage()};
    for (int page = 0; page < PageCount; ++page) {
        pages[page]->setObjectName(QString::fromLatin1(PageRules[page].name));
        pages[page]->setWindowTitle(QString::fromUtf8(PageRules[page].caption));
        HelpService::setContext(pages[page], PageRules[page].helpContext);
        m_pgMain->addWidget(pages[page]);
        // The page's list is the grid over the page's data source (the servicing page shows
        // other grids too); screen readers call it by the page's caption.
        for (FittedGrid* grid : pages[page]->findChildren<FittedGrid*>()) {
            // Only grids over the page rule's source count as the page's list: on the servicing
            // page that is grdLog, and the due and check grids are skipped.
            if (grid->datasetModel()->dataset() != PageRules[page].source(*m_data)->dataset())
                continue;
            AccessibleName::set(grid, pages[page]->windowTitle());
            if (const auto edit = PageRules[page].editRecord)
                connect(grid, &QAbstractItemView::doubleClicked, this,
                        guarded([this, edit] { (this->*edit)(); }));
        }
    }
    // Another window (the find window) may bring a page to the front; the side bar follows.
    connect(m_pgMain, &QStackedWidget::currentChanged, this, &TfrmMain::showSideBarItem);
}

QWidget* TfrmMain::createMachinesPage()
{
    TmodMain& d = *m_data;
    auto* grid = new FittedGrid(QStringLiteral("grdComputer"), d.srcComputers->dataset(),
                                {{QStringLiteral("Name"), QStringLiteral("Machine")}});

    // Parented to the window and found by objectName from createPartsPage, so both pages' Vendor
    // editors share this one model.
    auto* vendorList =
        new DatasetModel(d.srcVendorList->dataset(),
                         {{QStringLiteral("ID"), QStringLiteral("ID")},
                          {QStringLiteral("Organisation"), QStringLiteral("Organisation")}},
                         this);
    vendorList->setObjectName(QStringLiteral("vendorListModel"));

    m_pgComputerDetails = new QTabWidget;
    m_pgComputerDetails->setObjectName(QStringLiteral("pgComputerDetails"));
    m_pgComputerDetails->setDocumentMode(true);
    AccessibleName::set(m_pgComputerDetails, QStringLiteral("Machine details"));
    auto* details = new DetailPanel(QStringLiteral("tabComputerDetails"), d.srcComputers->dataset(),
                                    {{"Name", "Name", D::Text},
                                     {"Description", "Description", D::Text},
                                     {"Serial Number", "Serial Number", D::Text},
                                     {"Office/Location", "Location", D::Text},
                                     {"Desk/User", "Desk/User", D::Text},
                                     {"Vendor", "VendorID", D::Vendor},
                                     {"Make", "Make", D::Text},
                                     {"Model", "Model", D::Text},
                                     {"Date Purchased", "Purchase Date", D::Date},
                                     {"Warranty Details", "Warranty Details", D::Text},
                                     {"Next Service", "Next Service", D::Date},
                                     {"Status", "Status", D::Status},
                                     {"Notes:", "Notes", D::Notes}},
                                    338, vendorList);
    HelpService::setContext(details, 17);
    m_pgComputerDetails->addTab(details, QStringLiteral("Details"));
    PageLayout::paneTab(m_pgComputerDetails, "tabComponents",
                        QStringLiteral("Hardware Components"));
    PageLayout::paneTab(m_pgComputerDetails, "tabSoftwareDetails",
                        QStringLiteral("Installed Software"));
    // A tab change creates the hosted pane on its first visit through pgComputerDetailsChange.
    connect(m_pgComputerDetails, &QTabWidget::currentChanged, this,
            guarded([this](int index) { pgComputerDetailsChange(index); }));
    return PageLayout::listAndDetails(grid, m_pgComputerDetails, 150, 640,
                                      QStringLiteral("tabComputersSplitter"));
}

QWidget* TfrmMain::createPartsPage()
{
    TmodMain& d = *m_data;
    auto* grid = new FittedGrid(QStringLiteral("grdPart"), d.srcParts->dataset(),
                                {{QStringLiteral("Description"), QStringLiteral("Part")}});
    // This is null if createMachinesPage has not run, which createPages rules out by calling it
    // first.
    auto* vendorList = findChild<DatasetModel*>(QStringLiteral("vendorListModel"));
    auto* details = new DetailPanel(QStringLiteral("tabPartDetails"), d.srcParts->dataset(),
                                    {{"Description", "Description", D::Text},
                                     {"Make", "Make", D::Text},
                                     {"Model", "Model", D::Text},
                                     {"Serial Number", "Serial Number", D::Text},
                                     {"Purchase Date", "Purchase Date", D::Date},
                                     {"Warranty Details", "Warranty Details", D::Text},
                                     {"Vendor", "VendorID", D::Vendor},
                                     {"Notes:", "Notes", D::Notes}},
                                    245, vendorList);
    HelpService::setContext(details, 12);
    return PageLayout::listAndDetails(grid, details, 170, 640, QStringLiteral("tabPartsSplitter"));
}

QWidget* TfrmMain::createSoftwarePage()
{
    TmodMain& d = *m_data;
    auto* grid = new FittedGrid(QStringLiteral("grdProduct"), d.srcProducts->dataset(),
                                {{QStringLiteral("ProductName"), QStringLiteral("Product")},
                                 {QStringLiteral("Version"), QStringLiteral("Version")},
                                 {QStringLiteral("Platform"), QStringLiteral("Platform")}});
    // The three columns' shares, in order: product 2.2, version 1.0, platform 1.4.
    grid->setColumnShares({2.2, 1.0, 1.4});
    m_pgSoftwareDetails = new QTabWidget;
    m_pgSoftwareDetails->setObjectName(QStringLiteral("pgSoftwareDetails"));
    m_pgSoftwareDetails->setDocumentMode(true);
    AccessibleName::set(m_pgSoftwareDetails, QStringLiteral("Software details"));
    // No vendor model is passed, as this panel has no Vendor editor.
    auto* details = new DetailPanel(QStringLiteral("tabProductDetails"), d.srcProducts->dataset(),
                                    {{"Product", "ProductName", D::Text},
                                     {"Publisher", "Publisher", D::Text},
                                     {"Version", "Version", D::Text},
                                     {"Platforms", "Platform", D::Text},
                                     {"Notes", "Notes", D::Notes}},
                                    165, nullptr);
    HelpService::setContext(details, 11);
    m_pgSoftwareDetails->addTab(details, QStringLiteral("Product Details"));
    PageLayout::paneTab(m_pgSoftwareDetails, "tabMediaDetails", QStringLiteral("Media"));
    connect(m_pgSoftwareDetails, &QTabWidget::currentChanged, this,
            guarded([this](int index) { pgSoftwareDetailsChange(index); }));
    return PageLayout::listAndDetails(grid, m_pgSoftwareDetails, 250, 640,
                                      QStringLiteral("tabSoftwareRepositorySplitter"));
}

QWidget* TfrmMain::createVendorsPage()
{
    TmodMain& d = *m_data;
    auto* grid = new FittedGrid(QStringLiteral("grdVendor"), d.srcVendors->dataset(),
                                {{QStringLiteral("Organisation"), QStringLiteral("Vendor")}});
    auto* details = new DetailPanel(QStringLiteral("tabVendorDetails"), d.srcVendors->dataset(),
                                    {{"Organisation", "Organisation", D::Text},
                                     {"Contact", "Contact", D::Text},
                                     {"Phone", "Phone", D::Text},
                                     {"Fax", "Fax", D::Text},
                                     {"E-mail", "E-mail", D::Text},
                                     {"Postal Address", "Postal Address", D::Memo},
                                     {"Physical Address", "Physical Address", D::Memo},
                                     {"Notes", "Notes", D::Notes}},
                                    301, nullptr);
    // A button placed by the E-mail label; its click runs EmailVendor under the guard.
    QToolButton* mail =
        details->addLabelButton(QStringLiteral("E-mail"), QStringLiteral("btnEmailVendor"),
                                MainArtwork::mailGlyph(), QStringLiteral("Email vendor"));
    connect(mail, &QToolButton::clicked, this, guarded([this] { EmailVendor(); }));
    HelpService::setContext(details, 13);
    return PageLayout::listAndDetails(grid, details, 190, 640,
                                      QStringLiteral("tabVendorsSplitter"));
}

QWidget* TfrmMain::createServicingPage()
{
    TmodMain& d = *m_data;
    auto* log = new FittedGrid(QStringLiteral("grdLog"), d.srcService->dataset(),
                               {{QStringLiteral("ComputerName"), QStringLiteral("Computer")},
                                {QStringLiteral("ItemDescription"), QStringLiteral("Item")}});
    // Every field is display-only, so the job is changed only through EditService.
    const QList<DetailPanel::Field> jobFields = {
        {"Service Reference", "ID", D::Display},
        {"Technician:", "Technician", D::Display},
        {"Service Vendor:", "VendorOrganisation", D::Display},
        {"Contact:", "VendorContact", D::Display},
        {"Phone:", "VendorPhone", D::Display},
        {"Fax:", "VendorFax", D::Display},
        {"E-mail:", "VendorEmail", D::Display},
        {"Service Date:", "Service Date", D::Display},
        {"Service Details", "Details", D::DisplayNotes}};
    auto* details = new DetailPanel(QStringLiteral("tabServiceDetails"), d.srcService->dataset(),
                                    jobFields, 196, nullptr);
    // The service reference is drawn in dark red.
    details->editor(QStringLiteral("ID"))->setStyleSheet(QStringLiteral("color: #800000;"));
    // A double-click on any text of the job edits it, as one on the list does.
    for (const DetailPanel::Field& field : jobFields) {
        // A memo's mouse events reach its viewport, so the mark and filter go there instead of on
        // the edit itself.
        QWidget* text = details->editor(QString::fromLatin1(field.field));
        auto* memo = qobject_cast<QPlainTextEdit*>(text);
        markEditsService(memo ? memo->viewport() : text);
    }

    auto* due = new FittedGrid(QStringLiteral("grdDueforService"), d.srcServiceDue->dataset(),
                               {{QStringLiteral("Name"), QStringLiteral("Name")}});
    // Single-column lists with no headers; the group box caption names each one.
    due->horizontalHeader()->hide();
    auto* check = new FittedGrid(QStringLiteral("grdToBeChecked"), d.srcServiceCheck->dataset(),
                                 {{QStringLiteral("Name"), QStringLiteral("Name")}});
    check->horizontalHeader()->hide();

    // The log and the job side by side; stretch factor 1 gives any extra width to the job.
    QSplitter* current = PageLayout::splitter(Qt::Horizontal, {log, details});
    current->setStretchFactor(1, 1);
    current->setSizes({220, 360});
    auto* bottom = new QWidget;
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    // m_grpDue is kept so that tabServicingResize can fix its width at half the page; the
    // to-be-checked box takes the rest through stretch 1.
    m_grpDue = group(QStringLiteral("grpDueforService"), QStringLiteral("Due for servicing"), due);
    bottomLayout->addWidget(m_grpDue);
    bottomLayout->addWidget(
        group(QStringLiteral("grpToBeChecked"), QStringLiteral("To be checked"), check), 1);

    QSplitter* page = PageLayout::splitter(
        Qt::Vertical, {group(QStringLiteral("grpCurrentServicing"),
                             QStringLiteral("Current Servicing Details"), current),
                       bottom});
    // The current servicing group and the two lists share extra height 3 to 2.
    page->setStretchFactor(0, 3);
    page->setStretchFactor(1, 2);
    page->setSizes({260, 160});

    m_tabServicing = new QWidget;
    auto* layout = new QVBoxLayout(m_tabServicing);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    // The page's resizes reach eventFilter, which keeps the due box at half width.
    m_tabServicing->installEventFilter(this);
    return m_tabServicing;
}

void TfrmMain::createStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    m_statusPanel = new QLabel(statusBar());
    m_statusPanel->setObjectName(QStringLiteral("StatusBarPanel"));
    statusBar()->addWidget(m_statusPanel, 1);
    // Several machines may share one server: the user must see which database this is.
    if (const DatabaseConnection* db = m_data->connection())
        DatabaseLabel::add(*this, db->description());
}

QString TfrmMain::statusText() const
{
    return m_statusPanel->text();
}

void TfrmMain::setStatusText(const QString& text)
{
    // statusTextChanged is emitted on every call, even when the text is unchanged.
    m_statusPanel->setText(text);
    Q_EMIT statusTextChanged(text);
}

void TfrmMain::markEditsService(QWidget* widget)
{
    // eventFilter reads this property to decide that a double-click edits the job.
    widget->setProperty(EditsServiceProperty, true);
    widget->installEventFilter(this);
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A resize is not consumed, so the page still lays itself out normally.
    if (watched == m_tabServicing && event->type() == QEvent::Resize)
        tabServicingResize();
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->property(EditsServiceProperty).toBool()) {
        // The double-click runs EditService under the guard and is consumed, so the marked widget
        // does not also handle it.
        ErrorGuard::run([this] { EditService(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmMain::tabServicingResize()
{
    // Half the contents width, rounded: a width of 601 gives qRound(300.5), which is 301.
    m_grpDue->setFixedWidth(qRound(m_tabServicing->contentsRect().width() / 2.0));
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show the program itself causes; spontaneous shows from the
    // window system and any later shows skip it.
    if (m_shown || event->spontaneous())
        return;
    m_shown = true;
    ErrorGuard::run([this] { FormShow(); });
}

void TfrmMain::FormShow()
{
    // Visiting every tab of the detail page controls creates the panes they host.
    visitEveryTab(m_pgComputerDetails);
    visitEveryTab(m_pgSoftwareDetails);
    // Then the machines page and each control's first tab are selected; the panes exist by now,
    // and signals are blocked so the return to tab 0 does not run the change handlers again.
    m_pgMain->setCurrentIndex(Machines);
    for (QTabWidget* tabs : {m_pgComputerDetails, m_pgSoftwareDetails}) {
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(0);
    }
}

void TfrmMain::visitEveryTab(QTabWidget* tabs)
{
    // Steps forward count times, wrapping round, so each tab becomes current once and the control
    // ends where it started: with 3 tabs from 0 the path is 1, 2, 0.
    for (int step = 0; step < tabs->count(); ++step)
        tabs->setCurrentIndex((tabs->currentIndex() + 1) % tabs->count());
}

void TfrmMain::pgComputerDetailsChange(int index)
{
    QWidget* tab = m_pgComputerDetails->widget(index);
    // Tabs are told apart by objectName, and a pane whose member pointer is already set is not
    // made twice.
    if (tab && tab->objectName() == QLatin1String("tabComponents") && !m_frmComponents)
        m_frmComponents = createPane(tab, "frmComponents");
    else if (tab && tab->objectName() == QLatin1String("tabSoftwareDetails") && !m_frmInstalls)
        m_frmInstalls = createPane(tab, "frmInstalls");
}

void TfrmMain::pgSoftwareDetailsChange(int index)
{
    QWidget* tab = m_pgSoftwareDetails->widget(index);
    if (tab && tab->objectName() == QLatin1String("tabMediaDetails") && !m_frmMedia)
        m_frmMedia = createPane(tab, "frmMedia");
}

// The pane a tab sheet hosts: owned by and laid out in the sheet, visible once created, and
// kept until the program ends.
QWidget* TfrmMain::createPane(QWidget* tab, const char* name)
{
    const QLatin1String which(name);
    // Any name other than frmComponents or frmInstalls makes a TfrmMedia.
    QWidget* pane = which == QLatin1String("frmComponents")
                        ? static_cast<QWidget*>(new TfrmComponents(*m_data, tab))
                    : which == QLatin1String("frmInstalls")
                        ? static_cast<QWidget*>(new TfrmInstalls(*m_data, tab))
                        : static_cast<QWidget*>(new TfrmMedia(*m_data, tab));
    // Added to the tab's layout and shown at once, since the tab may already be on screen.
    tab->layout()->addWidget(pane);
    pane->show();
    return pane;
}

void TfrmMain::dxSideBar1ItemClick(int tag)
{
    // The tag is the page index; clicking the page already showing does nothing, so its lists are
    // not re-read.
    if (tag == m_pgMain->currentIndex())
        return;
    m_pgMain->setCurrentIndex(tag);
    pgMainChange();
}

void TfrmMain::pgMainChange()
{
    // Only the machines page sets its commands and navigator before re-reading; every other page
    // re-reads first.
    const int page = currentPage();
    if (page < 0 || page >= PageCount)
        return;
    const PageRule& rule = PageRules[page];
    if (!rule.rereadAfterBars)
        rereadPage(page);
    setPageCommands(page);
    if (rule.rereadAfterBars)
        rereadPage(page);
}

// The commands, the "New" picture and the navigator of a page.
void TfrmMain::setPageCommands(int page)
{
    const PageRule& rule = PageRules[page];
    // Starts from a fixed base: New, Print and Preview shown, Install and Servicing Complete
    // hidden. Under Keep those keep the base, while Choose Template and Service keep the previous
    // page's state.
    for (const char* name : {"dxBarButtonPrint", "dxBarButtonPreview", "dxBarButtonNew"})
        command(QString::fromLatin1(name))->setVisible(true);
    for (const char* name : {"btnMovePart", "btnServiceComplete"})
        command(QString::fromLatin1(name))->setVisible(false);
    apply(command(QStringLiteral("dxBarButtonChooseTemplate")), rule.chooseTemplate);
    apply(command(QStringLiteral("dxBarButtonService")), rule.service);
    apply(command(QStringLiteral("btnMovePart")), rule.install);
    apply(command(QStringLiteral("btnServiceComplete")), rule.servicingComplete);
    for (const char* name : {"dxBarButtonNew", "dxBarButtonPrint", "dxBarButtonPreview"})
        apply(command(QString::fromLatin1(name)), rule.newPrintPreview);
    // Drawn only when it changes: a found hit switches pages, and drawing took a tenth of that.
    if (rule.newPicture != m_newPicture) {
        m_newPicture = rule.newPicture;
        command(QStringLiteral("dxBarButtonNew"))->setIcon(MainArtwork::newPicture(m_newPicture));
    }

    // The navigator, and through it Refresh View, follow the page's list; m_navigatorSource
    // records which source that is.
    m_navigatorSource = rule.source(*m_data);
    m_navigator->setDataset(m_navigatorSource->dataset());
}

// Switches page and detail tab and sets the commands, but, unlike pgMainChange, re-reads no list;
// the side bar follows through currentChanged.
void TfrmMain::showFoundPage(Page page, const QString& detailTab)
{
    if (page < 0 || page >= PageCount)
        return;
    m_pgMain->setCurrentIndex(page);
    showDetailTab(detailTab);
    setPageCommands(page);
}

void TfrmMain::showFoundHit(Place place)
{
    struct Shown
    {
        Page page;
        const char* tab;
    };
    // By Place.
    static constexpr Shown Hits[] = {{Machines, "tabComputerDetails"},
                                     {Machines, "tabComponents"},
                                     {SpareParts, ""},
                                     {Machines, "tabSoftwareDetails"},
                                     {Software, "tabMediaDetails"},
                                     {Software, "tabProductDetails"},
                                     {Vendors, ""}};
    // Hits is indexed by Place, so its rows must stay in the enum's order: Place::Installation,
    // value 3, shows the machines page with its Installed Software tab. An empty tab name leaves
    // the detail tab as it was.
    const Shown& shown = Hits[int(place)];
    showFoundPage(shown.page, QString::fromLatin1(shown.tab));
}

void TfrmMain::showDetailTab(const QString& name)
{
    if (name.isEmpty())
        return;
    // Searches both detail controls and makes every tab with that objectName current, which fires
    // the tab change, so the pane is created if it is still missing.
    for (QTabWidget* tabs : {m_pgComputerDetails, m_pgSoftwareDetails}) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->objectName() == name)
                tabs->setCurrentIndex(i);
        }
    }
}

Dataset* TfrmMain::pageList(int page) const
{
    // The dataset behind the page's data source, which is the one its list grid shows.
    return PageRules[page].source(*m_data)->dataset();
}

int TfrmMain::pageKey(int page) const
{
    // Read from the current row; toInt gives 0 when the field is null or not a number.
    return currentKey(pageList(page), PageRules[page].keyField);
}

// The page's own list, as its first re-read does it (the servicing page's two other lists
// are left alone).
void TfrmMain::rereadList(int page)
{
    const Reread& reread = PageRules[page].rereads[0];
    Dataset* dataset = reread.dataset(*m_data);
    if (reread.reopen)
        reopen(dataset);
    else
        dataset->refresh();
}

void TfrmMain::postPendingEdit()
{
    const int page = currentPage();
    // An exception from checkBrowseMode propagates, which ends the record command that called
    // this.
    if (page >= 0 && page < PageCount)
        pageList(page)->checkBrowseMode();
}

void TfrmMain::rereadPage(int page)
{
    // Stops at the first null slot: the servicing page refreshes tblInService, then reopens
    // qryServiceCheck and qryServiceDue.
    for (const Reread& reread : PageRules[page].rereads) {
        if (!reread.dataset)
            break;
        Dataset* dataset = reread.dataset(*m_data);
        if (reread.reopen)
            reopen(dataset);
        else
            dataset->refresh();
    }
}

void TfrmMain::dxBarButtonNewClick()
{
    const int page = currentPage();
    // Does nothing on the servicing page, whose newRecord is null.
    if (page >= 0 && page < PageCount && PageRules[page].newRecord)
        (this->*PageRules[page].newRecord)();
}

void TfrmMain::dxBarButtonServiceClick()
{
    const int page = currentPage();
    // Only the first three pages have a Service job; on the others nothing runs.
    if (page >= 0 && page < PageCount && ServiceCommands[page])
        (this->*ServiceCommands[page])();
}

void TfrmMain::dxBarButtonPrintClick()
{
    // Mode 0 for Print, 1 for Preview; printDetails hands the mode on to the page's print
    // function.
    printDetails(0);
}

void TfrmMain::dxBarButtonPreviewClick()
{
    printDetails(1);
}

void TfrmMain::printDetails(quint8 mode)
{
    const int page = currentPage();
    // The servicing page has no print function, so nothing happens there; elsewhere the current
    // row's key picks the sheet.
    if (page < 0 || page >= PageCount || !PageRules[page].print)
        return;
    PageRules[page].print(pageKey(page), mode);
}

void TfrmMain::reopen(Dataset* dataset)
{
    // Closing and opening again makes a query run anew, so it picks up rows that other programs
    // changed.
    dataset->close();
    dataset->open();
}

int TfrmMain::currentKey(Dataset* dataset, const char* field)
{
    return dataset->value(QString::fromLatin1(field)).toInt();
}
