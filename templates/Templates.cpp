/*
 * The template window sets up five tables and a vendors query on one inventory connection. The
 * tables hold machine templates, their parts and default software, spare part templates and
 * software products. Actions shared by the menus and the main toolbar drive the window, and two
 * pages show Machines and Parts. Switching pages rebinds the navigator and Delete to that page's
 * list. The machine page's Components and Installations sub-tabs build their panes the first time
 * each one shows. A one-second timer re-reads the masters whenever the connection's data version
 * has moved, but only while every table is browsing. Editing any table stops the timer.
 */
#include "Templates.h"

#include "DetailPanel.h"
#include "DropDownWatch.h"
#include "FittedGrid.h"
#include "InventoryDatabase.h"
#include "MainArtwork.h"
#include "PageLayout.h"
#include "RowCommands.h"
#include "TableDefinitions.h"
#include "TemplateComponentsPane.h"
#include "TemplateInstallsPane.h"
#include "VXCommon.h"
#include "WindowCommands.h"
#include "core/Named.h"
#include "data/DataSource.h"
#include "data/DatasetModel.h"
#include "data/DatasetNavigator.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseUsers.h"
#include "db/SchemaBuilder.h"
#include "ui/AccessibleName.h"
#include "ui/DatabaseLabel.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/LookupBox.h"
#include "ui/ScreenPlacement.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Set at the end of a successful data open, and cleared by the destructor only if it still points
// at this window.
TfrmTemplates* globalInstance = nullptr;
// Read by `componentSources` when a components pane is built, so setting a picker later does not
// change a pane that already exists.
TfrmTemplates::SpareTemplatePicker sparePicker = nullptr;

constexpr int WindowHelpContext = 19;
constexpr int RefreshIntervalMs = 1000;

// Every command of the window: one action each, shared by the menus and the toolbar.
struct CommandDef
{
    const char* name;
    const char* caption;
    const char* picture; // MainArtwork::toolPicture; "" for none
    void (TfrmTemplates::*handler)();
};
// Each entry becomes one action, found later by its name through `command()`. Its handler is a
// member function called inside `guarded`. An empty picture string means no tool icon.
constexpr CommandDef Commands[] = {
    {"dxBarButtonNew", "New", "", &TfrmTemplates::dxBarButtonNewClick},
    {"btnComputerTemplate", "New Machine Template", "computer",
     &TfrmTemplates::btnComputerTemplateClick},
    {"btnPartTemplate", "New Part Template", "drive-harddisk",
     &TfrmTemplates::btnPartTemplateClick},
    {"dxBarBDBNavDelete", "Delete", "edit-delete", &TfrmTemplates::dxBarBDBNavDeleteClick},
    {"Exit1", "E&xit", "application-exit", &TfrmTemplates::ExitMossgrove},
    {"btnMainHelp", "Contents", "help-contents", &TfrmTemplates::btnMainHelpClick},
    {"dxBarButtonAbout", "About", "help-about", &TfrmTemplates::dxBarButtonAboutClick},
};

// The navigator bar's buttons, in toolbar order.
constexpr DatasetNavigator::Command NavigatorButtons[] = {
    DatasetNavigator::Command::First,   DatasetNavigator::Command::Prior,
    DatasetNavigator::Command::Next,    DatasetNavigator::Command::Last,
    DatasetNavigator::Command::Post,    DatasetNavigator::Command::Cancel,
    DatasetNavigator::Command::Refresh,
};

// Each page: its list, which the navigator and Delete act on while the page shows.
struct PageRule
{
    const char* name;
    const char* caption;
    // A member pointer to the page's data source. `pgMainChange` reads it for the current page to
    // find the dataset the navigator and Delete follow.
    DataSource* const TfrmTemplates::*source;
};
// Indexed by the page enum (Machines, Parts). This order must match the page order built in the
// constructor, or a page would get another page's list.
const PageRule PageRules[TfrmTemplates::PageCount] = {
    {"tabComputerTemplates", "Machines", &TfrmTemplates::srcDefComputers},
    {"tabComponentTemplates", "Parts", &TfrmTemplates::srcDefSpare},
};

