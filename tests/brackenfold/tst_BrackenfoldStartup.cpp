// Brackenfold's start-up: the table check repairs what loses nothing and says nothing,
// ignores what it cannot mend or cannot run, and leaves a busy database alone; the program
// registers as a database user while it runs and shows its catalogue.
#include "BrackenfoldFixture.h"
#include "BrackenfoldStartup.h"
#include "CatalogueMain.h"
#include "InventoryDatabase.h"
#include "MakeDB.h"
#include "TaggedValueList.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "UpgradeDB.h"
#include "VXCommon.h"
#include "core/ProgramFolder.h"
#include "db/DatabaseUsers.h"
#include "db/SchemaCheck.h"
#include "db/WriteTransaction.h"
#include "settings/SettingsStore.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace BrackenfoldFixture;

namespace {
QStringList backups(const QString& directory)
{
    return QDir(directory).entryList({"Corvantis-backup-*.sqlite"}, QDir::Files);
}

bool hasIndex(const QString& directory, const QString& name)
{
    DatabaseConnection db(InventoryDatabase::filePath(directory));
    return db.selectValue("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = ?",
                          {name}, "Looking")
               .toInt() == 1;
}

QStringList machines(const QString& directory)
{
    DatabaseConnection db(InventoryDatabase::filePath(directory));
    return rowTexts(db, "SELECT * FROM Computers ORDER BY ID");
}

// The name of one index of the machines table, as the schema makes it.
QString machineIndex(const QString& directory)
{
    DatabaseConnection db(InventoryDatabase::filePath(directory));
    return db
        .selectValue("SELECT name FROM sqlite_schema WHERE type = 'index' AND tbl_name = "
                     "'Computers' AND sql IS NOT NULL LIMIT 1",
                     {}, "Looking")
        .toString();
}

void dropIndex(const QString& directory, const QString& name)
{
    DatabaseConnection db(InventoryDatabase::filePath(directory));
    db.execute(QStringLiteral("DROP INDEX \"%1\"").arg(name), {}, "Damaging");
}

// Vendors enough to fill many pages of their table.
void addVendors(const QString& directory, int count)
{
    DatabaseConnection db(InventoryDatabase::filePath(directory));
    WriteTransaction transaction(db);
    for (int i = 1; i <= count; ++i)
        db.execute("INSERT INTO Vendors (Organisation, Notes) VALUES (?, ?)",
                   {QStringLiteral("Vendor %1").arg(i), QString(120, QLatin1Char('n'))}, "Filling");
    transaction.commit();
}

// What the start-up check logs: it shows nothing, and whatever it finds goes to the log.
QStringList logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    logged << text;
}

// The record of a sound content check made to match the file as it is now: as though the last
// start had found it sound and nothing had been written since.
void claimSound(const QString& file)
{
    const SchemaCheck::FileState state = SchemaCheck::fileState(file);
    QFile record(file + "-checked");
    QVERIFY(record.open(QIODevice::WriteOnly | QIODevice::Truncate));
    record.write(QStringLiteral("sound %1 %2 %3 %4 %5 %6\n")
                     .arg(state.inode)
                     .arg(state.size)
                     .arg(state.modified)
                     .arg(state.changeCounter)
                     .arg(state.logSize)
                     .arg(state.logModified)
                     .toLatin1());
    record.close();
    QVERIFY(SchemaCheck::pagesFoundSound(file));
}
} // namespace

