#pragma once

#include "data/DataSource.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/SqlEngine.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QTime>
#include <functional>
#include <memory>

class DatabaseConnection;
class DatabaseUsers;
class QTimer;

// Quillmoor's data module: its one store of open datasets. The main window, its panes and the
// find window bind to these datasets through the data sources; the record commands read the
// current rows' keys from them and re-read them after each change. Created once at start-up,
// before the main window, and kept until the program ends; the global instance is instance().
//
// The components below keep the names windows know them by; they are owned by the module and
// live as long as it does. The module owns the connection its datasets read through.
//
// Refresh timer: ticks every ("Refresh Rate" + 3) seconds while enabled, kept between 1 s and
// 1 hour (a setting of -3 or below would spin or stop the timer; a huge one would wrap round).
// A tick re-reads the datasets (keeping every grid's current row) only when another program or
// user has changed the database, or the day has changed, since the last pass, and no dataset
// (the read-mostly queries included) is being edited and no modal dialog is open; an idle tick
// costs one look at SQLite's data version. Editing a dataset stops the timer;
// posting or cancelling starts it again once no editable dataset is in edit state.
class TmodMain : public QObject
{
    Q_OBJECT

public:
    explicit TmodMain(QObject* parent = nullptr);
    // Drops pending edits, closes the datasets, then the connection.
    ~TmodMain() override;

    // The module created at start-up; null before and after it.
    static TmodMain* instance();

    // The creation handler: notes the help location, opens the database in the directory
    // GetNetworkDirectory names and opens every dataset in creation order, sets the timer's
    // interval and starts it. Throws AppError with the engine's message at the first step that
    // fails (directory or database missing, a table that cannot be read); the datasets after
    // it stay closed and the timer stays off. May run again (after a failure or a repair).
    void modMainCreate();

    // Stops the timer (bound to the start of an edit of every dataset with refresh events).
    void DisableRefresh();
    // Starts the timer when every editable dataset (the tables and qryParts) is open and in
    // browse state; otherwise stops it (bound to post, cancel and delete of those datasets).
    void EnableRefresh();
    // The timer's tick: the refresh pass when the gate above lets it. Errors are logged as
    // warnings and swallowed; a pass that fails leaves the timer off until EnableRefresh.
    void RefreshTimerTimer();
    // The timer's interval in milliseconds for a "Refresh Rate" setting, within the bounds
    // above.
    static int refreshIntervalMs(int refreshRate);
    static constexpr int MinRefreshIntervalMs = 1000;
    static constexpr int MaxRefreshIntervalMs = 3600 * 1000;
    // Sets qryServiceDue's "Today" to today's date (bound to its opening).
    void qryServiceDueBeforeOpen();
    // "ItemDescription" of a service row: the part's description followed directly by the
    // product's name; a job concerns one of them, so it shows whichever applies.
    static QVariant tblInServiceCalcFields(const std::function<QVariant(const QString&)>& read);

    // The clock that gives today's date (tests fix it); by default the system's.
    void setClock(std::function<QDate()> today);
    // Every dataset, in creation (and opening) order; Repair Databases closes and reopens them.
    const QList<Dataset*>& datasets() const { return m_datasets; }
    // While the database is open, the program is registered as one of its users
    // (InventoryDatabase::registerUser); Repair Databases counts the registrations. A
    // registration that cannot be made (a directory this user may only read) is logged, and
    // the database opens all the same.
    // The connection the datasets use; null until modMainCreate opens it.
    DatabaseConnection* connection() const { return m_connection.get(); }
    // Where the application's help is: the program folder's help pages. Set first, so help
    // works even when the data does not.
    const QString& helpFile() const { return m_helpFile; }
    // The time of the module's creation or of its last refresh pass.
    QTime LastRefresh() const { return m_lastRefresh; }

    // Components, in creation order.
    DataSource* const srcItems;
    TableDataset* const tblItems;
    TableDataset* const tblProducts;
    DataSource* const srcProducts;
    TableDataset* const tblComputers;
    DataSource* const srcComputers;
    DataSource* const srcComponents;
    TableDataset* const tblComponents;
    DataSource* const srcMedia;
    TableDataset* const tblMedia;
    TableDataset* const tblVendors;
    DataSource* const srcVendors;
    TableDataset* const tblInstallations;
    DataSource* const srcInstallations;
    DataSource* const srcParts;
    DataSource* const srcService;
    TableDataset* const tblInService;
    DataSource* const srcServiceDue;
    DataSource* const srcServiceCheck;
    TableDataset* const tblVendorList;
    DataSource* const srcVendorList;
    QTimer* const RefreshTimer;
    QueryDataset* const qryServiceCheck;
    QueryDataset* const qryServiceDue;
    QueryDataset* const qryParts;

private:
    void defineTables();
    void defineQueries();
    // The queries' statements in the engine's SQL; only while they are closed.
    void setQueryStatements(SqlEngine engine);
    void defineServiceFields();
    void bindRefreshEvents();
    bool refreshIsDue();
    void refreshPass();
    bool editableDatasetsInBrowse() const;
    bool noDatasetEditing() const;

    std::unique_ptr<DatabaseConnection> m_connection;
    std::unique_ptr<DatabaseUsers> m_user;
    QList<Dataset*> m_datasets;         // creation order
    QList<Dataset*> m_editableDatasets; // those EnableRefresh counts
    std::function<QDate()> m_today;
    QString m_helpFile;
    QTime m_lastRefresh;
    int m_seenDataVersion = 0;
    QDate m_seenDay; // "today" at the last pass
};