using D = DetailPanel::Editor;
} // namespace

TfrmTemplates::TfrmTemplates(QWidget* parent)
    : QMainWindow(parent), tblDefComputers(named<TableDataset>("tblDefComputers", this)),
      tblDefComponents(named<TableDataset>("tblDefComponents", this)),
      tblDefSpare(named<TableDataset>("tblDefSpare", this)),
      tblDefInstalledSoftware(named<TableDataset>("tblDefInstalledSoftware", this)),
      tblProducts(named<TableDataset>("tblProducts", this)), qryVendors(new QueryDataset(this)),
      srcDefComputers(named<DataSource>("srcDefComputers", tblDefComputers, this)),
      srcDefComponents(named<DataSource>("srcDefComponents", tblDefComponents, this)),
      srcDefSpare(named<DataSource>("srcDefSpare", tblDefSpare, this)),
      srcDefInstalledSoftware(
          named<DataSource>("srcDefInstalledSoftware", tblDefInstalledSoftware, this)),
      srcProducts(named<DataSource>("srcProducts", tblProducts, this)),
      srcVendor(named<DataSource>("srcVendor", qryVendors, this)), RefreshTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("frmTemplates"));
    setWindowTitle(QStringLiteral("Mossgrove Lite"));
    qryVendors->setObjectName(QStringLiteral("qryVendors"));
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    RefreshTimer->setInterval(RefreshIntervalMs);
    connect(RefreshTimer, &QTimer::timeout, this, &TfrmTemplates::OnRefreshTimer);
    // Only these five tables decide whether the refresh may run. The vendors query is left out, so
    // its state never pauses the timer.
    m_tables = {tblDefComputers, tblDefComponents, tblDefSpare, tblDefInstalledSoftware,
                tblProducts};
    // Tables are bound to their files and links before `openData` opens them. If opening throws,
    // the constructor throws before `globalInstance` is set.
    defineDatasets();
    openData();
    globalInstance = this;

    setMinimumSize(ScreenPlacement::SmallestWindow);
    resize(ScreenPlacement::SmallestScreen);
    ScreenPlacement::centre(*this);

    // Menus and toolbar look actions up by name, so the actions must exist first.
    createCommands();
    createMenus();
    createToolBar();
    DatabaseLabel::add(*this, m_connection->description());
    // The vendor model must exist before the pages, which pass it to their detail panels, and
    // before any components pane takes it through `componentSources`.
    m_vendorList =
        new DatasetModel(qryVendors,
                         {{QStringLiteral("ID"), QStringLiteral("ID")},
                          {QStringLiteral("Organisation"), QStringLiteral("Organisation")}},
                         this);
    m_pgMain = new QTabWidget;
    m_pgMain->setObjectName(QStringLiteral("pgMain"));
    m_pgMain->setTabPosition(QTabWidget::West);
    AccessibleName::set(m_pgMain, QStringLiteral("Templates"));
    // Pages are built in `PageRules` order, so `PageRules[page]` names and captions `pages[page]`.
    const QList<QWidget*> pages = {createMachinesPage(), createPartsPage()};
    for (int page = 0; page < PageCount; ++page) {
        pages[page]->setObjectName(QString::fromLatin1(PageRules[page].name));
        m_pgMain->addTab(pages[page], QString::fromUtf8(PageRules[page].caption));
    }
    setCentralWidget(m_pgMain);
    connect(m_pgMain, &QTabWidget::currentChanged, this, guarded([this] { pgMainChange(); }));
    // `m_pgComputerDetails` is made inside `createMachinesPage`, so it can only be connected after
    // the pages exist.
    connect(m_pgComputerDetails, &QTabWidget::currentChanged, this,
            guarded([this](int index) { pgComputerDetailsChange(index); }));

    HelpService::setContext(this, WindowHelpContext);
    HelpService::installF1(this);
    new FormStorage(this, FormStorage::MossgroveKey + QStringLiteral("/Main"),
                    {QStringLiteral("grdMachines.Width"), QStringLiteral("grdParts.Width")});

    // Setting the index a tab widget already shows emits no `currentChanged`. The two handlers are
    // therefore called directly, to bind the navigator and Delete to the Machines list.
    m_pgMain->setCurrentIndex(Machines);
    m_pgComputerDetails->setCurrentIndex(0);
    pgMainChange();
    pgComputerDetailsChange(0);
    // The timer starts only after data, commands and pages all exist, so the first tick finds a
    // complete window.
    RefreshTimer->start();
}