class tst_BrackenfoldStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;

    QString directory() const { return m_dir->path() + "/"; }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        TestDatabaseServer::prepareDirectory(m_dir->path());
        fill(*InventoryDatabase::create(m_dir->path()));
        pointAt(directory());
        TestEnvironment::messages().clear();
    }

    // A missing index loses no row: repaired quietly, every row kept, a backup made.
    void repairsWhatLosesNothing()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A database file's backups and record of sound pages: serverStartupCheck.");
        const QString index = machineIndex(m_dir->path());
        QVERIFY(!index.isEmpty());
        dropIndex(m_dir->path(), index);
        const QStringList before = machines(m_dir->path());
        UpgradeDatabase();
        QVERIFY(hasIndex(m_dir->path(), index));
        QCOMPARE(machines(m_dir->path()), before);
        QCOMPARE(backups(m_dir->path()).size(), 1);
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }

    // While another program holds the write lock the check gives up at once: nothing is
    // repaired, copied or shown, and the writer's work goes on.
    void busyDatabaseIsLeftAlone()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A database file's backups and record of sound pages: serverStartupCheck.");
        const QString index = machineIndex(m_dir->path());
        dropIndex(m_dir->path(), index);
        DatabaseConnection writer(InventoryDatabase::filePath(m_dir->path()));
        {
            WriteTransaction transaction(writer);
            writer.execute("INSERT INTO Computers (Name) VALUES (?)", {"Being written"}, "Adding");
            QVERIFY(DatabaseIsBusy(directory()));
            UpgradeDatabase();
            QVERIFY(backups(m_dir->path()).isEmpty());
            transaction.commit();
        }
        QVERIFY(!DatabaseIsBusy(directory()));
        QVERIFY(!hasIndex(m_dir->path(), index));
        QVERIFY(machines(m_dir->path()).last().contains("Being written"));
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        UpgradeDatabase(); // free again: now it repairs
        QVERIFY(hasIndex(m_dir->path(), index));
    }

    // With a table missing the silent check makes nothing anew: the loss is left for Repair
    // Databases, which reports it. A vendor added afterwards takes over none of the machines,
    // parts and jobs that pointed at a lost vendor.
    void missingTableIsLeftForRepairDatabases()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A database file's backups and record of sound pages: serverStartupCheck.");
        const QString file = InventoryDatabase::filePath(m_dir->path());
        DatabaseConnection other(file);
        other.execute("DROP TABLE Vendors", {}, "Damaging");

        UpgradeDatabase();

        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        QVERIFY(backups(m_dir->path()).isEmpty());
        QVERIFY2(InventoryDatabase::open(m_dir->path())
                     ->notice()
                     .contains("The table \"Vendors\" is missing: its rows are lost."),
                 "the table was made anew without a word");

        TaggedValueList arguments;
        arguments.boolean(false).longText(directory());
        const QString report =
            errorOf([&] { MakeDB::CheckTables(arguments.first(), arguments.lastIndex()); });
        QVERIFY2(report.contains("its rows are lost"), qPrintable(report));
        for (int i = 0; i < 3; ++i)
            insertRow(other, "Vendors", {{"Organisation", QStringLiteral("New %1").arg(i)}});
        for (const char* table : {"Computers", "Components", "Service", "SoftwareMedia"}) {
            QCOMPARE(other
                         .selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE VendorID IN "
                                                     "(SELECT ID FROM Vendors)")
                                          .arg(QLatin1String(table)),
                                      {}, "Reading")
                         .toInt(),
                     0);
        }
    }

    // What cannot be mended without loss, or cannot be checked at all, is dropped silently
    // and the file is left as it was.
    void unmendableIsIgnored_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a table whose fields differ") << "field";
        QTest::newRow("not a database") << "foreign";
        QTest::newRow("no database") << "missing";
        QTest::newRow("no table-check library") << "library";
    }

    void unmendableIsIgnored()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A database file's backups and record of sound pages: serverStartupCheck.");
        QFETCH(QString, damage);
        const QString file = InventoryDatabase::filePath(m_dir->path());
        SettingsStore engine(QStringLiteral("Software/Borland/Database Engine"));
        if (damage == "field") {
            DatabaseConnection db(file);
            db.execute("ALTER TABLE Vendors ADD COLUMN Extra TEXT", {}, "Damaging");
        } else if (damage == "foreign") {
            QFile::remove(file);
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(4096, 'x'));
        } else if (damage == "missing") {
            QFile::remove(file);
        } else {
            // An engine directory without the library, and a program folder whose copy does
            // not load.
            QVERIFY(QDir(m_dir->path()).mkpath("program"));
            QFile junk(m_dir->filePath("program/TBLSCN.so"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a library");
            junk.close();
            engine.writeString("DLLPath", m_dir->path());
            engine.sync();
            ProgramFolder::setPath(m_dir->filePath("program"));
        }
        const QByteArray before = QFile::exists(file) ? [&] {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            return in.readAll();
        }() : QByteArray();
        UpgradeDatabase();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        engine.remove("DLLPath");
        engine.sync();
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        if (damage == "missing") {
            QVERIFY(!QFile::exists(file));
        } else {
            QFile in(file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QCOMPARE(in.readAll(), before);
        }
        QVERIFY(backups(m_dir->path()).isEmpty());
    }

    // The start-up check reads every page only of a file written since its pages were last all
    // found sound; the structure it reads at every start. So a damaged page, a missing index and
    // a missing table are found on a file changed since a sound start; on a file unchanged since
    // the start that found a damaged page; and a missing index or table even where the record
    // claims the unchanged file sound.
    void findsDamageChangedOrNot_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("since");
        for (const char* damage : {"page", "index", "table"})
            QTest::newRow(qPrintable(QStringLiteral("%1, changed since a sound start").arg(damage)))
                << damage << "sound start";
        QTest::newRow("page, unchanged since the start that found it") << "page"
                                                                       << "damaged start";
        QTest::newRow("index, unchanged since a record of soundness") << "index"
                                                                      << "record";
        QTest::newRow("table, unchanged since a record of soundness") << "table"
                                                                      << "record";
    }

    void findsDamageChangedOrNot()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A database file's backups and record of sound pages: serverStartupCheck.");
        QFETCH(QString, damage);
        QFETCH(QString, since);
        addVendors(m_dir->path(), 400);
        const QString file = InventoryDatabase::filePath(m_dir->path());
        if (since == "sound start") {
            UpgradeDatabase();
            QVERIFY(SchemaCheck::pagesFoundSound(file));
            QCOMPARE(StartupCheckFor(directory()), StartupCheck::Spare);
        }
        const QString index = machineIndex(m_dir->path());
        if (damage == "page") {
            QVERIFY(damageTablePage(file, "Vendors") > 0);
        } else if (damage == "index") {
            dropIndex(m_dir->path(), index);
        } else {
            DatabaseConnection db(file);
            db.execute("DROP TABLE Vendors", {}, "Damaging");
        }
        if (since == "damaged start")
            UpgradeDatabase();
        else if (since == "record")
            claimSound(file);

        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLog);
        UpgradeDatabase();
        qInstallMessageHandler(previous);

        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        if (damage == "page") {
            QVERIFY2(logged.join('\n').contains("The table \"Vendors\" has a damaged page"),
                     qPrintable(logged.join('\n')));
            QVERIFY(!SchemaCheck::pagesFoundSound(file));
            QCOMPARE(StartupCheckFor(directory()), StartupCheck::Run);
        } else if (damage == "index") {
            QVERIFY(hasIndex(m_dir->path(), index));
            QCOMPARE(backups(m_dir->path()).size(), 1);
        } else {
            QCOMPARE(StartupCheckFor(directory()), StartupCheck::Skip);
            QVERIFY(backups(m_dir->path()).isEmpty());
        }
    }

    // A write to a file found sound, even one that keeps its size, takes the record's word away.
    void writeEndsTheRecordOfSoundness()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A database file's backups and record of sound pages: serverStartupCheck.");
        const QString file = InventoryDatabase::filePath(m_dir->path());
        UpgradeDatabase();
        QVERIFY(SchemaCheck::pagesFoundSound(file));
        const qint64 size = QFileInfo(file).size();
        {
            DatabaseConnection db(file);
            db.execute("UPDATE Vendors SET Organisation = Organisation || ''", {}, "Writing");
        }
        QVERIFY(!SchemaCheck::pagesFoundSound(file));
        QCOMPARE(StartupCheckFor(directory()), StartupCheck::Run);
        {
            DatabaseConnection db(file);
            db.selectValue("PRAGMA wal_checkpoint(TRUNCATE)", {}, "Writing");
        }
        QCOMPARE(QFileInfo(file).size(), size);
        QVERIFY(!SchemaCheck::pagesFoundSound(file));
        UpgradeDatabase();
        QVERIFY(SchemaCheck::pagesFoundSound(file));
    }

    // On a server there are no pages of ours to read and no file to keep a record beside: the
    // catalogue's judgement, read at every start, decides. Sound: nothing runs; an index missing:
    // repaired quietly, with no copy; a writer at work or a table missing: left alone. Nothing is
    // ever written into the database directory.
    void serverStartupCheck_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("indexAfter");
        QTest::newRow("sound") << "" << int(StartupCheck::Spare) << true;
        QTest::newRow("index missing") << "index" << int(StartupCheck::Run) << true;
        QTest::newRow("index missing, a writer at work")
            << "busy" << int(StartupCheck::Run) << false;
        QTest::newRow("table missing") << "table" << int(StartupCheck::Skip) << false;
    }

    void serverStartupCheck()
    {
        if (!TestDatabaseServer::onServer())
            QSKIP("Needs a database server (scripts/test-server.sh).");
        QFETCH(QString, damage);
        QFETCH(int, check);
        QFETCH(bool, indexAfter);
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        auto db = InventoryDatabase::create(dir.path());
        pointAt(dir.path() + "/");
        const QString hasIndexSql =
            "SELECT count(*) FROM pg_indexes WHERE indexname = 'Computers.ComputerName'";
        if (damage != "")
            db->execute("DROP INDEX \"Computers.ComputerName\"", {}, "Damaging");
        if (damage == "table")
            db->execute("DROP TABLE \"Vendors\"", {}, "Damaging");
        QCOMPARE(int(StartupCheckFor(dir.path())), check);
        std::unique_ptr<WriteTransaction> writing;
        if (damage == "busy")
            writing = std::make_unique<WriteTransaction>(*db);
        QCOMPARE(DatabaseIsBusy(dir.path()), damage == "busy");

        UpgradeDatabase();

        writing.reset();
        QCOMPARE(db->selectValue(hasIndexSql, {}, "Looking").toInt(), indexAfter ? 1 : 0);
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{InventoryDatabase::ServerFileName});
        if (damage == "table")
            QVERIFY(InventoryDatabase::open(dir.path())
                        ->notice()
                        .contains("The table \"Vendors\" is missing: its rows are lost."));
        else
            QCOMPARE(StartupCheckFor(dir.path()),
                     indexAfter ? StartupCheck::Spare : StartupCheck::Run);
    }

    // The start-up shows the catalogue and no message, and holds a registration as a user of
    // the database until it ends.
    void startupRegistersAndShowsCatalogue()
    {
        QCOMPARE(DatabaseUsers::count(directory()), 0);
        {
            BrackenfoldStartup startup;
            QVERIFY(startup.run());
            QCOMPARE(Application::title(), "Corvantis Brackenfold");
            QVERIFY(startup.registered());
            QCOMPARE(DatabaseUsers::count(directory()), 1);
            QVERIFY(startup.mainWindow()->isVisible());
            QCOMPARE(startup.mainWindow()->windowTitle(), "Dunmarrow Lite");
            // The splash is gone and the About box made at start-up stays hidden.
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == "frmAbout" || widget->inherits("TfrmSplash"))
                    QVERIFY(!widget->isVisible());
            }
        }
        // A server lets the registration's session go once it sees the connection closed.
        QTRY_COMPARE(DatabaseUsers::count(directory()), 0);
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }

    // A database directory that is not there (a share not mounted) is never made by the
    // start-up, so what reads the database next says the directory does not exist.
    void missingDirectoryIsNotCreated()
    {
        const QString missing = m_dir->filePath("unmounted/share") + "/";
        pointAt(missing);
        BrackenfoldStartup startup;
        QVERIFY(startup.run());
        QVERIFY(!startup.registered());
        QVERIFY(!QFileInfo::exists(m_dir->filePath("unmounted")));
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        QVERIFY(!ErrorGuard::run([&] { InventoryDatabase::open(GetNetworkDirectory()); }));
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral("The database directory \"%1\" does not exist.")
                                 .arg(QDir::toNativeSeparators(QDir::cleanPath(missing)))});
    }
};

CORVANTIS_TEST_MAIN(tst_BrackenfoldStartup)
#include "tst_BrackenfoldStartup.moc"
