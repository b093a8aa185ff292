/*
 * Sets up and runs the shared data module. The constructor creates every dataset and data source,
 * binds tables, master links, lookups and the SQLite form of the query statements, then wires edit
 * events to the refresh timer. modMainCreate must follow: it closes whatever is open, opens a
 * connection for the network directory, switches the statements to that engine, opens the datasets
 * and starts the timer. Each tick passes through refreshIsDue, which compares the connection's
 * data version and m_today() with the values the last pass saved, before refreshPass re-reads the
 * datasets.
 */
#include "Data.h"

#include "InventoryDatabase.h"
#include "Options.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "core/Named.h"
#include "data/DataSource.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "ui/ErrorGuard.h"
#include "ui/HelpService.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that module,
// so the newest module is the one instance() returns.
TmodMain* globalInstance = nullptr;

// The parameter name qryServiceDue's statement uses for the cut-off date.
const QString Today = QStringLiteral(":Today");

// One lookup field: its own name, the field it reads in the source dataset, and its size.
struct Lookup
{
    const char* name;
    const char* result;
    int size;
};

// Adds one lookup per entry; each matches keyField of the current row against sourceKeyField in
// source and shows that row's result field.
void addLookups(TableDataset* dataset, const char* keyField, Dataset* source,
                const char* sourceKeyField, std::initializer_list<Lookup> lookups)
{
    for (const Lookup& l : lookups) {
        dataset->addLookupField({QString::fromLatin1(l.name), QString::fromLatin1(keyField), source,
                                 QString::fromLatin1(sourceKeyField), QString::fromLatin1(l.result),
                                 l.size});
    }
}
} // namespace

// Members are built in declaration order, which is the components' creation order; each data
// source names a dataset built before or after it, so its pointer is only stored.
TmodMain::TmodMain(QObject* parent)
    : QObject(parent), srcItems(new DataSource(nullptr, this)),
      tblItems(named<TableDataset>("tblItems", this)),
      tblProducts(named<TableDataset>("tblProducts", this)),
      srcProducts(named<DataSource>("srcProducts", tblProducts, this)),
      tblComputers(named<TableDataset>("tblComputers", this)),
      srcComputers(named<DataSource>("srcComputers", tblComputers, this)),
      srcComponents(new DataSource(nullptr, this)),
      tblComponents(named<TableDataset>("tblComponents", this)),
      srcMedia(new DataSource(nullptr, this)), tblMedia(named<TableDataset>("tblMedia", this)),
      tblVendors(named<TableDataset>("tblVendors", this)),
      srcVendors(named<DataSource>("srcVendors", tblVendors, this)),
      tblInstallations(named<TableDataset>("tblInstallations", this)),
      srcInstallations(named<DataSource>("srcInstallations", tblInstallations, this)),
      srcParts(new DataSource(nullptr, this)), srcService(new DataSource(nullptr, this)),
      tblInService(named<TableDataset>("tblInService", this)),
      srcServiceDue(new DataSource(nullptr, this)), srcServiceCheck(new DataSource(nullptr, this)),
      tblVendorList(named<TableDataset>("tblVendorList", this)),
      srcVendorList(named<DataSource>("srcVendorList", tblVendorList, this)),
      RefreshTimer(new QTimer(this)), qryServiceCheck(named<QueryDataset>("qryServiceCheck", this)),
      qryServiceDue(named<QueryDataset>("qryServiceDue", this)),
      qryParts(named<QueryDataset>("qryParts", this)), m_today([] { return QDate::currentDate(); })
{
    // Assigned before anything else, so any code reached from the define steps already finds this
    // module through instance().
    globalInstance = this;
    RefreshTimer->setObjectName(QStringLiteral("RefreshTimer"));
    // Tables are bound before defineServiceFields adds its lookups and calculated field to
    // tblInService.
    defineTables();
    defineServiceFields();
    defineQueries();
    // This order is also the opening order. qryServiceCheck and qryServiceDue are read-only views,
    // so they are not in the editable list that EnableRefresh checks.
    m_datasets = {tblItems,      tblProducts,     tblComputers,     tblComponents,
                  tblMedia,      tblVendors,      tblInstallations, tblInService,
                  tblVendorList, qryServiceCheck, qryServiceDue,    qryParts};
    m_editableDatasets = {tblItems,   tblProducts,      tblComputers, tblComponents, tblMedia,
                          tblVendors, tblInstallations, tblInService, tblVendorList, qryParts};
    bindRefreshEvents();
    connect(RefreshTimer, &QTimer::timeout, this, &TmodMain::RefreshTimerTimer);
}