TfrmTemplates::~TfrmTemplates()
{
    // Stopped first, so no refresh tick runs against datasets that are being released.
    RefreshTimer->stop();
    if (globalInstance == this)
        globalInstance = nullptr;
    // The datasets hold statements of the connection, which goes last, then the registration.
    InventoryDatabase::releaseDatasets({tblDefComputers, tblDefComponents, tblDefSpare,
                                        tblDefInstalledSoftware, tblProducts, qryVendors});
    m_connection.reset();
    m_users.reset();
}

TfrmTemplates* TfrmTemplates::instance()
{
    return globalInstance;
}

void TfrmTemplates::setSpareTemplatePicker(SpareTemplatePicker picker)
{
    sparePicker = picker;
}

TfrmTemplates::SpareTemplatePicker TfrmTemplates::spareTemplatePicker()
{
    return sparePicker;
}

// `tblDefComponents` and `tblDefSpare` read the same DefaultComponents file. Components follow the
// current machine's ID through the master link; spare templates are the rows whose ComputerID is
// below zero.
void TfrmTemplates::defineDatasets()
{
    InventoryDatabase::bindTables({
        {tblDefComputers, "DefaultComputers.DB", "ComputerDescription"},
        {tblDefComponents, "DefaultComponents.DB", "Computer"},
        {tblDefSpare, "DefaultComponents.DB", "ComponentDescription"},
        {tblDefInstalledSoftware, "DefaultInstalledSoftware.DB", "Computer"},
        {tblProducts, "SoftwareProducts.DB", ""},
    });
    tblDefComponents->setMasterLink(tblDefComputers, QStringLiteral("ID"));
    tblDefInstalledSoftware->setMasterLink(tblDefComputers, QStringLiteral("ID"));
    tblDefSpare->setFilter({{QStringLiteral("ComputerID"), FilterCondition::Op::Less, 0}});
    const struct
    {
        const char* name;
        int size;
    } productFields[] = {{"ProductName", 64}, {"Publisher", 32}, {"Version", 16}, {"Platform", 32}};
    // Each product field becomes a lookup on `tblDefInstalledSoftware`: the row's ProductID is
    // matched in `tblProducts`, the field of the same name is shown, and its size is given (for
    // example, ProductName at 64).
    for (const auto& f : productFields) {
        const QString name = QString::fromLatin1(f.name);
        tblDefInstalledSoftware->addLookupField({name, QStringLiteral("ProductID"), tblProducts,
                                                 QStringLiteral("ProductID"), name, f.size});
    }
    // Ordered by organisation and then by key, so the list reads by key and keeps its row.
    qryVendors->setTable(InventoryTable(QStringLiteral("Vendors")), false);

    // Any table entering edit pauses the refresh. A post, cancel or delete on any table asks to
    // resume it.
    for (TableDataset* t : std::as_const(m_tables)) {
        connect(t, &Dataset::beforeEdit, this, &TfrmTemplates::DisableRefresh);
        connect(t, &Dataset::afterPost, this, &TfrmTemplates::EnableRefresh);
        connect(t, &Dataset::afterCancel, this, &TfrmTemplates::EnableRefresh);
        connect(t, &Dataset::afterDelete, this, &TfrmTemplates::EnableRefresh);
    }
}

