// The table-check library itself, run through the check on damaged copies of a small
// inventory database: what it repairs keeps every row and leaves a backup; what it cannot
// repair without changing data it reports and leaves alone.
#include "InventoryDatabase.h"
#include "TableCheckLibrary.h"
#include "TableCheckTestSupport.h"
#include "TableDefinitions.h"
#include "TaggedValueList.h"
#include "TestMain.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"
#include "db/TextRule.h"
#include "db/WriteTransaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace TableCheckTest;

namespace {

// As the table-check library keeps them.
constexpr int KeptBackups = 3;

using Dump = QMap<QString, QStringList>; // table -> its rows, by key

// Writes the rows every test starts from, in one transaction. Computers get keys 1 to 5,
// Components ComputerID 1, -1, 1, -1, and Service's one job refers to computer 1 and vendor 2.
// Later tests compare row dumps and expect key 6 next in Computers.
void fill(DatabaseConnection& db)
{
    WriteTransaction transaction(db);
    const auto insert = [&](const char* sql, const QVariantList& values) {
        db.execute(QString::fromLatin1(sql), values, QStringLiteral("Filling"));
    };
    for (int i = 1; i <= 5; ++i)
        insert("INSERT INTO Computers (Name, Make) VALUES (?, ?)",
               {QStringLiteral("PC-%1").arg(i), QStringLiteral("Acme")});
    // Make runs from Zeta 4 down to Zeta 1 while Description runs from Disk 1 to Disk 4. An index
    // built on Make therefore orders the rows differently from one built on Description.
    for (int i = 1; i <= 4; ++i)
        insert("INSERT INTO Components (ComputerID, Description, Make, VendorID) "
               "VALUES (?, ?, ?, -1)",
               {i % 2 == 0 ? -1 : 1, QStringLiteral("Disk %1").arg(i),
                QStringLiteral("Zeta %1").arg(5 - i)});
    for (int i = 1; i <= 3; ++i)
        insert("INSERT INTO Vendors (Organisation, Phone, Fax) VALUES (?, ?, ?)",
               {QStringLiteral("Vendor %1").arg(i), QStringLiteral("555-%1").arg(i),
                QStringLiteral("556-%1").arg(i)});
    insert("INSERT INTO CustomFields (Description, FieldType) VALUES (?, ?)",
           {QStringLiteral("Asset tag"), QStringLiteral("Computer")});
    // Three custom values of custom field 1, with RecordID 1 to 3.
    for (int i = 1; i <= 3; ++i)
        insert("INSERT INTO CustomValues (CustomFieldID, RecordID, Value, FieldType) "
               "VALUES (1, ?, ?, ?)",
               {i, QStringLiteral("T-%1").arg(i), QStringLiteral("Computer")});
    insert("INSERT INTO Service (ComputerID, ItemID, SoftwareID, VendorID, Done) "
           "VALUES (1, -1, -1, 2, 0)",
           {});
    // Nothing reaches the file until commit.
    transaction.commit();
}

// Runs statements past every check of ours, as damage from outside would.
void damage(const QString& file, const QStringList& statements, const QVariantList& values = {})
{
    // A separate named QSQLITE connection, not DatabaseConnection, so the statements reach the
    // file without the programs' checks.
    const QString name = QStringLiteral("damage");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.prepare(sql), qPrintable(query.lastError().text()));
            // Every value is bound to each statement that contains a '?', so a row passing values
            // should have just one statement with placeholders. Statements without '?' get no
            // values.
            for (const QVariant& value : values)
                if (sql.contains(QLatin1Char('?')))
                    query.addBindValue(value);
            QVERIFY2(query.exec(),
                     qPrintable(sql + QLatin1String(": ") + query.lastError().text()));
        }
        // The QSqlDatabase handle is closed and goes out of scope before removeDatabase, which Qt
        // needs in order to drop a connection no handle still uses.
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Overwrites the header of a table's root page, as a failing disk would.
void corruptRootPage(const QString& file, const QString& table)
{
    // Looks up the table's root page and the page size through a connection closed at the end of
    // the inner block, before the file is written directly.
    qint64 page = 0;
    qint64 pageSize = 0;
    {
        DatabaseConnection db(file);
        page = db.selectValue(QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"),
                              {table}, QStringLiteral("Looking"))
                   .toLongLong();
        pageSize = db.selectValue(QStringLiteral("PRAGMA page_size"), {}, QStringLiteral("Looking"))
                       .toLongLong();
    }
    // Page 1 holds the file header and the schema, so only a later page is overwritten. Pages
    // count from 1, hence the offset (page - 1) * pageSize: page 3 at 4096 bytes per page starts
    // at byte 8192.
    QVERIFY(page > 1 && pageSize > 0);
    QFile out(file);
    QVERIFY(out.open(QIODevice::ReadWrite));
    QVERIFY(out.seek((page - 1) * pageSize));
    // The first 8 bytes of the page, where SQLite keeps the b-tree page header, become 0xFF,
    // leaving no valid page type.
    QCOMPARE(out.write(QByteArray(8, char(0xFF))), qint64(8));
}

// Every inventory table's rows as tableRows gives them, keyed by table name. Two dumps compare
// equal only when each table's row lists match.
Dump dump(const QString& file)
{
    DatabaseConnection db(file);
    return tableRows(db, InventoryTables());
}

// The CREATE text SQLite stores for a table or index. A test compares it with an empty QString to
// show a table is absent.
QString schemaSql(const QString& file, const QString& name)
{
    DatabaseConnection db(file);
    return db
        .selectValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"), {name},
                     QStringLiteral("Looking"))
        .toString();
}