TmodMain::~TmodMain()
{
    // Stopped first so no tick runs while the datasets and connection are torn down.
    RefreshTimer->stop();
    // The datasets hold statements of the connection, which must go last.
    InventoryDatabase::releaseDatasets(m_datasets);
    // The registration is dropped after the connection.
    m_connection.reset();
    m_user.reset();
    if (globalInstance == this)
        globalInstance = nullptr;
}

TmodMain* TmodMain::instance()
{
    return globalInstance;
}

void TmodMain::defineTables()
{
    // The data sources made before their datasets existed.
    const auto point = [](DataSource* src, const char* name, Dataset* dataset) {
        src->setObjectName(QString::fromLatin1(name));
        src->setDataset(dataset);
    };
    point(srcItems, "srcItems", tblItems);
    point(srcComponents, "srcComponents", tblComponents);
    point(srcMedia, "srcMedia", tblMedia);
    // srcParts shows qryParts, which is built near the end of the member list.
    point(srcParts, "srcParts", qryParts);
    point(srcService, "srcService", tblInService);
    point(srcServiceDue, "srcServiceDue", qryServiceDue);
    point(srcServiceCheck, "srcServiceCheck", qryServiceCheck);

    InventoryDatabase::bindTables({
        {tblItems, "Components.DB", ""},
        {tblProducts, "SoftwareProducts.DB", "Product"},
        {tblComputers, "Computers.DB", "ComputerName"},
        {tblComponents, "Components.DB", "Computer"},
        {tblMedia, "SoftwareMedia.DB", "Product"},
        {tblVendors, "Vendors.DB", "Vendor"},
        {tblInstallations, "InstalledSoftware.DB", "Computer"},
        {tblInService, "Service.DB", "Item"},
        {tblVendorList, "Vendors.DB", "Vendor"},
    });
    // The details follow the current machine through its ID, and media follow the current product
    // through ProductID.
    tblComponents->setMasterLink(tblComputers, QStringLiteral("ID"));
    tblMedia->setMasterLink(tblProducts, QStringLiteral("ProductID"));
    tblInstallations->setMasterLink(tblComputers, QStringLiteral("ID"));
    addLookups(tblInstallations, "ProductID", tblProducts, "ProductID",
               {{"ProductName", "ProductName", 256},
                {"Version", "Version", 0},
                {"Publisher", "Publisher", 0},
                {"Platform", "Platform", 0}});
}

void TmodMain::defineServiceFields()
{
    // Only jobs not yet done are read.
    tblInService->setFilter({{QStringLiteral("Done"), FilterCondition::Op::Equal, false}});
    // Vendor details are looked up through the job's VendorID against tblVendors' ID.
    addLookups(tblInService, "VendorID", tblVendors, "ID",
               {{"VendorOrganisation", "Organisation", 64},
                {"VendorContact", "Contact", 64},
                {"VendorPhone", "Phone", 32},
                {"VendorFax", "Fax", 32},
                {"VendorEmail", "E-mail", 64}});
    addLookups(tblInService, "ComputerID", tblComputers, "ID", {{"ComputerName", "Name", 64}});
    // Filled by tblInServiceCalcFields from the Component and Software lookups added below.
    tblInService->addCalculatedField(
        {QStringLiteral("ItemDescription"), FieldType::Alpha, 64, &tblInServiceCalcFields});
    addLookups(tblInService, "ItemID", tblItems, "ID", {{"Component", "Description", 64}});
    addLookups(tblInService, "SoftwareID", tblProducts, "ProductID",
               {{"Software", "ProductName", 64}});
}