void TfrmTemplates::openData()
{
    const QString directory = GetNetworkDirectory();
    m_connection = InventoryDatabase::open(directory);
    // The ORDER BY text comes from the connection's engine, so the connection must be opened
    // before the SQL is set.
    qryVendors->setSql(QStringLiteral("SELECT * FROM \"Vendors\" ORDER BY ") +
                       SchemaBuilder::orderBy(InventoryTable(QStringLiteral("Vendors")),
                                              QStringLiteral("Organisation"),
                                              m_connection->engine()));
    m_users = std::make_unique<DatabaseUsers>(directory, QStringLiteral("Mossgrove"));
    const QList<Dataset*> datasets = {tblDefComputers,         tblDefComponents, tblDefSpare,
                                      tblDefInstalledSoftware, tblProducts,      qryVendors};
    for (Dataset* dataset : datasets)
        dataset->setConnection(m_connection.get());
    // Datasets open in list order. If any one fails, every dataset is closed, including those
    // never opened, and the error is rethrown.
    try {
        for (Dataset* dataset : datasets)
            dataset->open();
    } catch (...) {
        // The window is not made: its datasets must let the connection go before it closes.
        for (Dataset* dataset : datasets) {
            ErrorGuard::runQuietly(QStringLiteral("Closing %1").arg(dataset->objectName()),
                                   [dataset] { dataset->close(); });
            dataset->setConnection(nullptr);
        }
        m_connection.reset();
        m_users.reset();
        throw;
    }
    // The version at open is the baseline, so the first tick re-reads only if the data has changed
    // since then.
    m_seenDataVersion = m_connection->dataVersion();
}

void TfrmTemplates::createCommands()
{
    for (const CommandDef& c : Commands) {
        QAction* action = WindowCommands::add(this, m_commands, c.name, c.caption, c.picture);
        connect(action, &QAction::triggered, this,
                guarded([this, handler = c.handler] { (this->*handler)(); }));
    }
    // "New" has no tool picture in `Commands`. It takes the page-0 picture here, and
    // `pgMainChange` swaps it per page.
    command(QStringLiteral("dxBarButtonNew"))->setIcon(MainArtwork::newPicture(0));
    // Navigator actions are also added to `m_commands`, in `NavigatorButtons` order, and the
    // toolbar later shows them in that same order.
    m_navigator = new DatasetNavigator(this);
    for (const DatasetNavigator::Command n : NavigatorButtons)
        WindowCommands::addNavigator(m_navigator, n, m_commands);
}

void TfrmTemplates::createMenus()
{
    const auto act = [this](const char* name) { return command(QString::fromLatin1(name)); };
    menuBar()->setObjectName(QStringLiteral("Menu"));
    QMenu* inventory = menuBar()->addMenu(QStringLiteral("&Inventory"));
    inventory->setObjectName(QStringLiteral("mnuInventory"));
    QMenu* newMenu = inventory->addMenu(QStringLiteral("New"));
    newMenu->setObjectName(QStringLiteral("mnuInventoryNew"));
    m_mnuNew = new QMenu(this);
    m_mnuNew->setObjectName(QStringLiteral("mnuNew"));
    // The Inventory > New submenu and the toolbar New button's drop-down share the same two
    // actions.
    for (QMenu* menu : {newMenu, m_mnuNew})
        menu->addActions({act("btnComputerTemplate"), act("btnPartTemplate")});
    inventory->addSeparator();
    inventory->addAction(act("dxBarBDBNavDelete"));
    inventory->addSeparator();
    inventory->addAction(act("Exit1"));

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addAction(act("btnMainHelp"));
    help->addSeparator();
    help->addAction(act("dxBarButtonAbout"));
}

void TfrmTemplates::createToolBar()
{
    const auto act = [this](const char* name) { return command(QString::fromLatin1(name)); };
    // The toolbar's New button opens `m_mnuNew`, so `createMenus` must run before this.
    QToolBar* bar = WindowCommands::addStandardToolBar(this, act("dxBarButtonNew"), m_mnuNew);
    bar->addSeparator();
    bar->addAction(act("dxBarBDBNavDelete"));
    bar->addSeparator();
    for (const DatasetNavigator::Command n : NavigatorButtons)
        bar->addAction(m_navigator->action(n));
}

