// The table-check library on either engine (a database file, or a server database when the
// tests run against one): what it repairs keeps every row and gives no key twice, a missing
// table comes back above every key still referred to, and on a server a repair is saved whole
// or not at all and no copy is made (the server's administrator keeps its backups).
#include "InventoryDatabase.h"
#include "TableCheckTestSupport.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestMain.h"
#include "db/SchemaBuilder.h"
#include "db/ServerSchema.h"
#include "db/WriteTransaction.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace TableCheckTest;

namespace {

using Dump = QMap<QString, QStringList>; // table -> its rows, by key

void fill(DatabaseConnection& db)
{
    WriteTransaction transaction(db);
    const auto insert = [&](const char* sql, const QVariantList& values) {
        db.execute(QString::fromLatin1(sql), values, QStringLiteral("Filling"));
    };
    for (int i = 1; i <= 5; ++i)
        insert(R"(INSERT INTO "Computers" ("Name", "Make") VALUES (?, ?))",
               {QStringLiteral("PC-%1").arg(i), QStringLiteral("Acme")});
    for (int i = 1; i <= 4; ++i)
        insert(R"(INSERT INTO "Components" ("ComputerID", "Description", "Make", "VendorID") )"
               "VALUES (?, ?, ?, -1)",
               {i % 2 == 0 ? -1 : 1, QStringLiteral("Disk %1").arg(i),
                QStringLiteral("Zeta %1").arg(5 - i)});
    for (int i = 1; i <= 3; ++i)
        insert(R"(INSERT INTO "Vendors" ("Organisation", "Phone", "Fax") VALUES (?, ?, ?))",
               {QStringLiteral("Vendor %1").arg(i), QStringLiteral("555-%1").arg(i),
                QStringLiteral("556-%1").arg(i)});
    insert(R"(INSERT INTO "CustomFields" ("Description", "FieldType") VALUES (?, ?))",
           {QStringLiteral("Asset tag"), QStringLiteral("Computers")});
    // The custom values of computers 1, 2 and 7 (a computer deleted long ago kept its value).
    for (const int computer : {1, 2, 7})
        insert(R"(INSERT INTO "CustomValues" ("CustomFieldID", "RecordID", "Value", "FieldType") )"
               "VALUES (1, ?, ?, ?)",
               {computer, QStringLiteral("T-%1").arg(computer), QStringLiteral("Computers")});
    insert(R"(INSERT INTO "Service" ("ComputerID", "ItemID", "SoftwareID", "VendorID", "Done") )"
           "VALUES (1, -1, -1, 2, 0)",
           {});
    transaction.commit();
}

// A connection past every check of ours, for damage as it comes from outside.
std::unique_ptr<DatabaseConnection> raw(const QString& directory)
{
    if (InventoryDatabase::onServer(directory))
        return InventoryDatabase::connectServer(directory);
    return std::make_unique<DatabaseConnection>(InventoryDatabase::filePath(directory));
}

void run(const QString& directory, const QStringList& statements)
{
    const auto db = raw(directory);
    for (const QString& sql : statements)
        db->execute(sql, {}, QStringLiteral("Damaging"));
}

Dump dump(const QString& directory)
{
    return tableRows(*raw(directory), InventoryTables());
}

qint64 addComputer(DatabaseConnection& db)
{
    db.execute(QStringLiteral(R"(INSERT INTO "Computers" ("Name") VALUES (?))"),
               {QStringLiteral("PC-new")}, QStringLiteral("Adding"));
    return db.lastInsertId();
}

QStringList backups(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral("Corvantis-backup-*")}, QDir::Files);
}

const QString NoDamage = QStringLiteral("(none on this engine)");

} // namespace

