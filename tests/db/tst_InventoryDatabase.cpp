// Opening the inventory database in a directory: where it is created, and every refusal
// leaving the directory and the file as they were.
#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "db/SchemaBuilder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QStringList entries(const QString& directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Changes a fresh inventory database with raw SQL, past every check of ours.
void alter(const QString& file, const QString& sql)
{
    const QString name = QStringLiteral("alter");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Changes a fresh inventory database in `directory` with raw SQL, past every check of ours, on
// whichever engine holds it.
void alterIn(const QString& directory, const QString& sql)
{
    if (InventoryDatabase::onServer(directory))
        InventoryDatabase::connectServer(directory)->execute(sql, {}, QStringLiteral("Altering"));
    else
        alter(InventoryDatabase::filePath(directory), sql);
}

// Makes a file or folder unwritable for this user, or writable again: root ignores modes, so it
// marks it immutable instead. True when it worked.
bool setWritable(const QString& path, bool writable)
{
    if (geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"),
                                 {writable ? QStringLiteral("-i") : QStringLiteral("+i"), path}) ==
               0;
    const QFileDevice::Permissions owner =
        QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner;
    return QFile::setPermissions(path, writable ? owner : owner & ~QFileDevice::WriteOwner);
}

// Gives the write permission back at the end of a scope, so the temporary folder can go.
struct Unwritable
{
    QString path;
    bool done = setWritable(path, false);
    ~Unwritable() { setWritable(path, true); }
};

} // namespace

class tst_InventoryDatabase : public QObject
{
    Q_OBJECT

    QString m_programFolder;

private Q_SLOTS:
    void init() { m_programFolder = ProgramFolder::path(); }
    void cleanup() { ProgramFolder::setPath(m_programFolder); }