QWidget* TfrmTemplates::createMachinesPage()
{
    auto* grid = new FittedGrid(QStringLiteral("grdMachines"), tblDefComputers,
                                {{QStringLiteral("Description"), QStringLiteral("Description")}});
    connect(grid, &QAbstractItemView::doubleClicked, this,
            guarded([this] { EditComputerTemplate(); }));
    // Screen readers call the lists by their pages' captions.
    AccessibleName::set(grid, QString::fromUtf8(PageRules[Machines].caption));

    m_pgComputerDetails = new QTabWidget;
    m_pgComputerDetails->setObjectName(QStringLiteral("pgComputerDetails"));
    m_pgComputerDetails->setDocumentMode(true);
    AccessibleName::set(m_pgComputerDetails, QStringLiteral("Machine template details"));
    // The machine detail panel edits `tblDefComputers` directly. Its Vendor box chooses from the
    // shared `m_vendorList`.
    auto* details = new DetailPanel(QStringLiteral("tabComputerDetails"), tblDefComputers,
                                    {{"Description", "Description", D::Text},
                                     {"Office/Location", "Location", D::Text},
                                     {"Desk/User", "Desk/User", D::Text},
                                     {"Vendor", "VendorID", D::Vendor},
                                     {"Make", "Make", D::Text},
                                     {"Model", "Model", D::Text},
                                     {"Warranty Details", "Warranty Details", D::Text},
                                     {"Status", "Status", D::Status},
                                     {"Notes:", "Notes", D::Notes}},
                                    245, m_vendorList);
    // Templates may also stand for machines that are away being serviced.
    qobject_cast<QComboBox*>(details->editor(QStringLiteral("Status")))
        ->addItem(QStringLiteral("In Service"));
    watchVendorBox(details);
    m_pgComputerDetails->addTab(details, QStringLiteral("Details"));
    // These two tabs stay empty until `pgComputerDetailsChange` first shows them.
    PageLayout::paneTab(m_pgComputerDetails, "tabComponents",
                        QStringLiteral("Hardware Components"));
    PageLayout::paneTab(m_pgComputerDetails, "tabInstallations",
                        QStringLiteral("Installed Software"));
    return PageLayout::listAndDetails(grid, m_pgComputerDetails, 180, 480);
}

QWidget* TfrmTemplates::createPartsPage()
{
    auto* grid = new FittedGrid(QStringLiteral("grdParts"), tblDefSpare,
                                {{QStringLiteral("Description"), QStringLiteral("Description")}});
    connect(grid, &QAbstractItemView::doubleClicked, this, guarded([this] { EditPart(); }));
    AccessibleName::set(grid, QString::fromUtf8(PageRules[Parts].caption));
    auto* details = new DetailPanel(QStringLiteral("tabPartDetails"), tblDefSpare,
                                    {{"Description", "Description", D::Text},
                                     {"Make", "Make", D::Text},
                                     {"Model", "Model", D::Text},
                                     {"Warranty Details", "Warranty Details", D::Text},
                                     {"Vendor", "VendorID", D::Vendor},
                                     {"Notes:", "Notes", D::Notes}},
                                    189, m_vendorList);
    watchVendorBox(details);
    return PageLayout::listAndDetails(grid, details, 180, 480);
}

// The vendor boxes list vendors made elsewhere: the list is read again as it drops down.
void TfrmTemplates::watchVendorBox(QWidget* panel)
{
    for (auto* box : panel->findChildren<LookupBox*>())
        DropDownWatch::install(box, [this] { ReopenVendors(); });
}

// A tab index outside the pages, such as -1 with no tabs, changes nothing. For example, index 1
// (Parts) selects `srcDefSpare`, so the navigator and Delete act on `tblDefSpare`.
void TfrmTemplates::pgMainChange()
{
    const int page = m_pgMain->currentIndex();
    if (page < 0 || page >= PageCount)
        return;
    m_newPicture = page;
    command(QStringLiteral("dxBarButtonNew"))->setIcon(MainArtwork::newPicture(page));
    m_navigatorSource = this->*PageRules[page].source;
    m_navigator->setDataset(m_navigatorSource->dataset());
    // Replaces the Delete connections held for the previous page's list.
    RowCommands::followList(command(QStringLiteral("dxBarBDBNavDelete")),
                            m_navigatorSource->dataset(), m_deleteFollows);
}