class tst_TableRepairEngines : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    bool m_server = false;

    QString path() const { return m_dir->path(); }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        TestDatabaseServer::prepareDirectory(path());
        auto db = InventoryDatabase::create(path());
        m_server = db->onServer();
        fill(*db);
    }
    void cleanup() { m_dir.reset(); }

    // Damage that a repair mends without losing a row: the programs accept the database again,
    // every row is kept and the next key follows the highest one.
    void repairsKeepEveryRow_data()
    {
        QTest::addColumn<QStringList>("onFile");
        QTest::addColumn<QStringList>("onServer");

        QTest::newRow("dropped index") << QStringList{R"(DROP INDEX "Components.Computer")"}
                                       << QStringList{R"(DROP INDEX "Components.Computer")"};
        QTest::newRow("counter behind")
            << QStringList{"UPDATE sqlite_sequence SET seq = 2 WHERE name = 'Computers'"}
            << QStringList{R"(SELECT setval(pg_get_serial_sequence('"Computers"', 'ID'), 2))"};
        // On a server only the content check (the definitions as the server prints them) sees it.
        QTest::newRow("index on the wrong field")
            << QStringList{R"(DROP INDEX "Vendors.Vendor")",
                           R"(CREATE INDEX "Vendors.Vendor" ON "Vendors" ("Fax"))"}
            << QStringList{R"(DROP INDEX "Vendors.Vendor")",
                           R"(CREATE INDEX "Vendors.Vendor" ON "Vendors" ("Fax"))"};
        QTest::newRow("change notice dropped")
            << QStringList{NoDamage}
            << QStringList{R"(DROP TRIGGER "Computers.Changed" ON "Computers")"};
        QTest::newRow("several at once")
            << QStringList{R"(DROP INDEX "Components.Computer")", R"(DROP INDEX "Vendors.Vendor")",
                           "UPDATE sqlite_sequence SET seq = 2 WHERE name = 'Computers'"}
            << QStringList{R"(DROP INDEX "Components.Computer")", R"(DROP INDEX "Vendors.Vendor")",
                           R"(SELECT setval(pg_get_serial_sequence('"Computers"', 'ID'), 2))",
                           R"(DROP TRIGGER "Vendors.Changed" ON "Vendors")"};
    }

    void repairsKeepEveryRow()
    {
        QFETCH(QStringList, onFile);
        QFETCH(QStringList, onServer);
        const QStringList statements = m_server ? onServer : onFile;
        if (statements == QStringList{NoDamage})
            QSKIP("No such damage on this engine.");
        run(path(), statements);
        const Dump damaged = dump(path());

        // Another program reads the database all along.
        auto other = raw(path());
        QCOMPARE(other
                     ->selectValue(QStringLiteral(R"(SELECT count(*) FROM "Computers")"), {},
                                   QStringLiteral("Reading"))
                     .toInt(),
                 5);

        QCOMPARE(errorOf([&] { checkTables(path()); }), QString());
        // Found sound again by the table check's own judgement, at every depth.
        QCOMPARE(errorOf([&] { checkTables(path()); }), QString());
        auto db = InventoryDatabase::open(path());
        QCOMPARE(db->notice(), QString());
        QCOMPARE(dump(path()), damaged);
        QCOMPARE(addComputer(*db), 6);
        // A file gets a copy first; a server database none (its administrator's backups).
        QCOMPARE(backups(path()).size(), m_server ? 0 : 1);
    }

    // A server's index left invalid by a failed build (here a concurrent one cut short) is
    // rebuilt by REINDEX.
    void invalidIndexIsRebuilt()
    {
        if (!m_server)
            QSKIP("A file has no invalid indexes; its damaged ones are in repairsKeepEveryRow.");
        const QString create =
            SchemaBuilder::createIndexes(InventoryTable("Components"), SqlEngine::PostgreSQL)
                .last();
        QVERIFY(create.contains(QLatin1String("\"Components.Computer\"")));
        run(path(), {R"(DROP INDEX "Components.Computer")"});
        {
            // The build waits for a writer's transaction and is cut off meanwhile.
            auto writer = raw(path());
            writer->execute(QStringLiteral("BEGIN"), {}, {});
            writer->execute(QStringLiteral(R"(LOCK TABLE "Components" IN ROW EXCLUSIVE MODE)"), {},
                            {});
            auto builder = raw(path());
            builder->execute(QStringLiteral("SET statement_timeout = 500"), {}, {});
            QVERIFY(!errorOf([&] {
                         builder->execute(
                             QString(create).replace(QLatin1String("CREATE INDEX"),
                                                     QLatin1String("CREATE INDEX CONCURRENTLY")),
                             {}, {});
                     }).isEmpty());
            writer->execute(QStringLiteral("ROLLBACK"), {}, {});
        }
        const QString invalidSql = QStringLiteral(
            "SELECT count(*) FROM pg_index WHERE indexrelid = to_regclass(?) AND NOT indisvalid");
        const auto db = raw(path());
        QCOMPARE(
            db->selectValue(invalidSql, {QStringLiteral("\"Components.Computer\"")}, {}).toInt(),
            1);
        QVERIFY(InventoryDatabase::open(path())->notice().contains(
            QLatin1String("The index \"Components.Computer\" is damaged")));

        QCOMPARE(errorOf([&] { checkTables(path()); }), QString());
        QCOMPARE(
            db->selectValue(invalidSql, {QStringLiteral("\"Components.Computer\"")}, {}).toInt(),
            0);
        QCOMPARE(InventoryDatabase::open(path())->notice(), QString());
    }

    // Its rows are lost, but no new row takes a key that other rows still refer to (computer 7's
    // custom value), and the table comes back whole: indexes, and on a server its change notice.
    void missingTableIsMadeAnewAboveReferredKeys()
    {
        run(path(), {R"(DROP TABLE "Computers")"});
        const Dump before = dump(path());
        const QString report = errorOf([&] { checkTables(path()); });
        QVERIFY2(report.startsWith(QLatin1String("The table \"Computers\" was missing and has "
                                                 "been made anew, empty: its rows are lost.")),
                 qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("its new rows get keys from 8 on.")),
                 qPrintable(report));
        // What stands in for the file's backup copy is named where it matters.
        QCOMPARE(report.contains(QLatin1String("pg_dump")), m_server);
        QCOMPARE(backups(path()).size(), m_server ? 0 : 1);

        Dump after = dump(path());
        QCOMPARE(after.take(QStringLiteral("Computers")), QStringList());
        QCOMPARE(after, before);
        auto db = InventoryDatabase::open(path());
        QCOMPARE(db->notice(), QString());
        QCOMPARE(addComputer(*db), 8);
        if (m_server) {
            // Other programs hear of the new table's changes.
            auto watcher = InventoryDatabase::open(path());
            const int start = watcher->dataVersion();
            addComputer(*db);
            QTRY_VERIFY(watcher->dataVersion() != start);
        }
    }

    // A repair that cannot be made: on a file the others are still made (each in a savepoint);
    // on a server nothing of the repair is saved, as the one transaction it is.
    void failedRepair()
    {
        // A table someone added took the name of an index.
        run(path(), {R"(DROP INDEX "Components.Computer")", R"(DROP INDEX "Vendors.Vendor")",
                     R"(CREATE TABLE "Components.Computer" ("x" integer))"});
        const QString report = errorOf([&] { checkTables(path()); });
        QVERIFY2(report.contains(QLatin1String("Components.Computer")), qPrintable(report));
        const QString indexSql =
            m_server ? QStringLiteral("SELECT count(*) FROM pg_indexes WHERE indexname = ?")
                     : QStringLiteral(
                           "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = ?");
        const auto db = raw(path());
        const int vendorIndex =
            db->selectValue(indexSql, {QStringLiteral("Vendors.Vendor")}, {}).toInt();
        if (m_server) {
            QVERIFY2(report.startsWith(QLatin1String("The repair failed and was undone whole, so "
                                                     "nothing was changed: ")),
                     qPrintable(report));
            QCOMPARE(vendorIndex, 0);
        } else {
            QCOMPARE(vendorIndex, 1);
        }
    }

    // What the server's content check finds in the definitions: a rule someone added is named;
    // a rule changed is reported and left as it is.
    void changedRulesAreReported()
    {
        if (!m_server)
            QSKIP("A file's rules are part of its table's text: tst_TableRepair covers them.");
        const Dump before = dump(path());
        run(path(), {R"(ALTER TABLE "Computers" ADD CONSTRAINT "no blanks" CHECK ("Name" <> ''))"});
        QString report = errorOf([&] { checkTables(path()); });
        QCOMPARE(report, QStringLiteral("The rule \"no blanks\" was added to the table "
                                        "\"Computers\"; the programs leave it alone."));

        const QString rule =
            SchemaBuilder::rules(InventoryTable("Vendors"), SchemaBuilder::SchemaVersion,
                                 SqlEngine::PostgreSQL)
                .first()
                .name;
        run(path(), {R"(ALTER TABLE "Computers" DROP CONSTRAINT "no blanks")",
                     QStringLiteral(R"(ALTER TABLE "Vendors" DROP CONSTRAINT %1, ADD CONSTRAINT )"
                                    R"(%1 CHECK ("Phone" IS NOT NULL))")
                         .arg(SchemaBuilder::quoted(rule))});
        report = errorOf([&] { checkTables(path()); });
        QCOMPARE(report, QStringLiteral("The table \"Vendors\" differs from its definition (the "
                                        "rule \"%1\" differs); it was left as it is, since "
                                        "repairing it would change its data.")
                             .arg(rule));
        QCOMPARE(dump(path()), before);
        QCOMPARE(raw(path())
                     ->selectValue(QStringLiteral("SELECT pg_get_constraintdef(oid) FROM "
                                                  "pg_constraint WHERE conname = ? AND conrelid = "
                                                  "'\"Vendors\"'::regclass"),
                                   {rule}, {})
                     .toString(),
                 QStringLiteral(R"(CHECK (("Phone" IS NOT NULL)))"));
    }

    void soundDatabaseIsLeftAlone()
    {
        const Dump before = dump(path());
        QCOMPARE(errorOf([&] { checkTables(path()); }), QString());
        QCOMPARE(dump(path()), before);
        QCOMPARE(backups(path()), QStringList());
    }
};

CORVANTIS_TEST_MAIN(tst_TableRepairEngines)
#include "tst_TableRepairEngines.moc"