void TmodMain::defineQueries()
{
    const TableDef& computers = InventoryTable(QStringLiteral("Computers"));
    qryServiceCheck->setTable(computers, true);
    // The status value is fixed; only machines marked as needing checking are listed.
    qryServiceCheck->setParameter(QStringLiteral(":Status"), QStringLiteral("Needs Checking"));
    // The key is selected too, so a re-read keeps the grid's row.
    qryServiceDue->setTable(computers, true);
    // Before each open, the cut-off date is set to today.
    connect(qryServiceDue, &Dataset::beforeOpen, this, &TmodMain::qryServiceDueBeforeOpen);
    qryParts->setTable(InventoryTable(QStringLiteral("Components")), true);
    // SQLite statements until modMainCreate learns the connection's engine.
    setQueryStatements(SqlEngine::SQLite);
}

void TmodMain::setQueryStatements(SqlEngine engine)
{
    // Ordered as the machine-name index is, so the engine reads the index instead of sorting.
    const QString byName = QStringLiteral(" ORDER BY ") +
                           SchemaBuilder::orderBy(InventoryTable(QStringLiteral("Computers")),
                                                  QStringLiteral("Name"), engine);
    qryServiceCheck->setSql(QStringLiteral("SELECT \"ID\", \"Name\", \"Status\" FROM \"Computers\" "
                                           "WHERE \"Status\" = :Status") +
                            byName);
    // Machines whose next service date is already past; a machine with no date never shows.
    qryServiceDue->setSql(QStringLiteral("SELECT \"ID\", \"Name\", \"Next Service\" FROM "
                                         "\"Computers\" WHERE \"Next Service\" < :Today "
                                         "AND \"Next Service\" IS NOT NULL") +
                          byName);
    // Spare parts: in the order of the machine index, which holds them together.
    qryParts->setSql(QStringLiteral("SELECT * FROM \"Components\" WHERE \"ComputerID\" < 0 "
                                    "ORDER BY \"ComputerID\", \"ID\""));
}

void TmodMain::bindRefreshEvents()
{
    // The two service queries and tblVendorList are not bound here, so editing them sends no
    // signal to the timer. refreshIsDue still checks their state on every tick.
    const QList<Dataset*> withEvents = {tblItems,         tblProducts,  tblComputers,
                                        tblComponents,    tblMedia,     tblVendors,
                                        tblInstallations, tblInService, qryParts};
    for (Dataset* dataset : withEvents) {
        // Any edit stops the timer, and each way an edit ends asks EnableRefresh to start it
        // again.
        connect(dataset, &Dataset::beforeEdit, this, &TmodMain::DisableRefresh);
        connect(dataset, &Dataset::afterPost, this, &TmodMain::EnableRefresh);
        connect(dataset, &Dataset::afterCancel, this, &TmodMain::EnableRefresh);
        connect(dataset, &Dataset::afterDelete, this, &TmodMain::EnableRefresh);
    }
}

void TmodMain::modMainCreate()
{
    // Stopped so that no tick sees datasets that are half reopened.
    RefreshTimer->stop();
    m_helpFile = HelpService::helpFile();
    const QString directory = GetNetworkDirectory();
    // Run again (a repair reopens the data): pending edits are posted, not dropped.
    for (Dataset* dataset : std::as_const(m_datasets)) {
        dataset->close();
        dataset->setConnection(nullptr);
    }
    // The old connection and registration go only after every dataset has let go of them.
    m_connection.reset();
    m_user.reset();
    m_connection = InventoryDatabase::open(directory);
    // Done while every query is closed, in the new engine's SQL.
    setQueryStatements(m_connection->engine());
    // A directory this user may only read still opens (read-only); it just cannot hold the
    // registration, so Repair Databases (which could not write either) counts one user less.
    ErrorGuard::runQuietly(QStringLiteral("Registering as a user of the database"),
                           [&] { m_user = InventoryDatabase::registerUser(directory); });
    // Every dataset gets the connection before any opens. If an open throws, the datasets after it
    // stay closed and the timer is never restarted below.
    for (Dataset* dataset : std::as_const(m_datasets))
        dataset->setConnection(m_connection.get());
    for (Dataset* dataset : std::as_const(m_datasets))
        dataset->open();
    RefreshTimer->setInterval(refreshIntervalMs(TfrmOptions::RefreshRate()));
    // The baseline for refreshIsDue, so the first tick refreshes only for changes made after this
    // opening.
    m_seenDataVersion = m_connection->dataVersion();
    m_seenDay = m_today();
    m_lastRefresh = QTime::currentTime();
    RefreshTimer->start();
}

