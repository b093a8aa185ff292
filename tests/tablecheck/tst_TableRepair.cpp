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
#include "db/WriteTransaction.h"

#include <QDir>
#include <QSqlError>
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
        insert("INSERT INTO Computers (Name, Make) VALUES (?, ?)",
               {QStringLiteral("PC-%1").arg(i), QStringLiteral("Acme")});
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
    for (int i = 1; i <= 3; ++i)
        insert("INSERT INTO CustomValues (CustomFieldID, RecordID, Value, FieldType) "
               "VALUES (1, ?, ?, ?)",
               {i, QStringLiteral("T-%1").arg(i), QStringLiteral("Computer")});
    insert("INSERT INTO Service (ComputerID, ItemID, SoftwareID, VendorID, Done) "
           "VALUES (1, -1, -1, 2, 0)",
           {});
    transaction.commit();
}

// Runs statements past every check of ours, as damage from outside would.
void damage(const QString& file, const QStringList& statements, const QVariantList& values = {})
{
    const QString name = QStringLiteral("damage");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.prepare(sql), qPrintable(query.lastError().text()));
            for (const QVariant& value : values)
                if (sql.contains(QLatin1Char('?')))
                    query.addBindValue(value);
            QVERIFY2(query.exec(),
                     qPrintable(sql + QLatin1String(": ") + query.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

Dump dump(const QString& file)
{
    Dump rows;
    DatabaseConnection db(file);
    for (const TableDef& table : InventoryTables()) {
        if (db.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = ?"),
                           {table.name()}, QStringLiteral("Looking"))
                .toInt() == 0)
            continue;
        QSqlQuery query = db.select(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                .arg(SchemaBuilder::quoted(table.name()), SchemaBuilder::orderByKey(table)),
            {}, QStringLiteral("Dumping"));
        QStringList& list = rows[table.name()];
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < table.fields.size(); ++i)
                values << query.value(i).toString();
            list << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

QString schemaSql(const QString& file, const QString& name)
{
    DatabaseConnection db(file);
    return db
        .selectValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"), {name},
                     QStringLiteral("Looking"))
        .toString();
}

QStringList backups(const QString& directory)
{
    return QDir(directory).entryList({QStringLiteral("Corvantis-backup-*.sqlite")}, QDir::Files);
}

// What the describer of badListsAreRefused passes, one record per text.
QStringList describerRecords;

// A list written as text: integers, True/False, "short text", L"long text", and @ for the
// test's describer. Never holds ", " inside a text.
void appendElements(TaggedValueList& list, const QString& text);

TblscnDefEntry loadedDefine = nullptr;

void callDefine(const QString& text)
{
    TaggedValueList list;
    if (!text.isEmpty())
        appendElements(list, text);
    loadedDefine(list.first(), list.lastIndex());
}

void testDescriber()
{
    for (const QString& record : describerRecords)
        callDefine(record);
}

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

} // namespace