// SHA-256 of the whole file, or an empty array when it cannot be read. Hashes before and after a
// check show whether the file was written.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Read-only for this user: root ignores file modes, so it marks the file immutable instead.
bool setReadOnly(const QString& path, bool readOnly)
{
    // As root, chattr +i or -i does the work, and success is an exit code of 0; otherwise the
    // owner's write permission is dropped or given back.
    if (geteuid() == 0)
        return QProcess::execute(QStringLiteral("chattr"),
                                 {readOnly ? QStringLiteral("+i") : QStringLiteral("-i"), path}) ==
               0;
    return QFile::setPermissions(path, readOnly ? QFileDevice::ReadOwner
                                                : QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Only files named Corvantis-backup-*.sqlite count, so a partial copy under another name is not
// seen here.
QStringList backups(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral("Corvantis-backup-*.sqlite")}, QDir::Files);
}

// What the describer of badListsAreRefused passes, one record per text.
QStringList describerRecords;

// A list written as text: integers, True/False, "short text", L"long text", and @ for the
// test's describer. Never holds ", " inside a text.
void appendElements(TaggedValueList& list, const QString& text);

// Set only while badListsAreRefused holds the library; callDefine calls through it without a null
// check.
TblscnDefEntry loadedDefine = nullptr;

// An empty text makes an empty list. The list is handed over the way DEF takes it: its first
// element and its last index.
void callDefine(const QString& text)
{
    TaggedValueList list;
    if (!text.isEmpty())
        appendElements(list, text);
    loadedDefine(list.first(), list.lastIndex());
}

// The library calls this procedure, registered with @, during the run. It feeds each record back
// through DEF while that run is still under way.
void testDescriber()
{
    for (const QString& record : describerRecords)
        callDefine(record);
}

// Example: 2, "ID", "271", 0, 1, 0 gives integer 2, short texts ID and 271, then three integers.
// Any token not recognised goes through toInt(), which gives 0 for a non-number.
void appendElements(TaggedValueList& list, const QString& text)
{
    for (const QString& token : text.split(QStringLiteral(", "))) {
        if (token == QLatin1String("@"))
            list.procedure(testDescriber);
        else if (token == QLatin1String("True") || token == QLatin1String("False"))
            list.boolean(token == QLatin1String("True"));
        else if (token.startsWith(QLatin1String("L\"")))
            list.longText(token.mid(2).chopped(1));
        else if (token.startsWith(QLatin1Char('"')))
            list.shortText(token.mid(1).chopped(1));
        else
            list.integer(token.toInt());
    }
}

// A version 1 file, as an earlier version of the programs left it, in place of the test's own.
void makeVersion1(const QString& directory, const QStringList& statements)
{
    // The file and its -wal and -shm companions are removed first, so no write-ahead log left by
    // the test's own database is applied to the version 1 file.
    const QString file = InventoryDatabase::filePath(directory);
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(file + suffix);
    createVersion1Database(file, InventoryTables(), statements);
}

// One text per row, in the Name=value|Name=value form the expectations use.
QStringList column(const QString& file, const QString& sql)
{
    DatabaseConnection db(file);
    return rowTexts(db, sql);
}

// Rows keyed below 1 in any table.
int keysBelowOne(const QString& file)
{
    // For each inventory table, counts the rows whose key, as orderByKey names it, is below 1, and
    // sums them; 0 means no key of -1 or 0 remains.
    DatabaseConnection db(file);
    int count = 0;
    for (const TableDef& table : InventoryTables())
        count += db.selectValue(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 < 1")
                                    .arg(SchemaBuilder::quoted(table.name()),
                                         SchemaBuilder::orderByKey(table)),
                                {}, QStringLiteral("Counting"))
                     .toInt();
    return count;
}

} // namespace

// Each test starts from a fresh, filled database in its own temporary folder. It damages the file
// by path and runs the check against the folder.
class tst_TableRepair : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;

