/*
 * Drives the inventory data module through its whole life against a real database that a temporary
 * directory holds: creating it, refresh timer ticks, edits and browsing. ModuleFixture builds that
 * database and writes its directory into the settings before any TmodMain is made, so every test
 * constructs the fixture first. A second connection, other, plays another program whose writes the
 * module must notice. othersWrite waits until the module's connection has seen such a write, and
 * only then does a test call RefreshTimerTimer, so a tick's outcome never hangs on timing.
 * fileBytes takes a snapshot that later proves a step wrote nothing.
 */
#include "Data.h"
#include "InventoryDatabase.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/WriteTransaction.h"
#include "settings/SettingsStore.h"

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// A database made through the real schema in a temporary directory that the settings name as
// the database directory, and a connection standing for another program.
class ModuleFixture
{
public:
    // The order matters: settings are cleared first, the schema is created through other, and the
    // directory is written last and synced so the module's SettingsStore reads it when it opens.
    ModuleFixture()
    {
        TestEnvironment::clearSettings();
        TestDatabaseServer::prepareDirectory(dir.path());
        other = InventoryDatabase::create(dir.path());
        if (TestDatabaseServer::onServer())
            watcher = InventoryDatabase::open(dir.path());
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), dir.path());
        settings.sync();
    }

    // Inserts through the other-program connection and returns the new row's key, which tests use
    // as a foreign key in later rows.
    int insert(const QString& table, const QVariantMap& values)
    {
        return insertRow(*other, table, values);
    }
    // Adds a Computers row named name; the extras in more are copied first, so a Name key among
    // them is replaced.
    int machine(const QString& name, const QVariantMap& more = {})
    {
        QVariantMap values = more;
        values.insert(QStringLiteral("Name"), name);
        return insert(QStringLiteral("Computers"), values);
    }
    // Reads one value through the other-program connection, so the result shows what was committed
    // rather than what the module caches.
    QVariant value(const QString& sql)
    {
        return other->selectValue(sql, {}, QStringLiteral("test"));
    }

    // The database as it lies on disk, once the other program's log is emptied into it; on a
    // server, the changes a third connection has heard of (any program's commit counts).
    QByteArray fileBytes()
    {
        if (watcher) {
            // A commit signals the listening sessions, which pass its notice on once idle:
            // time for that, then a round trip, so every notice committed before is counted.
            QTest::qWait(100);
            watcher->selectValue(QStringLiteral("SELECT 1"), {}, QStringLiteral("test"));
            return QByteArray::number(watcher->dataVersion());
        }
        // On SQLite the snapshot is the main file's bytes followed by the WAL file's size, so a
        // write that stays in the log still changes the result.
        QFile file(InventoryDatabase::filePath(dir.path()));
        file.open(QIODevice::ReadOnly);
        return file.readAll() + QByteArray::number(QFile(file.fileName() + "-wal").size());
    }

    QTemporaryDir dir;
    std::unique_ptr<DatabaseConnection> other;
    std::unique_ptr<DatabaseConnection> watcher; // on a server
};

// Runs another program's write and waits until the module's connection has heard of it: on a
// server the commit's notice reaches it a moment later (SQLite knows at once).
template <typename Write> void othersWrite(TmodMain& mod, Write write)
{
    // Without this wait a tick could run before the module learns of the commit and see nothing to
    // refresh; QTRY_VERIFY polls until the version differs or its timeout fails the test.
    const int heard = mod.connection()->dataVersion();
    write();
    QTRY_VERIFY(mod.connection()->dataVersion() != heard);
}

// Lists field's value in every row of ds in its current order; the tests compare it with an
// expected list.
QStringList names(Dataset& ds, const QString& field = QStringLiteral("Name"))
{
    return columnValues(ds, field);
}
} // namespace

