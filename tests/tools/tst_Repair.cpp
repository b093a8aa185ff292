#include "MainWindowFixture.h"
#include "QuillmoorStartup.h"
#include "TestDatabaseServer.h"
#include "TestMain.h"

#include "data/Dataset.h"
#include "db/DatabaseUsers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>

namespace {
const QString Refused = QStringLiteral(
    "Databases not repaired.\nThere are currently %1 other applications using the Corvantis "
    "databases. To repair the databases please ensure that all other applications are closed "
    "first.");

// Another program holding the database: a process of its own registered as a user, with a
// settings folder of its own when given one (as on another machine; on a server it connects
// over TCP as every test program does).
class OtherProgram
{
public:
    explicit OtherProgram(const QString& directory, const QString& settingsFolder = {})
    {
        if (!settingsFolder.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settingsFolder);
            process.setProcessEnvironment(environment);
        }
        process.start(QStringLiteral(DATABASE_USER_HELPER), {directory});
        QVERIFY(process.waitForStarted());
        QVERIFY(process.waitForReadyRead(10000));
        QCOMPARE(process.readLine().trimmed(), QByteArray("ready"));
    }
    ~OtherProgram()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            process.waitForFinished();
        }
    }
    QProcess process;
};

QStringList closedDatasets(TmodMain& module)
{
    QStringList closed;
    for (const Dataset* dataset : module.datasets()) {
        if (!dataset->isActive())
            closed << dataset->objectName();
    }
    return closed;
}

QStringList computerIndexes(DatabaseConnection& db)
{
    return rowTexts(db, db.onServer()
                            ? QStringLiteral("SELECT indexname AS name FROM pg_indexes WHERE "
                                             "tablename = 'Computers' AND indexname <> "
                                             "'Computers_pkey' ORDER BY name")
                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' "
                                             "AND tbl_name = 'Computers' AND sql IS NOT NULL "
                                             "ORDER BY name"));
}

void setEngineDirectory(const QString& directory)
{
    SettingsStore engine(QStringLiteral("Software/Borland/Database Engine"));
    engine.writeString(QStringLiteral("DLLPath"), directory);
    engine.sync();
}
} // namespace