private Q_SLOTS:
    // Settings are cleared before the file is made. The connection create() returns is released at
    // the end of init().
    void init()
    {
        TestEnvironment::clearSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = InventoryDatabase::filePath(m_dir->path());
        auto db = InventoryDatabase::create(m_dir->path());
        fill(*db);
    }
    void cleanup() { m_dir.reset(); }

    // Indexes the content check found damaged are no sound table for readers after it: were the
    // repair not to run (no backup could be made), a report would read through them unchecked
    // and leave rows out.
    void damagedIndexesAreNotRememberedSound()
    {
        // Damage that only the Content depth of SchemaCheck::judge finds, reported as a Repair
        // verdict.
        dropIndexEntries(m_file, "Computers.ComputerName", "\"ID\" <= 2");
        DatabaseConnection db(m_file);
        const SchemaCheck::Verdict verdict = SchemaCheck::judge(
            db, SchemaCheck::Expected(InventoryTables()), SchemaCheck::Depth::Content);
        QCOMPARE(verdict.first(SchemaCheck::Kind::Repair),
                 "The indexes of the table \"Computers\" are damaged.");
        // After this judgement, the pages are not counted as sound. requireSoundPages, asked about
        // Computers, raises an error naming the index and a row missing from it.
        QVERIFY(!SchemaCheck::pagesFoundSound(m_file));
        const QString error =
            errorOf([&] { SchemaCheck::requireSoundPages(db.handle(), {"Computers"}, "Reading"); });
        QVERIFY2(error.startsWith("The indexes of the table \"Computers\" are damaged (row 3 "
                                  "missing from index Computers.ComputerName)"),
                 qPrintable(error));
    }

    void repairsKeepEveryRowAndLeaveABackup_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QVariantList>("values");

        // The index's proper CREATE statement. The "index content damaged" row rebuilds the index
        // on Make and writes this text into sqlite_schema with writable_schema on. The definition
        // then names Description while the entries follow Make.
        const QString nameIndex = SchemaBuilder::createIndexes(InventoryTable("Components")).at(0);
        QTest::newRow("dropped index")
            << QStringList{R"(DROP INDEX "Components.Computer")"} << QVariantList{};
        // Keys 1 to 5 exist, so a counter of 2 lies below the highest key.
        QTest::newRow("lowered counter")
            << QStringList{"UPDATE sqlite_sequence SET seq = 2 WHERE name = 'Computers'"}
            << QVariantList{};
        QTest::newRow("missing counter")
            << QStringList{"DELETE FROM sqlite_sequence WHERE name = 'Computers'"}
            << QVariantList{};
        QTest::newRow("index on the wrong field")
            << QStringList{R"(DROP INDEX "Vendors.Vendor")",
                           R"(CREATE INDEX "Vendors.Vendor" ON "Vendors" ("Fax"))"}
            << QVariantList{};
        // The index's entries order by Make while its definition says Description.
        QTest::newRow("index content damaged")
            << QStringList{R"(DROP INDEX "Components.ComponentName")",
                           R"(CREATE INDEX "Components.ComponentName" ON "Components" )"
                           R"(("Make" COLLATE NOCASE, "ID"))",
                           "PRAGMA writable_schema = ON",
                           "UPDATE sqlite_schema SET sql = ? WHERE name = "
                           "'Components.ComponentName'"}
            << QVariantList{nameIndex};
        QTest::newRow("several at once")
            << QStringList{R"(DROP INDEX "Components.Computer")", R"(DROP INDEX "Vendors.Vendor")",
                           "UPDATE sqlite_sequence SET seq = 2 WHERE name = 'Computers'"}
            << QVariantList{};
    }

    void repairsKeepEveryRowAndLeaveABackup()
    {
        QFETCH(QStringList, statements);
        QFETCH(QVariantList, values);
        damage(m_file, statements, values);
        const Dump damaged = dump(m_file);

        // Another program has the database open all along.
        DatabaseConnection other(m_file);
        // This second connection stays open across the check and afterwards still sees the file's
        // rows, the new one included.
        QCOMPARE(other
                     .selectValue(QStringLiteral("SELECT count(*) FROM Computers"), {},
                                  QStringLiteral("Reading"))
                     .toInt(),
                 5);

        // A repair that keeps every row reports nothing.
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());

        // The programs' own strict check accepts it again, and SQLite finds nothing wrong.
        auto db = InventoryDatabase::open(m_dir->path());
        QCOMPARE(db->selectValue(QStringLiteral("PRAGMA integrity_check"), {},
                                 QStringLiteral("Checking"))
                     .toString(),
                 QStringLiteral("ok"));
        const Dump repaired = dump(m_file);
        for (const TableDef& table : InventoryTables()) {
            // Each table's rows after repair equal those of the damaged file, whose rows the
            // damage left alone.
            QCOMPARE(repaired.value(table.name()), damaged.value(table.name()));
        }
        // A new key comes after the highest one, never reusing one.
        db->execute(QStringLiteral("INSERT INTO Computers (Name) VALUES (?)"),
                    {QStringLiteral("PC-new")}, QStringLiteral("Adding"));
        // Keys 1 to 5 are taken, so the next is 6, and the connection opened before the check
        // counts the new row too.
        QCOMPARE(db->lastInsertId(), 6);
        QCOMPARE(other
                     .selectValue(QStringLiteral("SELECT count(*) FROM Computers"), {},
                                  QStringLiteral("Reading"))
                     .toInt(),
                 6);

        const QStringList copies = backups(m_dir->path());
        // Exactly one backup, holding the file as it was before the repair.
        QCOMPARE(copies.size(), 1);
        QCOMPARE(dump(QDir(m_dir->path()).filePath(copies.first())), damaged);
        // After the check, the library it used is not left loaded.
        QVERIFY(!isLoaded(QStringLiteral(REAL_TBLSCN)));
    }

    // Each kind of damage: what the check reports, what it repairs, which rows are kept, and
    // the backup it leaves; and whether the programs open the file before and after.
    void damageCases_data()
    {
        // Steps run in order. EMPTY truncates the file to 0 bytes, CORRUPT <table> overwrites that
        // table's root page header, READONLY makes the file unwritable, and any other text runs as
        // SQL.
        QTest::addColumn<QStringList>("steps"); // SQL, or EMPTY / CORRUPT <table> / READONLY
        QTest::addColumn<int>("runs");
        QTest::addColumn<QString>("report"); // what the last run reports; "" for nothing
        QTest::addColumn<bool>("opensBefore");
        QTest::addColumn<bool>("opensAfter");
        QTest::addColumn<QString>("lostTable"); // a table whose rows are gone; "" for none
        QTest::addColumn<int>("backupCount");

        // Neither the programs nor the check accept an empty file, and with nothing repaired no
        // backup is made.
        QTest::newRow("0-byte file")
            << QStringList{"EMPTY"} << 1 << "is empty (0 bytes): it is not an inventory database."
            << false << false << "" << 0;
        // Added objects are left alone, and named, so an administrator sees them.
        QTest::newRow("added table")
            << QStringList{R"(CREATE TABLE "Notes" (x))"} << 1
            << "The table \"Notes\" was added to the database; the programs leave it alone." << true
            << true << "" << 0;
        QTest::newRow("added view")
            << QStringList{R"(CREATE VIEW "PCs" AS SELECT "Name" FROM "Computers")"} << 1
            << "The view \"PCs\" was added to the database; the programs leave it alone." << true
            << true << "" << 0;
        QTest::newRow("added trigger")
            << QStringList{R"(CREATE TRIGGER "Audit" AFTER UPDATE ON "Vendors" BEGIN SELECT 1; END)"}
            << 1 << "The trigger \"Audit\" was added to the database; the programs leave it alone."
            << true << true << "" << 0;
        // A newer schema version is refused before and after the check, and nothing is written.
        QTest::newRow("changed user_version")
            << QStringList{"PRAGMA user_version = 9"} << 1
            << "It was made by a newer version of the programs: its schema version is 9" << false
            << false << "" << 0;
        // Only the start of the message is fixed; the details follow the opening bracket.
        QTest::newRow("corrupted page")
            << QStringList{"CORRUPT Computers"} << 1
            << "The table \"Computers\" has a damaged page (" << false << false << "" << 0;
        // The first run repairs and makes the only backup; the second finds nothing to repair and
        // reports nothing.
        QTest::newRow("check run twice") << QStringList{R"(DROP INDEX "Computers.ComputerName")"}
                                         << 2 << "" << true << true << "" << 1;
        // Repair is needed but cannot be written, so the report names the damage, no backup is
        // made and the file keeps its bytes.
        QTest::newRow("read-only file")
            << QStringList{R"(DROP INDEX "Computers.ComputerName")", "READONLY"} << 1
            << "needs repair, but it or its folder cannot be written, so nothing was repaired. "
               "The index \"Computers.ComputerName\" is missing."
            << true << true << "" << 0;
        QTest::newRow("dropped index") << QStringList{R"(DROP INDEX "Components.Computer")"} << 1
                                       << "" << true << true << "" << 1;
        // The table is made anew and its rows are lost; it is the one table expected to differ
        // afterwards.
        QTest::newRow("dropped table")
            << QStringList{R"(DROP TABLE "Service")"} << 1
            << "The table \"Service\" was missing and has been made anew, empty: its rows are "
               "lost."
            << true << true << "Service" << 1;
    }
    void damageCases()
    {
        QFETCH(QStringList, steps);
        QFETCH(int, runs);
        QFETCH(QString, report);
        QFETCH(bool, opensBefore);
        QFETCH(bool, opensAfter);
        QFETCH(QString, lostTable);
        QFETCH(int, backupCount);
        // Taken before any step, since some steps leave a file that cannot be dumped.
        const Dump before = dump(m_file);
        bool readOnly = false;
        for (const QString& step : steps) {
            if (step == QLatin1String("EMPTY")) {
                QFile file(m_file);
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            } else if (step.startsWith(QLatin1String("CORRUPT "))) {
                // mid(8) skips "CORRUPT " to leave the table name.
                corruptRootPage(m_file, step.mid(8));
            } else if (step == QLatin1String("READONLY")) {
                QVERIFY(setReadOnly(m_file, true));
                readOnly = true;
            } else {
                damage(m_file, {step});
            }
        }
        // Hash of the damaged file, used later to prove that a run making no backup wrote nothing.
        const QByteArray damagedBytes = fileHash(m_file);

        // Before the check: the programs open what a repair mends without loss, and ask for it.
        const QString openError = errorOf([&] {
            auto db = InventoryDatabase::open(m_dir->path());
            // The notice must point to Repair Databases only when the row expects a backup and the
            // file is writable. Otherwise, only whether it opens is checked.
            if (!backupCount || readOnly)
                return;
            QVERIFY2(db->notice().contains(QLatin1String("Repair Databases")),
                     qPrintable(db->notice()));
        });
        QVERIFY2(openError.isEmpty() == opensBefore, qPrintable(openError));

        QString reported;
        // Only the last run's message is kept, so "check run twice" checks what the second run
        // says.
        for (int run = 0; run < runs; ++run)
            reported = errorOf([&] { checkTables(m_dir->path()); });
        // Reports are matched as parts, since the full message can hold more, such as the file's
        // path or the details after "has a damaged page (".
        if (report.isEmpty())
            QCOMPARE(reported, QString());
        else
            QVERIFY2(reported.contains(report), qPrintable(reported));
        // A file the check refuses as damaged, the programs refuse with the check's advice.
        if (reported.contains(QLatin1String("damaged page")))
            QVERIFY2(openError.contains(QLatin1String("Restore it from a backup.")),
                     qPrintable(openError));
        // No report here is long enough to be cut, so none may end in the "..." of a cut.
        QVERIFY(!reported.contains(QLatin1String("...")));
        QCOMPARE(backups(m_dir->path()).size(), backupCount);
        if (backupCount == 0)
            QCOMPARE(fileHash(m_file), damagedBytes); // never written
        // Write access is given back before the file is opened again and the temporary folder
        // removed; as root, an immutable file could not be removed.
        if (readOnly)
            QVERIFY(setReadOnly(m_file, false));

        // After the check: every program opens it, with nothing left to repair, and every row
        // but those of a lost table is there.
        const QString afterError = errorOf([&] {
            auto db = InventoryDatabase::open(m_dir->path());
            // An added object is named in the notice in the same words as the check's report. A
            // read-only row was not repaired, so its notice is not checked.
            if (report.contains(QLatin1String("was added to the database")))
                QCOMPARE(db->notice(), report); // the status line names it too
            else if (!readOnly)
                QCOMPARE(db->notice(), QString());
        });
        QVERIFY2(afterError.isEmpty() == opensAfter, qPrintable(afterError));
        // A damaged page is no repair's to mend: the file is left byte for byte (above).
        if (!opensAfter || reported.contains(QLatin1String("damaged page")))
            return;
        // Every table's rows match those before the damage, except a lost table, which must now be
        // empty.
        const Dump after = dump(m_file);
        for (const TableDef& table : InventoryTables()) {
            if (table.name() == lostTable)
                QCOMPARE(after.value(table.name()), QStringList());
            else
                QCOMPARE(after.value(table.name()), before.value(table.name()));
        }
        // The backup holds the Computers rows as they were before the damage.
        if (backupCount > 0) {
            const QString copy = QDir(m_dir->path()).filePath(backups(m_dir->path()).first());
            QCOMPARE(dump(copy).value(QStringLiteral("Computers")),
                     before.value(QStringLiteral("Computers")));
        }
        QVERIFY(!isLoaded(QStringLiteral(REAL_TBLSCN)));
    }

    // Rows an earlier version let have the keys -1 and 0 get fresh keys above every key already
    // referred to, whether opening or the check upgrades the file: references of -1 stay
    // "none", custom values and references of 0 move along.
    void version1KeysBelowOneGetFreshKeys_data()
    {
        // The same version 1 file is upgraded either by opening it or by running the check, and
        // both must give the same keys.
        QTest::addColumn<bool>("byCheck");
        QTest::newRow("opened") << false;
        QTest::newRow("checked") << true;
    }
    void version1KeysBelowOneGetFreshKeys()
    {
        QFETCH(bool, byCheck);
        // Computers has keys -1, 0 and 3, and Service still refers to computer 7. The highest key
        // in use or referred to is 7, so -1 becomes 8 and 0 becomes 9.
        makeVersion1(
            m_dir->path(),
            {"INSERT INTO Computers (ID, Name) VALUES (-1, 'Minus'), (0, 'Zero'), (3, 'PC-3')",
             "INSERT INTO Components (ComputerID, Description) VALUES (-1, 'Spare disk'), "
             "(0, 'Zero disk'), (3, 'PC-3 disk')",
             // A job of a machine deleted long ago: its key stays taken.
             "INSERT INTO Service (ComputerID, ItemID, SoftwareID, VendorID, Done) "
             "VALUES (7, -1, -1, -1, 0)",
             "INSERT INTO CustomFields (Description, FieldType) VALUES ('Tag', 'Computers')",
             "INSERT INTO CustomValues (CustomFieldID, RecordID, Value, FieldType) VALUES "
             "(1, -1, 'minus tag', 'Computers'), (1, 0, 'zero tag', 'Computers'), "
             "(1, -1, 'part tag', 'Parts')",
             "INSERT INTO DefaultComputers (ID, Description) VALUES (-1, 'Minus template'), "
             "(1, 'Office')",
             "INSERT INTO DefaultComponents (ComputerID, Description) VALUES (-1, 'Spare A'), "
             "(-1, 'Spare B'), (1, 'Office disk')"});

        // Opening reports the renumbering in its notice, the check in its message; both must
        // contain the same sentence.
        const QString said = byCheck ? errorOf([&] { checkTables(m_dir->path()); })
                                     : InventoryDatabase::open(m_dir->path())->notice();
        QVERIFY2(said.contains(QLatin1String(
                     "The row of the table \"Computers\" keyed -1 now has the key 8")),
                 qPrintable(said));
        QCOMPARE(keysBelowOne(m_file), 0);
        // Ordered by ID: 3, then 8 (was -1), then 9 (was 0).
        QCOMPARE(column(m_file, "SELECT ID, Name FROM Computers ORDER BY ID"),
                 (QStringList{"ID=3|Name=PC-3", "ID=8|Name=Minus", "ID=9|Name=Zero"}));
        // A ComputerID of -1 means no computer and stays as it is, while 0 followed its row to 9.
        QCOMPARE(column(m_file, "SELECT ComputerID, Description FROM Components ORDER BY ID"),
                 (QStringList{"ComputerID=-1|Description=Spare disk",
                              "ComputerID=9|Description=Zero disk",
                              "ComputerID=3|Description=PC-3 disk"}));
        // Custom values of FieldType Computers follow their rows to 8 and 9; the one of FieldType
        // Parts keeps -1.
        QCOMPARE(column(m_file, "SELECT RecordID, Value FROM CustomValues ORDER BY ID"),
                 (QStringList{"RecordID=8|Value=minus tag", "RecordID=9|Value=zero tag",
                              "RecordID=-1|Value=part tag"}));
        // DefaultComputers is renumbered on its own: its highest key is 1, so -1 becomes 2.
        QCOMPARE(column(m_file, "SELECT ID, Description FROM DefaultComputers ORDER BY ID"),
                 (QStringList{"ID=1|Description=Office", "ID=2|Description=Minus template"}));
        // References of -1 stay -1 here too, although the template keyed -1 now has key 2.
        QCOMPARE(column(m_file, "SELECT ComputerID FROM DefaultComponents ORDER BY ID"),
                 (QStringList{"ComputerID=-1", "ComputerID=-1", "ComputerID=1"}));
        // Sound now, and new keys come after the fresh ones.
        auto db = InventoryDatabase::open(m_dir->path());
        // After the upgrade, opening finds nothing to report.
        QCOMPARE(db->notice(), QString());
        db->execute(QStringLiteral("INSERT INTO Computers (Name) VALUES ('New')"), {},
                    QStringLiteral("Adding"));
        // The counter follows the fresh keys: after 9 comes 10.
        QCOMPARE(db->lastInsertId(), 10);
    }

    // A version 1 file missing a table: the programs open it, asking for Repair Databases, and
    // the check makes the table anew (before upgrading the rest, which reads every table) and
    // says the rows are lost. New keys start above those still referred to.
    void version1WithATableMissing_data()
    {
        QTest::addColumn<bool>("openedFirst");
        QTest::newRow("checked at once") << false;
        QTest::newRow("opened first") << true;
    }
    void version1WithATableMissing()
    {
        QFETCH(bool, openedFirst);
        // Vendors held keys 1 to 5, and two computers refer to vendor 5 before Vendors is dropped.
        // The new table's keys must start above 5.
        makeVersion1(m_dir->path(),
                     {"INSERT INTO Vendors (Organisation) VALUES ('V1'), ('V2'), ('V3'), ('V4'), "
                      "('V5')",
                      "INSERT INTO Computers (ID, Name, VendorID) VALUES (-1, 'Minus', 5), "
                      "(1, 'PC-1', 5)",
                      "DROP TABLE Vendors"});
        if (openedFirst) {
            // Opening reports the missing table and reads Vendors as empty, yet sqlite_schema
            // still has no Vendors afterwards.
            auto db = InventoryDatabase::open(m_dir->path());
            QVERIFY2(db->notice().startsWith(QLatin1String(
                         "The database needs repair (Tools > Repair Databases). The table "
                         "\"Vendors\" is missing")),
                     qPrintable(db->notice()));
            QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM Vendors"), {},
                                     QStringLiteral("Reading"))
                         .toInt(),
                     0);
            // The connection is dropped before the file is read through another one.
            db.reset();
            QCOMPARE(schemaSql(m_file, QStringLiteral("Vendors")), QString()); // file untouched
        }

        const QString reported = errorOf([&] { checkTables(m_dir->path()); });
        // The message says the rows are lost and that keys start from 6, above the 5 still
        // referred to.
        QVERIFY2(reported.startsWith(QLatin1String(
                     "The table \"Vendors\" was missing and has been made anew, empty: its rows "
                     "are lost. Other rows still refer to its lost rows; its new rows get keys "
                     "from 6 on.")),
                 qPrintable(reported));
        // A second check finds nothing left to do.
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());
        auto db = InventoryDatabase::open(m_dir->path());
        QCOMPARE(db->notice(), QString());
        // The file now carries the current schema version.
        QCOMPARE(db->selectValue(QStringLiteral("PRAGMA user_version"), {}, QStringLiteral("Read"))
                     .toInt(),
                 SchemaBuilder::SchemaVersion);
        QCOMPARE(keysBelowOne(m_file), 0);
        // Minus, keyed -1, got a fresh key after PC-1 and keeps its VendorID of 5.
        QCOMPARE(column(m_file, "SELECT Name, VendorID FROM Computers ORDER BY ID"),
                 (QStringList{"Name=PC-1|VendorID=5", "Name=Minus|VendorID=5"}));
        db->execute(QStringLiteral("INSERT INTO Vendors (Organisation) VALUES ('New')"), {},
                    QStringLiteral("Adding"));
        // 6 is the first key the made-anew Vendors hands out.
        QCOMPARE(db->lastInsertId(), 6);
    }

    // Each check of a file that loses a table copies the damaged file; the copy of the sound
    // file taken before stays however many follow.
    void copyOfTheSoundFileOutlivesCopiesOfDamagedOnes()
    {
        // The first check repairs an index and leaves one backup, taken while no table had been
        // lost.
        damage(m_file, {R"(DROP INDEX "Computers.ComputerName")"});
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());
        const QStringList sound = backups(m_dir->path());
        QCOMPARE(sound.size(), 1);
        // KeptBackups + 1 more checks each lose Service and each make a backup, five backups in
        // all.
        for (int i = 0; i < KeptBackups + 1; ++i) {
            QTest::qSleep(5); // each copy its own time
            damage(m_file, {R"(DROP TABLE "Service")"});
            QVERIFY(errorOf([&] { checkTables(m_dir->path()); }).contains("its rows are lost"));
        }
        const QStringList kept = backups(m_dir->path());
        // Four of the five remain, the first among them, so KeptBackups lost-table copies are kept
        // beside it.
        QCOMPARE(kept.size(), KeptBackups + 1);
        QVERIFY(kept.contains(sound.first()));
    }

    // While the file stays damaged, no copy is removed: each may hold what it has lost.
    void nothingIsPrunedWhileTheFileStaysDamaged()
    {
        // The renamed column is not repaired, so the file stays damaged through every run below.
        damage(m_file, {R"(ALTER TABLE "Vendors" RENAME COLUMN "Fax" TO "Telefax")"});
        // Each run repairs the dropped index and makes a backup, while the report still says the
        // table differs.
        for (int i = 0; i < KeptBackups + 2; ++i) {
            damage(m_file, {R"(DROP INDEX "Computers.ComputerName")"});
            QVERIFY(errorOf([&] { checkTables(m_dir->path()); }).contains("differs"));
        }
        // All KeptBackups + 2 copies remain; none was pruned.
        QCOMPARE(backups(m_dir->path()).size(), KeptBackups + 2);
    }

    // A check killed while it copies the database leaves no file named as a backup; the next
    // check clears away what the killed one left.
    void killedCopyIsNeverNamedAsABackup()
    {
        // 20000 rows with 2000-character notes, about 40 MB of notes, so the copy takes long
        // enough to be caught part way.
        constexpr int Parts = 20000;
        {
            // Big enough that copying takes a while.
            DatabaseConnection db(m_file);
            WriteTransaction transaction(db);
            QSqlQuery insert = db.prepare(QStringLiteral("INSERT INTO Components (ComputerID, "
                                                         "Description, Notes) VALUES (-1, ?, ?)"),
                                          QStringLiteral("Filling"));
            const QString notes(2000, QLatin1Char('n'));
            for (int i = 0; i < Parts; ++i)
                db.run(insert, {QStringLiteral("Part %1").arg(i), notes},
                       QStringLiteral("Filling"));
            insert.finish();
            transaction.commit();
        }
        // Damage that makes the check copy the file before repairing it.
        damage(m_file, {R"(DROP INDEX "Computers.ComputerName")"});
        // The number of Components rows here is what every whole copy must hold.
        const Dump before = dump(m_file);

        // The child runs the check and is killed mid-copy. The catch-all keeps an exception from
        // escaping, and _exit skips the exit handlers, so the child runs none of the parent's
        // cleanup.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            try {
                checkTables(m_dir->path());
            } catch (...) {
            }
            _exit(0);
        }
        // Killed the moment a copy shows, under whatever name.
        bool copying = false;
        QElapsedTimer waited;
        waited.start();
        // Polls every 100 microseconds, for up to 30 seconds, for any file, hidden ones too, with
        // "backup" in its name.
        while (!copying && waited.elapsed() < 30000) {
            for (const QString& name :
                 QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
                copying = copying || name.contains(QLatin1String("backup"));
            if (!copying)
                usleep(100);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // The child was killed only after a copy was seen, so the kill came once copying had
        // started.
        QVERIFY(copying);

        // Whatever carries a backup's name is a whole copy.
        const auto wholeCopies = [&] {
            // Each file named as a backup must hold every Components row: 4 from fill() plus
            // 20000.
            for (const QString& name : backups(m_dir->path())) {
                const Dump copy = dump(QDir(m_dir->path()).filePath(name));
                QCOMPARE(copy.value(QStringLiteral("Components")).size(),
                         before.value(QStringLiteral("Components")).size());
            }
        };
        wholeCopies();
        // Stops here, so a failure above is not followed by another check.
        if (QTest::currentTestFailed())
            return;
        // The next check runs clean and leaves only whole backups. It also clears the killed run's
        // leftovers, so no file with "unfinished" in its name remains.
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());
        wholeCopies();
        QVERIFY(!backups(m_dir->path()).isEmpty());
        const QStringList all =
            QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : all)
            QVERIFY2(!name.contains(QLatin1String("unfinished")), qPrintable(name));
    }

    // Only a few of the check's backups are kept; the newest stay.
    void oldBackupsArePruned()
    {
        // KeptBackups + 2 checks each repair and back up, yet only KeptBackups copies remain.
        for (int i = 0; i < KeptBackups + 2; ++i) {
            damage(m_file, {R"(DROP INDEX "Computers.ComputerName")"});
            QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());
        }
        QCOMPARE(backups(m_dir->path()).size(), KeptBackups);
    }

    // A copy that fails part way leaves no file, and nothing is repaired.
    void failedBackupLeavesNoFile()
    {
        damage(m_file, {R"(DROP INDEX "Computers.ComputerName")"});
        const QByteArray damagedBytes = fileHash(m_file);
        const qint64 size = QFileInfo(m_file).size();
        // The current limit is saved so it can be put back.
        struct rlimit old
        {};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &old) == 0);
        // Ignoring SIGXFSZ makes a write past the file size limit fail with an error instead of
        // ending the process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Room for the database's own files to be read, not for a whole copy.
        struct rlimit small = old;
        // A third of the database's size: a 300 KB file would allow 100 KB per file written, too
        // little for a whole copy.
        small.rlim_cur = rlim_t(size / 3);
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const QString error = errorOf([&] { checkTables(m_dir->path()); });
        // Limit and handler are put back before any assertion, so a failing one cannot leave them
        // in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY2(error.startsWith(QLatin1String("No backup copy of the database could be made, so "
                                                "nothing was repaired.")),
                 qPrintable(error));
        QVERIFY(!error.endsWith(QLatin1String("...")) || !error.contains(QLatin1String("  ")));
        // No backup file remains, and the database keeps its damaged bytes.
        QCOMPARE(backups(m_dir->path()), QStringList());
        QCOMPARE(fileHash(m_file), damagedBytes);
    }

    // The report fits the library's 255 bytes in whole sentences, never cutting a word.
    void longReportsKeepWholeWords()
    {
        // The first sentence is 121 bytes and the second 201 (100 two-byte é plus the full stop).
        // Together with a space they come to 323 bytes, over 255.
        const QStringList sentences{QString(120, QLatin1Char('a')) + QStringLiteral("."),
                                    QString(100, QChar(0x00e9)) + QStringLiteral("."),
                                    QStringLiteral("Third.")};
        const QByteArray fitted = TextRule::fitSentences(sentences, 255);
        QVERIFY(fitted.size() <= 255);
        // Only the first whole sentence fits, and the two left out are counted: 121 + 19 = 140
        // bytes.
        QCOMPARE(fitted, sentences.first().toUtf8() + " (2 more problems.)");
        // Sixty 7-letter words and 59 spaces make one 479-byte sentence, so it is cut after a
        // whole word and ends in "...".
        const QString words = QStringList(60, QStringLiteral("Damaged")).join(QLatin1Char(' '));
        const QByteArray cut = TextRule::fitSentences({words}, 255);
        QVERIFY(cut.size() <= 255);
        QVERIFY(cut.endsWith("Damaged..."));
    }

    void soundDatabaseIsLeftAlone()
    {
        // A sound database passes with no message, no change to its rows and no backup.
        const Dump before = dump(m_file);
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());
        QCOMPARE(dump(m_file), before);
        QVERIFY(backups(m_dir->path()).isEmpty());
        QVERIFY(!isLoaded(QStringLiteral(REAL_TBLSCN)));
    }

    void alteredColumnIsReportedNotChanged()
    {
        // One damage the check must not repair, the renamed column, and one it can, the dropped
        // index, in the same file.
        damage(m_file, {R"(ALTER TABLE "Vendors" RENAME COLUMN "Fax" TO "Telefax")",
                        R"(DROP INDEX "Components.Computer")"});
        const Dump damaged = dump(m_file);
        const QString vendorsSql = schemaSql(m_file, QStringLiteral("Vendors"));

        // Only the damage left unrepaired is reported.
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }),
                 QStringLiteral("The table \"Vendors\" differs from its definition (the field "
                                "\"Fax\" differs); it was left as it is, since repairing it "
                                "would change its data."));

        // Vendors keeps its altered definition, and every row is unchanged.
        QCOMPARE(schemaSql(m_file, QStringLiteral("Vendors")), vendorsSql);
        QCOMPARE(dump(m_file), damaged);
        // What could be repaired was.
        QCOMPARE(schemaSql(m_file, QStringLiteral("Components.Computer")),
                 SchemaBuilder::createIndexes(InventoryTable("Components")).at(2));
        // The index repair made one backup.
        QCOMPARE(backups(m_dir->path()).size(), 1);
        QVERIFY(!isLoaded(QStringLiteral(REAL_TBLSCN)));
    }

    // The library's entries called directly with faulty lists: each is refused with a message
    // and nothing crashes.
    void badListsAreRefused_data()
    {
        QTest::addColumn<QStringList>("calls");   // top-level DEF calls; "" is an empty list
        QTest::addColumn<QStringList>("records"); // what the describer passes
        QTest::addColumn<QString>("expected");    // the start of GET's text

        // begin, reg and "0" are the begin, registration and run calls as the caller's side sends
        // them. table announces one field and one index, and field is that one field.
        const QString begin = QStringLiteral("False, L\"%1\"").arg(QDir::tempPath());
        const QString reg = QStringLiteral("@, \"Components.DB\"");
        const QString table =
            QStringLiteral("1, \"Components.DB\", \"\", \"ascii\", 1, 1, 0, 0, 0");
        const QString field = QStringLiteral("2, \"ID\", 271, 0, 1, 0");
        const QString invalid = QStringLiteral("The table check was given an invalid list: ");
        const QStringList run = {begin, reg, QStringLiteral("0")};

        // "" gives a list with no elements.
        QTest::newRow("empty list") << QStringList{""} << QStringList{} << invalid;
        QTest::newRow("no check begun") << QStringList{reg} << QStringList{}
                                        << invalid + "a list given to DEF, element 1: no check";
        // A run command with nothing registered before it.
        QTest::newRow("run with nothing registered")
            << QStringList{begin, "0"} << QStringList{} << invalid;
        // Registered but never run: GET then reports that the check was not run.
        QTest::newRow("not run") << QStringList{begin, reg} << QStringList{}
                                 << QStringLiteral("The table check was not run.");
        QTest::newRow("table record of another table")
            << run << QStringList{"1, \"Vendors.DB\", \"\", \"ascii\", 1, 1, 0, 0, 0"}
            << invalid + "the table record of Components.DB, element 2: it describes";
        QTest::newRow("unknown field type")
            << run << QStringList{table, "2, \"ID\", 999, 0, 1, 0"}
            << invalid + "a field record of Components.DB, element 3: no field type";
        QTest::newRow("record cut short")
            << run << QStringList{table, "2, \"ID\""}
            << invalid + "a field record of Components.DB: the list ends too soon";
        QTest::newRow("text where an integer belongs")
            << run << QStringList{table, "2, \"ID\", \"271\", 0, 1, 0"}
            << invalid + "a field record of Components.DB, element 3: a short text where";
        // The index record names key field 5, but the table has a single field.
        QTest::newRow("key field out of range")
            << run
            << QStringList{table, field, "3, \"\", \"\", \"\", \"\", 5, -1, 0, 1, 0, 2048, 6"}
            << invalid + "an index record of Components.DB, element 6: no field has";
        // The describer sends the table record but none of the field and index records it
        // announces.
        QTest::newRow("description incomplete")
            << run << QStringList{table}
            << QStringLiteral("The table check was given an incomplete description");
        // A field record sent at the top level, outside any describer's run.
        QTest::newRow("record outside a description")
            << QStringList{begin, reg, field} << QStringList{} << invalid;
    }

    void badListsAreRefused()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, records);
        QFETCH(QString, expected);

        // Loads the real library rather than a test copy, then resolves DEF and GET from it.
        TableCheckLibrary library = TableCheckLibrary::load(QStringLiteral(REAL_TBLSCN), false);
        QVERIFY(library.loaded());
        loadedDefine = reinterpret_cast<TblscnDefEntry>(library.entry(TBLSCN_DEF_ENTRY));
        const auto get = reinterpret_cast<TblscnGetEntry>(library.entry(TBLSCN_GET_ENTRY));
        QVERIFY(loadedDefine && get);
        // Set before the calls, so the describer has its records when the run calls it.
        describerRecords = records;
        for (const QString& call : calls)
            callDefine(call);
        // GET fills a length-prefixed string: byte 0 holds the length, at most 255, and the text
        // follows from byte 1.
        unsigned char buffer[256] = {0};
        get(buffer, 255);
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        // Cleared so that no later callDefine reaches an entry of this library once it is out of
        // scope.
        loadedDefine = nullptr;
    }

    void missingDatabaseIsReportedNotCreated()
    {
        QTemporaryDir empty;
        // The message gives the path the database would have in that folder.
        QCOMPARE(errorOf([&] { checkTables(empty.path()); }),
                 QStringLiteral("No inventory database was found: the file \"%1\" does not "
                                "exist.")
                     .arg(InventoryDatabase::filePath(empty.path())));
        // The folder, hidden files included, stays empty: no database, journal or backup is made.
        QVERIFY(QDir(empty.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
};

CORVANTIS_TEST_MAIN(tst_TableRepair)
#include "tst_TableRepair.moc"