class tst_TableRepair : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        m_dir = std::make_unique<QTemporaryDir>();
        m_file = InventoryDatabase::filePath(m_dir->path());
        auto db = InventoryDatabase::create(m_dir->path());
        fill(*db);
    }
    void cleanup() { m_dir.reset(); }

    void repairsKeepEveryRowAndLeaveABackup_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QVariantList>("values");

        const QString nameIndex = SchemaBuilder::createIndexes(InventoryTable("Components")).at(0);
        QTest::newRow("dropped index")
            << QStringList{R"(DROP INDEX "Components.Computer")"} << QVariantList{};
        QTest::newRow("dropped table")
            << QStringList{R"(DROP TABLE "CustomValues")"} << QVariantList{};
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
        QTest::newRow("unknown index")
            << QStringList{R"(CREATE INDEX "Vendors.ByPhone" ON "Vendors" ("Phone"))"}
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
            << QStringList{R"(DROP INDEX "Components.Computer")", R"(DROP TABLE "CustomValues")",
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
        QCOMPARE(other
                     .selectValue(QStringLiteral("SELECT count(*) FROM Computers"), {},
                                  QStringLiteral("Reading"))
                     .toInt(),
                 5);

        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());

        // The programs' own strict check accepts it again, and SQLite finds nothing wrong.
        auto db = InventoryDatabase::open(m_dir->path());
        QCOMPARE(db->selectValue(QStringLiteral("PRAGMA integrity_check"), {},
                                 QStringLiteral("Checking"))
                     .toString(),
                 QStringLiteral("ok"));
        const Dump repaired = dump(m_file);
        for (const TableDef& table : InventoryTables()) {
            QCOMPARE(repaired.value(table.name()), damaged.value(table.name()));
        }
        // A new key comes after the highest one, never reusing one.
        db->execute(QStringLiteral("INSERT INTO Computers (Name) VALUES (?)"),
                    {QStringLiteral("PC-new")}, QStringLiteral("Adding"));
        QCOMPARE(db->lastInsertId(), 6);
        QCOMPARE(other
                     .selectValue(QStringLiteral("SELECT count(*) FROM Computers"), {},
                                  QStringLiteral("Reading"))
                     .toInt(),
                 6);

        const QStringList copies = backups(m_dir->path());
        QCOMPARE(copies.size(), 1);
        QCOMPARE(dump(QDir(m_dir->path()).filePath(copies.first())), damaged);
        QVERIFY(!isLoaded(QStringLiteral(REAL_TBLSCN)));
    }

    void soundDatabaseIsLeftAlone()
    {
        const Dump before = dump(m_file);
        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }), QString());
        QCOMPARE(dump(m_file), before);
        QVERIFY(backups(m_dir->path()).isEmpty());
        QVERIFY(!isLoaded(QStringLiteral(REAL_TBLSCN)));
    }

    void alteredColumnIsReportedNotChanged()
    {
        damage(m_file, {R"(ALTER TABLE "Vendors" RENAME COLUMN "Fax" TO "Telefax")",
                        R"(DROP INDEX "Components.Computer")"});
        const Dump damaged = dump(m_file);
        const QString vendorsSql = schemaSql(m_file, QStringLiteral("Vendors"));

        QCOMPARE(errorOf([&] { checkTables(m_dir->path()); }),
                 QStringLiteral("The table \"Vendors\" differs from its description (the field "
                                "\"Fax\" differs); it was left as it is, since repairing it "
                                "would change its data."));

        QCOMPARE(schemaSql(m_file, QStringLiteral("Vendors")), vendorsSql);
        QCOMPARE(dump(m_file), damaged);
        // What could be repaired was.
        QCOMPARE(schemaSql(m_file, QStringLiteral("Components.Computer")),
                 SchemaBuilder::createIndexes(InventoryTable("Components")).at(2));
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

        const QString begin = QStringLiteral("False, L\"%1\"").arg(QDir::tempPath());
        const QString reg = QStringLiteral("@, \"Components.DB\"");
        const QString table =
            QStringLiteral("1, \"Components.DB\", \"\", \"ascii\", 1, 1, 0, 0, 0");
        const QString field = QStringLiteral("2, \"ID\", 271, 0, 1, 0");
        const QString invalid = QStringLiteral("The table check was given an invalid list: ");
        const QStringList run = {begin, reg, QStringLiteral("0")};

        QTest::newRow("empty list") << QStringList{""} << QStringList{} << invalid;
        QTest::newRow("no check begun") << QStringList{reg} << QStringList{}
                                        << invalid + "a list given to DEF, element 1: no check";
        QTest::newRow("run with nothing registered")
            << QStringList{begin, "0"} << QStringList{} << invalid;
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
        QTest::newRow("key field out of range")
            << run
            << QStringList{table, field, "3, \"\", \"\", \"\", \"\", 5, -1, 0, 1, 0, 2048, 6"}
            << invalid + "an index record of Components.DB, element 6: no field has";
        QTest::newRow("description incomplete")
            << run << QStringList{table}
            << QStringLiteral("The table check was given an incomplete description");
        QTest::newRow("record outside a description")
            << QStringList{begin, reg, field} << QStringList{} << invalid;
    }

    void badListsAreRefused()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, records);
        QFETCH(QString, expected);

        TableCheckLibrary library = TableCheckLibrary::load(QStringLiteral(REAL_TBLSCN), false);
        QVERIFY(library.loaded());
        loadedDefine = reinterpret_cast<TblscnDefEntry>(library.entry(TBLSCN_DEF_ENTRY));
        const auto get = reinterpret_cast<TblscnGetEntry>(library.entry(TBLSCN_GET_ENTRY));
        QVERIFY(loadedDefine && get);
        describerRecords = records;
        for (const QString& call : calls)
            callDefine(call);
        unsigned char buffer[256] = {0};
        get(buffer, 255);
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
        QVERIFY2(text.startsWith(expected), qPrintable(text));
        loadedDefine = nullptr;
    }

    void missingDatabaseIsReportedNotCreated()
    {
        QTemporaryDir empty;
        QCOMPARE(errorOf([&] { checkTables(empty.path()); }),
                 QStringLiteral("No inventory database was found: the file \"%1\" does not "
                                "exist.")
                     .arg(InventoryDatabase::filePath(empty.path())));
        QVERIFY(QDir(empty.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());
    }
};

CORVANTIS_TEST_MAIN(tst_TableRepair)
#include "tst_TableRepair.moc"