    void programFolderWithoutDatabaseGetsTheEmptyTables()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("The program folder's default database is a file.");
        QTemporaryDir folder;
        ProgramFolder::setPath(folder.path());
        {
            auto db = InventoryDatabase::open(folder.path() + QLatin1Char('/'));
            QCOMPARE(db->filePath(), folder.filePath(QStringLiteral("Corvantis.sqlite")));
            for (const TableDef& table : InventoryTables()) {
                QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM %1")
                                             .arg(SchemaBuilder::quoted(table.name())),
                                         {}, {})
                             .toInt(),
                         0);
            }
            QCOMPARE(db->selectValue(QStringLiteral("PRAGMA journal_mode"), {}, {}).toString(),
                     QStringLiteral("wal"));
            db->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)"),
                        {QStringLiteral("Kept")}, {});
        }
        // Opened again, the same database: nothing is created over it.
        auto again = InventoryDatabase::open(folder.path());
        QCOMPARE(
            again->selectValue(QStringLiteral("SELECT \"Organisation\" FROM \"Vendors\""), {}, {})
                .toString(),
            QStringLiteral("Kept"));
        QVERIFY(!entries(folder.path()).join(QLatin1Char(' ')).contains(QLatin1String(".new")));
    }

    void otherDirectoryWithoutDatabaseIsAnError()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A directory without a connection file holds no server database.");
        QTemporaryDir dir;
        const QString message = errorOf([&] { InventoryDatabase::open(dir.path()); });
        QVERIFY2(message.contains(dir.filePath(QStringLiteral("Corvantis.sqlite"))),
                 qPrintable(message));
        QCOMPARE(entries(dir.path()), QStringList());
    }

    void missingOrUnreadableDirectoryIsAnError_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << false << "does not exist";
        QTest::newRow("unreadable") << true << "cannot be read";
    }
    void missingOrUnreadableDirectoryIsAnError()
    {
        QFETCH(bool, exists);
        QFETCH(QString, message);
        if (exists && geteuid() == 0)
            QSKIP("root reads every directory");
        QTemporaryDir parent;
        const QString dir = parent.filePath(QStringLiteral("inventory"));
        if (exists) {
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(QFile::setPermissions(dir, QFileDevice::WriteOwner));
        }
        // Even as the program folder, a directory that cannot be read gets nothing created.
        ProgramFolder::setPath(dir);
        const QString error = errorOf([&] { InventoryDatabase::open(dir); });
        QVERIFY2(error.contains(QLatin1Char('"') + dir + QLatin1Char('"')), qPrintable(error));
        QVERIFY2(error.contains(message), qPrintable(error));
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                       QFileDevice::ExeOwner);
        QCOMPARE(QFile::exists(dir), exists);
        if (exists)
            QCOMPARE(entries(dir), QStringList());
    }

    // A file that is not ours is refused and left byte for byte as it was.
    void foreignFileIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("alteration"); // SQL on a fresh inventory database
        QTest::addColumn<QByteArray>("content"); // or the file's whole content
        QTest::addColumn<QString>("message");
        // The programs open a file missing a table, so Repair Databases can make it anew; the
        // record libraries, which would write to it, never do.
        QTest::addColumn<bool>("librariesOnly");
        QTest::newRow("text file")
            << "" << QByteArray("Name,Make\nPC1,Acme\n") << "is not an inventory database" << false;
        QTest::newRow("empty file") << "" << QByteArray("") << "is empty (0 bytes)" << false;
        QTest::newRow("table dropped")
            << "DROP TABLE \"Service\"" << QByteArray()
            << "The table \"Service\" is missing: its rows are lost." << true;
        QTest::newRow("field added")
            << "ALTER TABLE \"Vendors\" ADD COLUMN \"Web\" TEXT" << QByteArray()
            << "The table \"Vendors\" differs from its definition (it holds the field \"Web\""
            << false;
        QTest::newRow("other version")
            << "PRAGMA user_version = 7" << QByteArray() << "its schema version is 7" << false;
        QTest::newRow("unknown version") << "PRAGMA user_version = 0" << QByteArray()
                                         << "which no version of the programs made" << false;
    }
    void foreignFileIsRefusedAndKept()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("Foreign files; a server database of another schema: tst_ServerDatabase.");
        QFETCH(QString, alteration);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFETCH(bool, librariesOnly);
        QTemporaryDir dir;
        const QString file = InventoryDatabase::filePath(dir.path());
        if (alteration.isEmpty()) {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(content);
        } else {
            InventoryDatabase::create(dir.path());
            alter(file, alteration);
        }
        const QByteArray before = fileHash(file);
        const QStringList listing = entries(dir.path());
        // The program folder too: an existing file is never replaced there either.
        ProgramFolder::setPath(dir.path());
        const QString error = errorOf([&] {
            if (librariesOnly)
                InventoryDatabase::openExisting(dir.path());
            else
                InventoryDatabase::open(dir.path());
        });
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY2(error.contains(file), qPrintable(error));
        QCOMPARE(fileHash(file), before);
        QCOMPARE(entries(dir.path()), listing);
    }

    // Objects someone added are tolerated; damage a repair mends without loss opens, asking for
    // Repair Databases. Either way every row is still there.
    void toleratedAndRepairableDamageOpens_data()
    {
        QTest::addColumn<QString>("alteration"); // statements separated by " || "
        QTest::addColumn<QString>("onServer");   // the same on a server, where it differs
        QTest::addColumn<QString>("notice");     // "" for none
        // Added objects are named in the line, so an administrator sees them.
        QTest::newRow("added table")
            << "CREATE TABLE \"Other\" (x)" << "CREATE TABLE \"Other\" (x integer)"
            << "The table \"Other\" was added to the database; the programs leave it alone.";
        QTest::newRow("added view")
            << "CREATE VIEW \"Names\" AS SELECT \"Name\" FROM \"Computers\"" << ""
            << "The view \"Names\" was added to the database; the programs leave it alone.";
        QTest::newRow("added trigger")
            << "CREATE TRIGGER \"Stamp\" AFTER INSERT ON \"Vendors\" BEGIN SELECT 1; END"
            << "CREATE FUNCTION stamp() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RETURN NULL; "
               "END $$ || CREATE TRIGGER \"Stamp\" AFTER INSERT ON \"Vendors\" FOR EACH ROW "
               "EXECUTE FUNCTION stamp()"
            << "The trigger \"Stamp\" was added to the database; the programs leave it alone.";
        QTest::newRow("added index")
            << "CREATE INDEX \"Vendors.ByPhone\" ON \"Vendors\" (\"Phone\")" << ""
            << "The index \"Vendors.ByPhone\" was added to the database; the programs leave it "
               "alone.";
        QTest::newRow("index dropped")
            << "DROP INDEX \"Computers.ComputerName\"" << ""
            << "The database needs repair (Tools > Repair Databases). The index "
               "\"Computers.ComputerName\" is missing.";
        // A server prints its definitions in its own words: only the table check compares them
        // (tst_TableRepairEngines), not every open.
        QTest::newRow("index on another field")
            << "DROP INDEX \"Vendors.Vendor\" || CREATE INDEX \"Vendors.Vendor\" ON \"Vendors\" "
               "(\"Fax\")"
            << ""
            << (TestDatabaseServer::onServer()
                    ? ""
                    : "The database needs repair (Tools > Repair Databases). The index "
                      "\"Vendors.Vendor\" differs");
        QTest::newRow("key counter behind")
            << "UPDATE sqlite_sequence SET seq = 0 WHERE name = 'Vendors'"
            << "SELECT setval(pg_get_serial_sequence('\"Vendors\"', 'ID'), 1, false)"
            << "The key counter of the table \"Vendors\" is behind its highest key.";
        QTest::newRow("change notice dropped")
            << "" << "DROP TRIGGER \"Vendors.Changed\" ON \"Vendors\""
            << "The database needs repair (Tools > Repair Databases). The change notice of the "
               "table \"Vendors\" is missing";
    }
    void toleratedAndRepairableDamageOpens()
    {
        QFETCH(QString, alteration);
        QFETCH(QString, onServer);
        QFETCH(QString, notice);
        if (TestDatabaseServer::onServer() && !onServer.isEmpty())
            alteration = onServer;
        if (alteration.isEmpty())
            QSKIP("No such damage on this engine.");
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        InventoryDatabase::create(dir.path())
            ->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')"), {},
                      {});
        for (const QString& statement : alteration.split(QStringLiteral(" || ")))
            alterIn(dir.path(), statement);
        auto db = InventoryDatabase::open(dir.path());
        if (notice.isEmpty())
            QCOMPARE(db->notice(), QString());
        else
            QVERIFY2(db->notice().contains(notice), qPrintable(db->notice()));
        QCOMPARE(
            db->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\""), {}, {}).toInt(), 1);
    }

    // A database of the earlier version is upgraded in place on open, in one transaction, and
    // keeps every row: those that break a new rule are named, not dropped.
    void earlierVersionIsUpgradedKeepingEveryRow()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("Version 1 was never made on a server.");
        QTemporaryDir dir;
        const QString file = InventoryDatabase::filePath(dir.path());
        {
            DatabaseConnection old(file, DatabaseConnection::OpenMode::CreateFile);
            old.useWriteAheadLog();
            for (const TableDef& table : InventoryTables()) {
                old.execute(SchemaBuilder::createTable(table, 1), {}, {});
                for (const QString& index : SchemaBuilder::createIndexes(table))
                    old.execute(index, {}, {});
            }
            old.execute(QStringLiteral("PRAGMA user_version = 1"), {}, {});
            // Rows version 1 let in: a key of -1, a NUL inside a name, a date of year 0.
            old.execute(QStringLiteral("INSERT INTO \"Computers\" (\"ID\", \"Name\") VALUES (-1, "
                                       "'none')"),
                        {}, {});
            old.execute(QStringLiteral("INSERT INTO \"Computers\" (\"Name\", \"Purchase Date\") "
                                       "VALUES ('a' || char(0) || 'b', '0000-01-01')"),
                        {}, {});
            old.execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('ok')"),
                        {}, {});
        }
        auto db = InventoryDatabase::open(dir.path());
        QCOMPARE(db->selectValue(QStringLiteral("PRAGMA user_version"), {}, {}).toInt(),
                 SchemaBuilder::SchemaVersion);
        // The key -1 reads as "none" everywhere: that row gets a fresh key, and says so.
        QVERIFY2(db->notice().contains(QLatin1String("The row of the table \"Computers\" keyed -1 "
                                                     "now has the key 2")),
                 qPrintable(db->notice()));
        QVERIFY2(db->notice().contains(QLatin1String("1 row of the table \"Computers\" breaks its "
                                                     "rules (the one with the key 1)")),
                 qPrintable(db->notice()));
        QCOMPARE(
            db->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\""), {}, {}).toInt(),
            2);
        QCOMPARE(
            db->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\""), {}, {}).toInt(), 1);
        // The new rules hold for new rows.
        QVERIFY_THROWS_EXCEPTION(
            AppError, db->execute(QStringLiteral("INSERT INTO \"Computers\" (\"ID\", \"Name\") "
                                                 "VALUES (0, 'zero')"),
                                  {}, {}));
        db.reset();
        // Opened again: nothing more to upgrade, nothing to say.
        QCOMPARE(InventoryDatabase::open(dir.path())->notice(), QString());
    }

    // First start in a program folder that cannot be written: the message names the database and
    // says why, and nothing is left behind.
    void unwritableProgramFolderIsNamed()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("Folder permissions do not reach a server database.");
        QTemporaryDir folder;
        ProgramFolder::setPath(folder.path());
        const Unwritable locked{folder.path()};
        QVERIFY(locked.done);
        const QString error = errorOf([&] { InventoryDatabase::open(folder.path()); });
        QCOMPARE(error, QStringLiteral("Could not create the database \"%1\": the folder \"%2\" "
                                       "cannot be written.")
                            .arg(InventoryDatabase::filePath(folder.path()), folder.path()));
        QCOMPARE(entries(folder.path()), QStringList());
    }

    // A sound database in a folder this user cannot write: read-only with a clear line, both
    // while another program has it open (its log is shared) and while none has (no log); never
    // called a foreign file, never changed.
    void soundDatabaseInUnwritableFolder()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("Folder permissions do not reach a server database.");
        QTemporaryDir dir;
        const QString file = InventoryDatabase::filePath(dir.path());
        InventoryDatabase::create(dir.path())
            ->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')"), {},
                      {});
        {
            // Another program, which may write, has it open: its log is there to share.
            auto writer = InventoryDatabase::open(dir.path());
            const Unwritable locked{dir.path()};
            QVERIFY(locked.done);
            auto reader = InventoryDatabase::open(dir.path());
            QVERIFY(reader->isReadOnly());
            QCOMPARE(reader->notice(),
                     QStringLiteral("The database is read-only here: changes cannot be saved."));
            QCOMPARE(reader->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\""), {}, {})
                         .toInt(),
                     1);
            const QString refused = errorOf([&] {
                reader->execute(QStringLiteral("DELETE FROM \"Vendors\""), {},
                                QStringLiteral("Deleting"));
            });
            QVERIFY2(refused.contains(QLatin1String("readonly")), qPrintable(refused));
        }
        const QByteArray before = fileHash(file);
        const QStringList files = entries(dir.path());
        {
            const Unwritable locked{dir.path()};
            QVERIFY(locked.done);
            auto reader = InventoryDatabase::open(dir.path());
            QVERIFY(reader->isReadOnly());
            QCOMPARE(reader->notice(),
                     QStringLiteral("The database is read-only here: changes cannot be saved."));
            QCOMPARE(reader->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\""), {}, {})
                         .toInt(),
                     1);
        }
        QCOMPARE(fileHash(file), before);
        QCOMPARE(entries(dir.path()), files);
    }

    // The same as an ordinary user, for whom SQLite fails otherwise than for root: the open runs
    // in a child process as "nobody", on a folder it can read but not write.
    void soundDatabaseInUnwritableFolderAsOrdinaryUser()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("Folder permissions do not reach a server database.");
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (geteuid() != 0 || setpriv.isEmpty())
            QSKIP("needs root and setpriv to run the open as the user nobody");
        QTemporaryDir dir;
        const QString file = InventoryDatabase::filePath(dir.path());
        InventoryDatabase::create(dir.path())
            ->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')"), {},
                      {});
        QVERIFY(QFile::setPermissions(
            dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::ExeOther));
        const QByteArray before = fileHash(file);
        const QStringList files = entries(dir.path());

        QProcess child;
        child.start(setpriv, {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), QStringLiteral(DB_TEST_HELPER),
                              QStringLiteral("open"), dir.path()});
        QVERIFY(child.waitForFinished(60000));
        const QString errors = QString::fromUtf8(child.readAllStandardError());
        if (child.exitCode() == 127 || errors.contains(QLatin1String("setpriv:")))
            QSKIP(qPrintable(QStringLiteral("cannot run as nobody: ") + errors));
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(errors));
        QCOMPARE(
            QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n')),
            QStringList({"read-only", "The database is read-only here: changes cannot be saved.",
                         "1", ""}));
        QCOMPARE(fileHash(file), before);
        QCOMPARE(entries(dir.path()), files);
    }

    void createRefusesAnExistingDatabase()
    {
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        auto db = InventoryDatabase::create(dir.path());
        db->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('A')"), {},
                    {});
        const QByteArray before = fileHash(InventoryDatabase::filePath(dir.path()));
        const QString error = errorOf([&] { InventoryDatabase::create(dir.path()); });
        QVERIFY2(error.contains(db->onServer() ? QLatin1String("already holds tables")
                                               : QLatin1String("already holds a database")),
                 qPrintable(error));
        QCOMPARE(fileHash(InventoryDatabase::filePath(dir.path())), before);
        QCOMPARE(rowTexts(*db, QStringLiteral("SELECT \"Organisation\" FROM \"Vendors\"")),
                 QStringList{QStringLiteral("Organisation=A")});
    }
};

CORVANTIS_TEST_MAIN(tst_InventoryDatabase)
#include "tst_InventoryDatabase.moc"