class tst_Repair : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedWhileAnotherProgramUsesTheDatabase_data()
    {
        QTest::addColumn<bool>("otherProcess");
        QTest::newRow("registered in this process") << false;
        QTest::newRow("registered by another process") << true;
    }

    // The running program counts itself; one more user is one other application, and nothing
    // is closed.
    void refusedWhileAnotherProgramUsesTheDatabase()
    {
        QFETCH(bool, otherProcess);
        MainWindowFixture fx;
        fx.open();
        fx.window->setStatusText(QStringLiteral("Before"));
        std::unique_ptr<DatabaseUsers> sameProcess;
        std::unique_ptr<OtherProgram> other;
        if (otherProcess)
            other = std::make_unique<OtherProgram>(fx.dir.path());
        else
            sameProcess =
                std::make_unique<DatabaseUsers>(fx.dir.path(), QStringLiteral("Mossgrove"));
        QSignalSpy closing(fx.window.get(), &TfrmMain::repairClosingDatabases);

        fx.window->command(QStringLiteral("RepairDatabases1"))->trigger();

        QCOMPARE(TestEnvironment::messages().texts(), QStringList{Refused.arg(1)});
        QCOMPARE(closing.count(), 0);
        QCOMPARE(closedDatasets(*fx.module), QStringList());
        QCOMPARE(fx.window->statusText(), QStringLiteral("Before"));
    }

    void twoOthersAreCountedAsTwo()
    {
        MainWindowFixture fx;
        fx.open();
        OtherProgram first(fx.dir.path());
        DatabaseUsers second(fx.dir.path(), QStringLiteral("Fennickel"));
        fx.window->RepairDatabases1Click();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{Refused.arg(2)});
    }

    // Two machines: another program, with settings of its own, has the database open (on a
    // server, a session of its own over TCP). Repair is refused and changes nothing while it is
    // connected, and runs once it has closed.
    void refusedWhileAnotherMachineIsConnectedAndAllowedOnceItCloses()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        auto db = InventoryDatabase::create(dir.path());
        const QStringList indexes = computerIndexes(*db);
        db->execute(QStringLiteral("DROP INDEX \"Computers.ComputerName\""), {},
                    QStringLiteral("test"));
        {
            SettingsStore settings;
            settings.writeString(QStringLiteral("Network Directory"), dir.path());
            settings.sync();
        }
        TmodMain module;
        module.modMainCreate();
        module.RefreshTimer->stop();
        TfrmMain window(&module);
        QTemporaryDir otherSettings;
        auto other = std::make_unique<OtherProgram>(dir.path(), otherSettings.path());

        window.command(QStringLiteral("RepairDatabases1"))->trigger();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{Refused.arg(1)});
        QCOMPARE(computerIndexes(*db).size(), indexes.size() - 1);

        other.reset(); // it closes
        QTRY_COMPARE(DatabaseUsers::count(dir.path()), 1);
        TestEnvironment::messages().clear();
        window.command(QStringLiteral("RepairDatabases1"))->trigger();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(window.statusText(), QStringLiteral("Done"));
        QCOMPARE(computerIndexes(*db), indexes);
        QCOMPARE(closedDatasets(module), QStringList());
    }

    // A program that was killed cannot unregister; its lock went with it, so it is not counted.
    void killedUserIsNotCounted()
    {
        MainWindowFixture fx;
        fx.open();
        OtherProgram other(fx.dir.path());
        QCOMPARE(DatabaseUsers::count(fx.dir.path()), 2);
        other.process.kill(); // SIGKILL
        QVERIFY(other.process.waitForFinished());
        // A server lets the session go once it sees the connection closed.
        QTRY_COMPARE(DatabaseUsers::count(fx.dir.path()), 1);

        fx.window->command(QStringLiteral("RepairDatabases1"))->trigger();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(fx.window->statusText(), QStringLiteral("Done"));
    }

    // The real check runs on the database directory: a dropped index is back afterwards, and
    // every view is open and reading again.
    void repairRunsTheCheckAndReopensEverything()
    {
        MainWindowFixture fx;
        fx.insert(QStringLiteral("Computers"), {{"Name", "Alpha"}});
        const QStringList indexes = computerIndexes(*fx.other);
        QVERIFY(!indexes.isEmpty());
        fx.other->execute(QStringLiteral("DROP INDEX \"Computers.ComputerName\""), {},
                          QStringLiteral("test"));
        fx.open();
        QSignalSpy status(fx.window.get(), &TfrmMain::statusTextChanged);
        bool openWhenClosing = false;
        connect(fx.window.get(), &TfrmMain::repairClosingDatabases, this, [&] {
            openWhenClosing = closedDatasets(*fx.module).isEmpty();
            QCOMPARE(fx.window->statusText(), QStringLiteral("Closing databases"));
        });
        // A row another program adds while the views are closed shows afterwards.
        connect(fx.window.get(), &TfrmMain::statusTextChanged, this, [&](const QString& text) {
            if (text == QLatin1String("Repairing databases"))
                fx.insert(QStringLiteral("Computers"), {{"Name", "Bravo"}});
        });

        fx.window->command(QStringLiteral("RepairDatabases1"))->trigger();

        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QStringList texts;
        for (const QList<QVariant>& args : status)
            texts << args.at(0).toString();
        QCOMPARE(texts, (QStringList{"Closing databases", "Repairing databases",
                                     "Refreshing databases", "Done"}));
        QVERIFY(openWhenClosing); // the find window closes its search before the views go
        QCOMPARE(computerIndexes(*fx.other), indexes);
        QCOMPARE(closedDatasets(*fx.module), QStringList());
        QVERIFY(fx.module->RefreshTimer->isActive());
        QCOMPARE(columnValues(*fx.module->tblComputers, QStringLiteral("Name")),
                 (QStringList{"Alpha", "Bravo"}));
    }

    // A failed check still reopens the views and restarts the refresh, then shows its error.
    void failedRepairReopensTheViews()
    {
        MainWindowFixture fx;
        QTemporaryDir engine;
        QVERIFY(
            QFile::copy(QStringLiteral(FAKE_TBLSCN), engine.filePath(QStringLiteral("TBLSCN.so"))));
        setEngineDirectory(engine.path());
        const QString reply = QStringLiteral("Table Computers.DB could not be repaired.");
        {
            QFile file(fx.dir.filePath(QStringLiteral("reply.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reply.toUtf8());
        }
        fx.open();

        fx.window->command(QStringLiteral("RepairDatabases1"))->trigger();

        QCOMPARE(TestEnvironment::messages().texts(), QStringList{reply});
        QCOMPARE(closedDatasets(*fx.module), QStringList());
        QVERIFY(fx.module->RefreshTimer->isActive());
        QCOMPARE(fx.window->statusText(), QStringLiteral("Repairing databases"));
        // The fake library was really asked, with the database directory.
        QVERIFY(QFile::exists(fx.dir.filePath(QStringLiteral("calls.txt"))));
    }

    // A table missing keeps no one out: Quillmoor opens with the line asking for Repair
    // Databases, every page shows (the lost table empty), and Repair makes the table anew,
    // saying its rows are lost; the views then read the new table.
    void missingTableOpensAndRepairMakesItAnew()
    {
        MainWindowFixture fx;
        const int lost = fx.insert(QStringLiteral("Vendors"), {{"Organisation", "Gone Ltd"}});
        fx.insert(QStringLiteral("Computers"), {{"Name", "Alpha"}, {"VendorID", lost}});
        fx.other->execute(QStringLiteral("DROP TABLE \"Vendors\""), {}, QStringLiteral("test"));

        QuillmoorStartup startup;
        QVERIFY(startup.run());
        TfrmMain& window = *startup.mainWindow();
        TmodMain& module = *startup.dataModule();
        QVERIFY2(window.statusText().startsWith(
                     QLatin1String("The database needs repair (Tools > Repair Databases). The "
                                   "table \"Vendors\" is missing")),
                 qPrintable(window.statusText()));
        auto* pages = window.findChild<QListWidget*>(QStringLiteral("dxSideBar1Inventory"));
        QVERIFY(pages);
        for (int page = pages->count() - 1; page >= 0; --page) {
            QListWidgetItem* item = pages->item(page);
            pages->scrollToItem(item);
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, {},
                              pages->visualItemRect(item).center());
            QCOMPARE(window.currentPage(), page);
        }
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(closedDatasets(module), QStringList());
        QCOMPARE(columnValues(*module.tblComputers, QStringLiteral("Name")),
                 QStringList{QStringLiteral("Alpha")});

        window.command(QStringLiteral("RepairDatabases1"))->trigger();

        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        QVERIFY2(TestEnvironment::messages().last().startsWith(
                     QLatin1String("The table \"Vendors\" was missing and has been made anew, "
                                   "empty: its rows are lost.")),
                 qPrintable(TestEnvironment::messages().last()));
        QCOMPARE(closedDatasets(module), QStringList());
        const int added = fx.insert(QStringLiteral("Vendors"), {{"Organisation", "New Ltd"}});
        QVERIFY(added > lost);
        module.tblVendors->refresh();
        QCOMPARE(columnValues(*module.tblVendors, QStringLiteral("Organisation")),
                 QStringList{QStringLiteral("New Ltd")});
    }

    // Quillmoor is a user for as long as its data module has the database open.
    void dataModuleRegistersWhileOpen()
    {
        MainWindowFixture fx;
        QCOMPARE(DatabaseUsers::count(fx.dir.path()), 0);
        fx.open();
        QCOMPARE(DatabaseUsers::count(fx.dir.path()), 1);
        fx.window.reset();
        fx.module.reset();
        QTRY_COMPARE(DatabaseUsers::count(fx.dir.path()), 0);
    }

    // The registration is no reason to refuse the data: where it cannot be made, the module
    // opens all the same.
    void dataModuleOpensWithoutItsRegistration()
    {
        MainWindowFixture fx;
        if (fx.other->onServer())
            QSKIP("A registration on a server is a session: nothing in the directory can stop it.");
        QFile blocker(DatabaseUsers::folder(fx.dir.path()));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder would go
        blocker.close();
        fx.open();
        QCOMPARE(closedDatasets(*fx.module), QStringList());
        QCOMPARE(DatabaseUsers::count(fx.dir.path()), 0);
    }
};

CORVANTIS_TEST_MAIN(tst_Repair)
#include "tst_Repair.moc"