void TmodMain::DisableRefresh()
{
    RefreshTimer->stop();
}

int TmodMain::refreshIntervalMs(int refreshRate)
{
    // In 64 bits: a huge setting must not wrap round to a negative interval.
    const qint64 ms = (qint64(refreshRate) + 3) * 1000;
    return int(std::clamp<qint64>(ms, MinRefreshIntervalMs, MaxRefreshIntervalMs));
}

bool TmodMain::noDatasetEditing() const
{
    // Only the Edit state counts here, and across every dataset, the read-only queries included.
    for (const Dataset* dataset : m_datasets) {
        if (dataset->state() == Dataset::State::Edit)
            return false;
    }
    return true;
}

bool TmodMain::editableDatasetsInBrowse() const
{
    // Any state other than Browse fails this check, so a dataset that is inserting also keeps the
    // timer off.
    for (const Dataset* dataset : m_editableDatasets) {
        if (dataset->state() != Dataset::State::Browse)
            return false;
    }
    return true;
}

void TmodMain::EnableRefresh()
{
    // Posting one dataset while another is still being edited leaves the timer stopped.
    if (editableDatasetsInBrowse())
        RefreshTimer->start();
    else
        RefreshTimer->stop();
}

bool TmodMain::refreshIsDue()
{
    // The pass re-reads, and a re-read posts: with any edit open (the service queries' too) it
    // waits, so nothing the user typed is saved without a command of theirs.
    if (!m_connection || QApplication::activeModalWidget() || !editableDatasetsInBrowse() ||
        !noDatasetEditing())
        return false;
    // A new day changes what is due even when no row changed.
    return m_connection->dataVersion() != m_seenDataVersion || m_today() != m_seenDay;
}

void TmodMain::RefreshTimerTimer()
{
    // Any error is swallowed. refreshPass stops the timer first and restarts it only at its end,
    // so a failed pass leaves the timer off.
    ErrorGuard::runQuietly(QStringLiteral("Refreshing the data"), [this] {
        if (refreshIsDue())
            refreshPass();
    });
}

void TmodMain::refreshPass()
{
    // Stopped so a slow pass does not queue further ticks.
    RefreshTimer->stop();
    // Changes committed while the pass runs bump the version again, so the next tick sees them.
    const int version = m_connection->dataVersion();
    // The day is read once, so the saved day matches the cut-off the queries use.
    const QDate day = m_today();
    for (Dataset* dataset : std::as_const(m_datasets)) {
        // A master's refresh re-reads its details; the service queries follow below.
        if (dataset == tblComponents || dataset == tblMedia || dataset == tblInstallations ||
            dataset == qryServiceDue || dataset == qryServiceCheck)
            continue;
        // Masters refresh their linked details in turn, so tblComponents, tblMedia and
        // tblInstallations are skipped.
        dataset->refresh();
    }
    // Re-read rather than reopened, so their grids keep their rows; "Today" moves on.
    qryServiceDueBeforeOpen();
    qryServiceDue->refresh();
    qryServiceCheck->refresh();
    // The seen values move on only after every refresh has succeeded; after a failure, the next
    // enabled tick tries again.
    m_seenDataVersion = version;
    m_seenDay = day;
    m_lastRefresh = QTime::currentTime();
    RefreshTimer->start();
}

void TmodMain::qryServiceDueBeforeOpen()
{
    // m_today is read rather than the system date, so a clock set by setClock also moves the due
    // list.
    qryServiceDue->setParameter(Today, m_today());
}

QVariant TmodMain::tblInServiceCalcFields(const std::function<QVariant(const QString&)>& read)
{
    // Both values are joined with nothing between them; a part "Monitor" with no software gives
    // "Monitor".
    return read(QStringLiteral("Component")).toString() +
           read(QStringLiteral("Software")).toString();
}

void TmodMain::setClock(std::function<QDate()> today)
{
    // The new clock drives refreshIsDue, refreshPass and qryServiceDueBeforeOpen from the next
    // call on.
    m_today = std::move(today);
}