// Each pane is created once, the first time its tab shows, and is kept in its member so later
// visits reuse it. The Details tab never matches either name.
void TfrmTemplates::pgComputerDetailsChange(int index)
{
    QWidget* tab = m_pgComputerDetails->widget(index);
    if (!tab)
        return;
    QWidget* pane = nullptr;
    if (tab->objectName() == QLatin1String("tabComponents") && !m_frmComponents)
        m_frmComponents = pane = new TfrmTemplateComponents(componentSources(), tab);
    else if (tab->objectName() == QLatin1String("tabInstallations") && !m_frmInstalls)
        m_frmInstalls = pane =
            new TfrmTemplateInstalls(this, tblDefComputers, tblDefInstalledSoftware, tab);
    if (pane) {
        tab->layout()->addWidget(pane);
        pane->show();
    }
}

// The picker is checked now, so a components pane built without one keeps "Choose Template..."
// disabled.
TemplatePartsSources TfrmTemplates::componentSources()
{
    // Without a spare-part-template picker there is nothing to choose from.
    std::function<void(int)> addFromSpare;
    if (spareTemplatePicker())
        addFromSpare = [this](int id) { AddPartFromSpareTemplate(id); };
    return {.window = this,
            .machines = tblDefComputers,
            .parts = tblDefComponents,
            .vendors = m_vendorList,
            .reopenVendors = [this] { ReopenVendors(); },
            .addFromSpare = std::move(addFromSpare)};
}

void TfrmTemplates::ReopenVendors()
{
    // Closing and opening again re-runs the vendor query, which picks up vendors added elsewhere.
    qryVendors->close();
    qryVendors->open();
}

// Returns false as soon as any table is out of Browse, for example while inserting.
bool TfrmTemplates::tablesInBrowse() const
{
    for (const TableDataset* t : m_tables) {
        if (t->state() != Dataset::State::Browse)
            return false;
    }
    return true;
}

void TfrmTemplates::DisableRefresh()
{
    RefreshTimer->stop();
}

// With two tables editing, posting one leaves the other out of Browse, so the timer stays stopped
// until both are done.
void TfrmTemplates::EnableRefresh()
{
    if (tablesInBrowse())
        RefreshTimer->start();
}

bool TfrmTemplates::refreshIsDue() const
{
    // A re-read posts, and refilling a list closes its drop-down: both wait for the user.
    if (!m_connection || !tablesInBrowse() || QApplication::activePopupWidget())
        return false;
    return m_connection->dataVersion() != m_seenDataVersion;
}

void TfrmTemplates::OnRefreshTimer()
{
    // Both the check and the pass run inside `ErrorGuard::runQuietly` under this label, at every
    // one-second tick.
    ErrorGuard::runQuietly(QStringLiteral("Refreshing the templates"), [this] {
        if (refreshIsDue())
            refreshPass();
    });
}

void TfrmTemplates::refreshPass()
{
    // Changes committed while the pass runs change the version again: the next tick sees them.
    const int version = m_connection->dataVersion();
    // Scroll positions of every scroll area are saved, because refilling lists may move them.
    // `QPointer` drops any bar deleted during the pass.
    QList<std::pair<QPointer<QScrollBar>, int>> scrolled;
    for (auto* view : findChildren<QAbstractScrollArea*>()) {
        for (QScrollBar* bar : {view->verticalScrollBar(), view->horizontalScrollBar()})
            scrolled.append({bar, bar->value()});
    }
    // A master's refresh re-reads its details.
    for (Dataset* dataset :
         {static_cast<Dataset*>(tblDefComputers), static_cast<Dataset*>(tblDefSpare),
          static_cast<Dataset*>(tblProducts), static_cast<Dataset*>(qryVendors)})
        dataset->refresh();
    for (const auto& [bar, value] : scrolled) {
        if (bar)
            bar->setValue(value);
    }
    // Stores the version read before the pass, not after it, so a change made during the pass
    // triggers the next pass.
    m_seenDataVersion = version;
}