// Each slot builds its own fixture and module, so no state carries from one test to the next.
class tst_DataModule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the creation order through beforeOpen, then that every dataset is open, the timer
    // runs, the help file is set and the two data sources are bound to the in-service table and
    // the parts query.
    void opensEveryDatasetInOrder()
    {
        ModuleFixture fx;
        TmodMain mod;
        // The module registers itself as the instance when it is constructed, before modMainCreate
        // runs.
        QCOMPARE(TmodMain::instance(), &mod);
        QStringList opened;
        for (Dataset* ds : mod.datasets())
            connect(ds, &Dataset::beforeOpen, this, [&opened, ds] { opened << ds->objectName(); });
        mod.modMainCreate();
        QCOMPARE(opened,
                 (QStringList{"tblItems", "tblProducts", "tblComputers", "tblComponents",
                              "tblMedia", "tblVendors", "tblInstallations", "tblInService",
                              "tblVendorList", "qryServiceCheck", "qryServiceDue", "qryParts"}));
        for (Dataset* ds : mod.datasets())
            QVERIFY2(ds->isActive(), qPrintable(ds->objectName()));
        QVERIFY(mod.RefreshTimer->isActive());
        QVERIFY(mod.helpFile().endsWith(QLatin1String("help/Quillmoor.qch")));
        QCOMPARE(mod.srcService->dataset(), static_cast<Dataset*>(mod.tblInService));
        QCOMPARE(mod.srcParts->dataset(), static_cast<Dataset*>(mod.qryParts));
    }

    // A table that cannot be read stops the creation there: the engine's message, the
    // datasets after it closed, no timer; help is already set.
    void stopsAtTheFirstTableThatFails()
    {
        // Dropping Vendors from the other connection inside tblVendors' beforeOpen makes that one
        // open fail, after the five tables before it are already open.
        ModuleFixture fx;
        TmodMain mod;
        connect(mod.tblVendors, &Dataset::beforeOpen, this, [&fx] {
            fx.other->execute(QStringLiteral("DROP TABLE \"Vendors\""), {}, QStringLiteral("test"));
        });
        QString error;
        try {
            mod.modMainCreate();
        } catch (const AppError& e) {
            error = e.message();
        }
        // The wording comes from the engine, so it differs between a server and SQLite.
        QVERIFY2(error.contains(TestDatabaseServer::onServer()
                                    ? QLatin1String("relation \"Vendors\" does not exist")
                                    : QLatin1String("no such table: Vendors")),
                 qPrintable(error));
        QStringList open;
        for (Dataset* ds : mod.datasets()) {
            if (ds->isActive())
                open << ds->objectName();
        }
        QCOMPARE(open, (QStringList{"tblItems", "tblProducts", "tblComputers", "tblComponents",
                                    "tblMedia"}));
        QVERIFY(!mod.RefreshTimer->isActive());
        QVERIFY(!mod.helpFile().isEmpty());
    }

    // No fixture here: the settings point at an empty directory with no database, so creation has
    // to fail instead of making a new file.
    void missingDatabaseIsAClearError()
    {
        QTemporaryDir empty;
        TestEnvironment::clearSettings();
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), empty.path());
        settings.sync();
        TmodMain mod;
        try {
            mod.modMainCreate();
            QFAIL("opened a database that does not exist");
        } catch (const AppError& e) {
            // The error names the missing database file.
            QVERIFY2(e.message().contains(QLatin1String("Corvantis.sqlite")),
                     qPrintable(e.message()));
        }
        QVERIFY(!mod.tblItems->isActive());
        // Opening failed without creating the file as a side effect.
        QVERIFY(!QFile::exists(InventoryDatabase::filePath(empty.path())));
    }

    // The expected intervals fit the rate in seconds plus three: zero gives 3000 ms and 10 gives
    // 13000 ms, and an absent rate gives 4000 ms, as one would. Out-of-range results are clamped.
    void refreshInterval_data()
    {
        QTest::addColumn<QString>("rate"); // empty: absent
        QTest::addColumn<int>("interval");
        QTest::newRow("absent") << QString() << 4000;
        QTest::newRow("zero") << "0" << 3000;
        QTest::newRow("ten") << "10" << 13000;
        // Bounded to [1 s, 1 h]: a zero interval spins a core, a negative one never ticks.
        QTest::newRow("minus three") << "-3" << 1000;
        // -10 plus three is -7 s, which is clamped up to 1000 ms like -3.
        QTest::newRow("minus ten") << "-10" << 1000;
        QTest::newRow("a day") << "86400" << 3600000;
        // INT_MAX seconds would overflow as milliseconds; the row expects the one-hour cap instead
        // of a wrapped value.
        QTest::newRow("huge") << "2147483647" << 3600000;
    }
    void refreshInterval()
    {
        QFETCH(QString, rate);
        QFETCH(int, interval);
        ModuleFixture fx;
        // An empty rate leaves the key unwritten, so the module's default applies instead of an
        // empty string.
        if (!rate.isEmpty()) {
            SettingsStore settings;
            settings.writeString(QStringLiteral("Refresh Rate"), rate);
        }
        TmodMain mod;
        mod.modMainCreate();
        QCOMPARE(mod.RefreshTimer->interval(), interval);
    }

    // The timer stays off while any editable dataset, the spare parts query included, is
    // being edited, and starts once the last edit ends.
    void timerStaysOffThroughNestedEdits()
    {
        // The component with ComputerID -1 is the one row the spare parts query shows, so qryParts
        // has a row to edit.
        ModuleFixture fx;
        fx.machine(QStringLiteral("Alpha"));
        fx.insert(QStringLiteral("Components"),
                  {{"ComputerID", -1}, {"Description", QStringLiteral("Spare disk")}});
        TmodMain mod;
        mod.modMainCreate();
        QVERIFY(mod.RefreshTimer->isActive());

        mod.tblComputers->edit();
        QVERIFY(!mod.RefreshTimer->isActive());
        // Two datasets are now in edit; posting the first must not start the timer while qryParts
        // is still editing.
        mod.qryParts->edit();
        mod.tblComputers->setValue(QStringLiteral("Location"), QStringLiteral("Lab 2"));
        mod.tblComputers->post();
        QVERIFY(!mod.RefreshTimer->isActive());
        mod.tblInService->cancel(); // not editing: no effect on the timer
        QVERIFY(!mod.RefreshTimer->isActive());
        mod.qryParts->setValue(QStringLiteral("Description"), QStringLiteral("Spare SSD"));
        mod.qryParts->post();
        // The last edit has ended, so the timer runs again, and the value below shows the query's
        // post reached the table.
        QVERIFY(mod.RefreshTimer->isActive());
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Description\" FROM \"Components\"")).toString(),
                 QStringLiteral("Spare SSD"));

        // A closed table keeps it off too.
        mod.tblVendorList->close();
        mod.tblComputers->edit();
        mod.tblComputers->cancel();
        QVERIFY(!mod.RefreshTimer->isActive());
    }

    void itemDescription_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("software");
        QTest::addColumn<QString>("expected");
        // item names a Components row and software a SoftwareProducts row, -1 meaning neither;
        // keys start at 1 in the fresh database, so 1 names the single row of each.
        QTest::newRow("a part") << 1 << -1 << "Hard disk";
        QTest::newRow("a product") << -1 << 1 << "Office Suite";
        QTest::newRow("neither") << -1 << -1 << "";
        // Item 99 matches no component, so the description is empty, not an error.
        QTest::newRow("a part that is gone") << 99 << -1 << "";
    }
    void itemDescription()
    {
        QFETCH(int, item);
        QFETCH(int, software);
        QFETCH(QString, expected);
        ModuleFixture fx;
        const int machine = fx.machine(QStringLiteral("Alpha"));
        fx.insert(QStringLiteral("Components"),
                  {{"ComputerID", machine}, {"Description", QStringLiteral("Hard disk")}});
        fx.insert(QStringLiteral("SoftwareProducts"),
                  {{"ProductName", QStringLiteral("Office Suite")}});
        const int vendor =
            fx.insert(QStringLiteral("Vendors"),
                      {{"Organisation", QStringLiteral("Acme")}, {"Phone", QStringLiteral("555")}});
        // One open job ties together the machine, vendor, part and product, so all three lookup
        // fields of the in-service table can be checked on the one row.
        fx.insert(QStringLiteral("Service"), {{"ComputerID", machine},
                                              {"ItemID", item},
                                              {"SoftwareID", software},
                                              {"VendorID", vendor},
                                              {"Done", false}});
        TmodMain mod;
        mod.modMainCreate();
        QCOMPARE(mod.tblInService->value(QStringLiteral("ItemDescription")).toString(), expected);
        QCOMPARE(mod.tblInService->value(QStringLiteral("ComputerName")).toString(),
                 QStringLiteral("Alpha"));
        QCOMPARE(mod.tblInService->value(QStringLiteral("VendorPhone")).toString(),
                 QStringLiteral("555"));
    }

    // With today at 2024-05-10, only the two dates before it are due; the row dated today is not,
    // and the row with no date is never due.
    void serviceDueIsStrictlyBeforeToday()
    {
        ModuleFixture fx;
        const QVariantMap rows[] = {
            {{"Name", "Yesterday"}, {"Next Service", QDate(2024, 5, 9)}},
            {{"Name", "today"}, {"Next Service", QDate(2024, 5, 10)}},
            {{"Name", "Tomorrow"}, {"Next Service", QDate(2024, 5, 11)}},
            {{"Name", "Never"}},
            {{"Name", "ancient"}, {"Next Service", QDate(1999, 12, 31)}},
        };
        for (const QVariantMap& row : rows)
            fx.insert(QStringLiteral("Computers"), row);
        QDate today(2024, 5, 10);
        TmodMain mod;
        mod.setClock([&today] { return today; });
        mod.modMainCreate();
        // The expected lists run in case-insensitive name order: "ancient" comes before
        // "Yesterday".
        QCOMPARE(names(*mod.qryServiceDue), (QStringList{"ancient", "Yesterday"}));

        // The clock is a function read each time the query opens, so moving today and reopening is
        // enough to re-evaluate.
        today = QDate(2024, 5, 12);
        mod.qryServiceDue->close();
        mod.qryServiceDue->open();
        QCOMPARE(names(*mod.qryServiceDue),
                 (QStringList{"ancient", "today", "Tomorrow", "Yesterday"}));
    }

    // Only an exact "Needs Checking" counts: other case, a trailing space, another status or none
    // are left out.
    void serviceCheckIsExact()
    {
        ModuleFixture fx;
        for (const char* status : {"Needs Checking", "needs checking", "Needs Checking ", "OK"})
            fx.machine(QString::fromLatin1(status), {{"Status", QString::fromLatin1(status)}});
        fx.machine(QStringLiteral("No status"));
        fx.machine(QStringLiteral("Another"), {{"Status", QStringLiteral("Needs Checking")}});
        TmodMain mod;
        mod.modMainCreate();
        QCOMPARE(names(*mod.qryServiceCheck), (QStringList{"Another", "Needs Checking"}));
    }

    // Another program's changes reach the grids at the next tick, each keeping its row; done
    // jobs never show.
    void tickPicksUpOtherProgramsChanges()
    {
        // Machines sort by name to Bravo, Delta, Echo, so Delta is at row 1; inserting Alpha moves
        // it to row 2.
        ModuleFixture fx;
        const int vendor = fx.insert(QStringLiteral("Vendors"), {{"Organisation", "Acme"}});
        for (const char* name : {"Delta", "Echo", "Bravo"})
            fx.machine(QString::fromLatin1(name));
        // Every job points at machine 1, so all three join to the same machine and only the Done
        // flag decides which show.
        const QVariantMap job = {{"ComputerID", 1}, {"VendorID", vendor}};
        for (const auto& [item, done] :
             {std::pair{3, false}, std::pair{1, true}, std::pair{2, false}}) {
            QVariantMap row = job;
            row.insert(QStringLiteral("ItemID"), item);
            row.insert(QStringLiteral("Done"), done);
            row.insert(QStringLiteral("Technician"), QStringLiteral("T%1").arg(item));
            fx.insert(QStringLiteral("Service"), row);
        }
        TmodMain mod;
        mod.modMainCreate();
        // Item 1's job is done and hidden; the other two show by technician.
        QCOMPARE(names(*mod.tblInService, QStringLiteral("Technician")), (QStringList{"T2", "T3"}));
        QVERIFY(mod.tblComputers->locate(QStringLiteral("Name"), QStringLiteral("Delta")));
        QCOMPARE(mod.tblComputers->currentRow(), 1);

        othersWrite(mod, [&] {
            fx.machine(QStringLiteral("Alpha"));
            fx.other->execute(
                QStringLiteral("UPDATE \"Service\" SET \"Done\" = 1 WHERE \"ItemID\" = 2"), {},
                QStringLiteral("test"));
        });
        // The tick is called by hand instead of waiting for the timer, once othersWrite has made
        // sure the change is known.
        mod.RefreshTimerTimer();

        QCOMPARE(mod.tblComputers->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("Delta"));
        // The grid kept Delta as the current row by its value even though its index moved from 1
        // to 2.
        QCOMPARE(mod.tblComputers->currentRow(), 2);
        QCOMPARE(names(*mod.tblInService, QStringLiteral("Technician")), QStringList{"T3"});
        QVERIFY(mod.RefreshTimer->isActive());
    }

    // A machine due from today on shows once the day changes, with no write to set it off.
    void dayChangeRunsAPass()
    {
        ModuleFixture fx;
        fx.machine(QStringLiteral("Alpha"), {{"Next Service", QDate(2024, 5, 10)}});
        // Two seconds before midnight: one second more stays on 2024-05-10, three more reach
        // 2024-05-11.
        QDateTime now(QDate(2024, 5, 10), QTime(23, 59, 58));
        TmodMain mod;
        mod.setClock([&now] { return now.date(); });
        mod.modMainCreate();
        QVERIFY(mod.qryServiceDue->isEmpty());

        now = now.addSecs(1); // still the same day: an idle tick
        mod.RefreshTimerTimer();
        // The same day and no write means the tick does nothing, so the machine due on the 10th is
        // not yet before today.
        QVERIFY(mod.qryServiceDue->isEmpty());

        now = now.addSecs(2); // past midnight
        mod.RefreshTimerTimer();
        // The date moved past the machine's service date, so the tick reran the query without any
        // write.
        QCOMPARE(names(*mod.qryServiceDue), QStringList{"Alpha"});
        QVERIFY(mod.RefreshTimer->isActive());
    }

    // A tick set off by another program's write never posts what the user is typing, in any
    // editable dataset; the pass waits until the edit ends.
    void tickWaitsForAnEdit_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::newRow("a table") << "tblComputers";
        QTest::newRow("the service check query") << "qryServiceCheck";
        QTest::newRow("the service due query") << "qryServiceDue";
    }
    void tickWaitsForAnEdit()
    {
        QFETCH(QString, dataset);
        ModuleFixture fx;
        // Alpha is both flagged for checking and overdue, so it is the current row in each dataset
        // the rows name.
        fx.machine(QStringLiteral("Alpha"), {{"Status", QStringLiteral("Needs Checking")},
                                             {"Next Service", QDate(2020, 1, 1)}});
        TmodMain mod;
        mod.modMainCreate();
        auto* ds = mod.findChild<Dataset*>(dataset);
        QVERIFY(ds);
        ds->edit();
        // The value stays in the edit buffer; the check below reads the database to show it was
        // not posted.
        ds->setValue(QStringLiteral("Name"), QStringLiteral("Half typ"));
        othersWrite(mod, [&] { fx.machine(QStringLiteral("Beta")); });

        mod.RefreshTimerTimer();
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" = 1"))
                     .toString(),
                 QStringLiteral("Alpha"));

        ds->cancel();
        // After cancel the refresh is re-enabled by hand before the next tick, which then picks up
        // Beta's insert.
        mod.EnableRefresh();
        mod.RefreshTimerTimer();
        QCOMPARE(mod.tblComputers->rowCount(), 2);
    }

    // Two other programs change the spare parts while the user scrolls them: one adds parts
    // that sort before the rows shown, the other removes parts already scrolled past. Every
    // part shows once, in order: none twice, none missing.
    void scrollingWhileOthersWriteShowsEachRowOnce()
    {
        ModuleFixture fx;
        QStringList expected;
        // Zero-padded names P00..P39 sort in the same order as they were inserted.
        for (int i = 0; i < 40; ++i) {
            expected << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
            fx.insert(QStringLiteral("Components"),
                      {{"ComputerID", -1}, {"Description", expected.last()}});
        }
        // A separate connection makes the deletes, so two other programs write to the table.
        const std::unique_ptr<DatabaseConnection> third = InventoryDatabase::open(fx.dir.path());
        TmodMain mod;
        mod.modMainCreate();
        mod.qryParts->close();
        // A block of four rows forces many reads across the forty rows, each of which sees the
        // latest writes.
        mod.qryParts->setBlockSize(4);
        mod.qryParts->open();
        QVERIFY(mod.qryParts->readsByKey());

        QStringList seen;
        for (int step = 0;; ++step) {
            seen << mod.qryParts->value(QStringLiteral("Description")).toString();
            // The inserted rows have ComputerID -2, and the expected list holds only the forty P
            // rows, so they never show.
            if (step < 20)
                fx.insert(QStringLiteral("Components"),
                          {{"ComputerID", -2}, {"Description", QStringLiteral("New")}});
            else
                third->execute(
                    QStringLiteral("DELETE FROM \"Components\" WHERE \"Description\" = ?"),
                    {seen.at(step - 3)}, QStringLiteral("test"));
            if (mod.qryParts->isLast())
                break;
            mod.qryParts->next();
        }
        QCOMPARE(seen, expected);
    }

    // When the current row of the due list leaves it (another program moved its service on),
    // the pass reads what the visible rows cost, not the whole list, and lands on the row
    // that took its place.
    void passCostWhenTheCurrentRowLeaves()
    {
        ModuleFixture fx;
        {
            // One transaction for the 2000 inserts keeps the setup to a single commit.
            WriteTransaction transaction(*fx.other);
            for (int i = 0; i < 2000; ++i)
                fx.machine(QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')),
                           {{"Next Service", QDate(2020, 1, 1)}});
            transaction.commit();
        }
        TmodMain mod;
        mod.modMainCreate();
        QVERIFY(mod.qryServiceDue->readsByKey());
        // Row 10, counting from zero, is M0010; its service date moves beyond the due window, so
        // it leaves the list.
        mod.qryServiceDue->moveTo(10);
        const QVariant id = mod.qryServiceDue->value(QStringLiteral("ID"));
        othersWrite(mod, [&] {
            fx.other->execute(
                QStringLiteral("UPDATE \"Computers\" SET \"Next Service\" = ? WHERE \"ID\" = ?"),
                {QDate(2099, 1, 1), id}, QStringLiteral("test"));
        });
        const qint64 before = mod.qryServiceDue->rowsRead();

        mod.RefreshTimerTimer();
        const qint64 read = mod.qryServiceDue->rowsRead() - before;
        // The pass may read at most three blocks of rows, which proves it did not reread all 2000.
        QVERIFY2(read <= 3 * mod.qryServiceDue->blockSize(), qPrintable(QString::number(read)));
        QCOMPARE(mod.qryServiceDue->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("M0011"));
        // The row after the one that left, M0011, now holds index 10.
        QCOMPARE(mod.qryServiceDue->currentRow(), 10);
    }

    void tickRunsOnlyWhenDue_data()
    {
        // changed marks another program's write, editing an open edit and modal a shown modal
        // dialog; refreshes gives the expected outcome.
        QTest::addColumn<bool>("changed");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("nothing changed") << false << false << false << false;
        QTest::newRow("another program wrote") << true << false << false << true;
        QTest::newRow("a row is being edited") << true << true << false << false;
        QTest::newRow("a modal dialog is open") << true << false << true << false;
    }
    void tickRunsOnlyWhenDue()
    {
        QFETCH(bool, changed);
        QFETCH(bool, editing);
        QFETCH(bool, modal);
        QFETCH(bool, refreshes);
        ModuleFixture fx;
        fx.machine(QStringLiteral("Alpha"));
        TmodMain mod;
        mod.modMainCreate();
        QSignalSpy refreshed(mod.tblComputers, &Dataset::afterRefresh);
        // The dialog is only shown when modal is set; otherwise it exists without being shown.
        QDialog dialog;
        if (modal) {
            dialog.setModal(true);
            dialog.show();
        }
        if (editing)
            mod.tblComputers->edit();
        if (changed)
            othersWrite(mod, [&] { fx.machine(QStringLiteral("Beta")); });
        // The snapshot is taken after the other program's write, so only writes made by the tick
        // can change it.
        const QByteArray before = fx.fileBytes();

        mod.RefreshTimerTimer();
        QCOMPARE(refreshed.count(), refreshes ? 1 : 0);
        QCOMPARE(mod.tblComputers->rowCount(), refreshes ? 2 : 1);
        // The tick writes nothing whether it refreshed or not.
        QCOMPARE(fx.fileBytes(), before);
    }

    // Creating the module, browsing every grid and a refresh pass write nothing.
    void browsingNeverWrites()
    {
        ModuleFixture fx;
        // Every third component (i divisible by 3) gets ComputerID -1, making it a spare part, so
        // the parts query has rows too.
        for (int i = 0; i < 30; ++i) {
            const int machine = fx.machine(QStringLiteral("M%1").arg(i),
                                           {{"Next Service", QDate(2020, 1, 1)},
                                            {"Status", QStringLiteral("Needs Checking")}});
            fx.insert(QStringLiteral("Components"),
                      {{"ComputerID", i % 3 ? machine : -1}, {"Description", "Part"}});
        }
        // Truncating the WAL first puts every setup write in the main file, so the snapshot below
        // changes only if the module writes.
        if (!TestDatabaseServer::onServer())
            fx.other->execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {},
                              QStringLiteral("test"));
        const QByteArray before = fx.fileBytes();
        {
            TmodMain mod;
            mod.modMainCreate();
            for (Dataset* ds : mod.datasets()) {
                ds->last();
                ds->first();
                ds->next();
            }
            // Posting a field set to its own value must write nothing.
            mod.tblComputers->edit();
            mod.tblComputers->setValue(QStringLiteral("Name"),
                                       mod.tblComputers->value(QStringLiteral("Name")));
            mod.tblComputers->post();
            mod.RefreshTimerTimer();
            for (Dataset* ds : mod.datasets())
                ds->refresh();
            // first then next leaves tblComputers on row 1, and the refresh keeps it there.
            QCOMPARE(mod.tblComputers->currentRow(), 1);
        }
        // The module is destroyed inside the block, so anything it flushes on close also counts.
        QCOMPARE(fx.fileBytes(), before);
    }

    // On the real schema: blanks are stored as NULL (the schema refuses ''), only the changed
    // field is written, and another user's change is not overwritten.
    void editsOnTheRealSchema()
    {
        ModuleFixture fx;
        const int id = fx.machine(
            QStringLiteral("Alpha"),
            {{"Serial Number", "S1"}, {"Location", "Lab"}, {"Purchase Date", QDate(2021, 2, 3)}});
        TmodMain mod;
        mod.modMainCreate();
        Dataset& machines = *mod.tblComputers;
        machines.edit();
        // An empty string and an invalid date are blanks; post stores them as NULL.
        machines.setValue(QStringLiteral("Location"), QString());
        machines.setValue(QStringLiteral("Purchase Date"), QDate());
        // The other program changes Serial Number while the edit is open; the post writes only the
        // two changed fields, so S2 survives.
        fx.other->execute(QStringLiteral("UPDATE \"Computers\" SET \"Serial Number\" = 'S2'"), {},
                          QStringLiteral("test"));
        machines.post();
        QCOMPARE(fx.value(QStringLiteral("SELECT coalesce(\"Location\", 'null') || ' ' || "
                                         "coalesce(\"Purchase Date\", 'null') || ' ' || "
                                         "\"Serial Number\" FROM \"Computers\""))
                     .toString(),
                 QStringLiteral("null null S2"));

        // Now this edit changes the field the other program wrote, so post finds a conflict.
        machines.edit();
        machines.setValue(QStringLiteral("Serial Number"), QStringLiteral("Mine"));
        try {
            machines.post();
            QFAIL("overwrote another user's change");
        } catch (const AppError& e) {
            QVERIFY(e.message().contains(QLatin1String("another user")));
        }
        // A refused post leaves the dataset in edit, keeping the user's typing.
        QCOMPARE(machines.state(), Dataset::State::Edit);
        machines.cancel();
        // After cancel and refresh the other program's value shows, and the row is still the same
        // machine.
        machines.refresh();
        QCOMPARE(machines.value(QStringLiteral("Serial Number")).toString(), QStringLiteral("S2"));
        QCOMPARE(machines.value(QStringLiteral("ID")).toInt(), id);
    }
};

// Q_OBJECT in a source file needs the moc include that follows, which supplies the class's
// meta-object code.
CORVANTIS_TEST_MAIN(tst_DataModule)
#include "tst_DataModule.moc"
