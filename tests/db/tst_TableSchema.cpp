// The twelve tables: their definitions, the live SQLite schema made from them, and what the
// store accepts and refuses.
#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "db/SchemaBuilder.h"
#include "db/StoredValue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

using SchemaBuilder::quoted;

// The result goes into WHERE clauses as the key column, so these helpers rely on it being a single
// column expression.
QString keyName(const TableDef& table)
{
    return SchemaBuilder::orderByKey(table);
}

// A value every field of that type accepts, for filling required fields.
QVariant validValue(const FieldDef& field)
{
    // One fixed value per type: 0 for the integer types, "x" for text and memo, and 2024-01-01 for
    // dates.
    switch (field.type) {
    case FieldType::Autoincrement:
    case FieldType::LongInteger:
    case FieldType::Logical:
        return 0;
    case FieldType::Alpha:
    case FieldType::Memo:
        return QStringLiteral("x");
    case FieldType::Date:
        return QDate(2024, 1, 1);
    }
    // Reached only when the type holds a value outside the enumerators the switch names; it then
    // returns a null value.
    return {};
}

// Inserts a row with only the required fields filled; returns its key.
qint64 insertMinimalRow(DatabaseConnection& db, const TableDef& table)
{
    // Only required fields that are not Autoincrement are filled; the key is left to the store.
    QStringList names;
    QStringList marks;
    QVariantList values;
    for (const FieldDef& field : table.fields) {
        if (field.required && field.type != FieldType::Autoincrement) {
            names << quoted(field.name);
            marks << QStringLiteral("?");
            values << validValue(field);
        }
    }
    // With no required field, the statement uses DEFAULT VALUES, because an empty column list with
    // an empty VALUES list is not valid SQLite.
    const QString sql =
        names.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(table.name()))
                        : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(quoted(table.name()), names.join(QLatin1Char(',')),
                                   marks.join(QLatin1Char(',')));
    db.execute(sql, values, QStringLiteral("Adding a test row"));
    return db.lastInsertId();
}

// Writes `value` into one field exactly as given, past the value helper, so the store's own
// checks are what is tested. True when the store accepted it.
bool storeAccepts(DatabaseConnection& db, const TableDef& table, const FieldDef& field, qint64 key,
                  const QVariant& value)
{
    // The query is prepared on the raw database handle, so the connection's own conversion and
    // text checks never run; the raw QVariant reaches SQLite as bound.
    QSqlQuery query(db.database());
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                      .arg(quoted(table.name()), quoted(field.name), keyName(table)));
    query.addBindValue(value);
    query.addBindValue(key);
    // The store's error text is dropped; only whether the statement ran is reported.
    return query.exec();
}

QVariantMap readRow(DatabaseConnection& db, const TableDef& table, qint64 key)
{
    QSqlQuery query = db.select(
        QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(quoted(table.name()), keyName(table)),
        {key}, QStringLiteral("Reading"));
    QVariantMap row;
    // When no row has that key, the map comes back empty.
    if (query.next()) {
        for (int i = 0; i < query.record().count(); ++i)
            row.insert(query.record().fieldName(i), query.value(i));
    }
    return row;
}

int rowCount(DatabaseConnection& db, const QString& table)
{
    return db
        .selectValue(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)), {},
                     QStringLiteral("Counting"))
        .toInt();
}

} // namespace

// One database is created in `initTestCase` and shared by every case, so rows pile up across
// cases. Each case makes its own rows and compares only those rows or counts taken before and
// after.
class tst_TableSchema : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseConnection> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = InventoryDatabase::create(m_dir.path());
    }
    void cleanupTestCase() { m_db.reset(); }

    // The definitions against the table check's own counts, an independent statement of them.
    void definitionsMatchTheTableCheckCounts_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("fields");
        // `checked` lists the 1-based positions of the required fields.
        QTest::addColumn<int>("indexes"); // the primary index included
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<QString>("driver");
        const QString ascii = QStringLiteral("ascii");
        const QString win = QStringLiteral("DBWINUS0");
        // For example, Components has 10 fields and 4 indexes, which is 3 secondary indexes plus
        // the primary one, and fields 1 and 3 are required.
        QTest::newRow("0") << "Components.DB" << 10 << 4 << QList<int>{1, 3} << ascii;
        QTest::newRow("1") << "Computers.DB" << 14 << 3 << QList<int>{1, 2} << ascii;
        QTest::newRow("2") << "CustomFields.db" << 3 << 1 << QList<int>{2, 3} << ascii;
        QTest::newRow("3") << "CustomValues.db" << 5 << 2 << QList<int>{2, 3, 5} << ascii;
        QTest::newRow("4") << "DefaultComponents.db" << 8 << 4 << QList<int>{1, 3} << ascii;
        QTest::newRow("5") << "DefaultComputers.DB" << 10 << 2 << QList<int>{1, 2} << ascii;
        QTest::newRow("6") << "DefaultInstalledSoftware.db" << 4 << 2 << QList<int>{2, 3} << ascii;
        QTest::newRow("7") << "InstalledSoftware.DB" << 4 << 2 << QList<int>{} << win;
        QTest::newRow("8") << "Service.DB" << 10 << 5 << QList<int>{1, 7, 10} << ascii;
        QTest::newRow("9") << "SoftwareMedia.DB" << 7 << 2 << QList<int>{1, 2, 4, 6} << win;
        QTest::newRow("10") << "SoftwareProducts.DB" << 6 << 2 << QList<int>{3} << win;
        QTest::newRow("11") << "Vendors.DB" << 9 << 2 << QList<int>{1, 2} << ascii;
    }
    void definitionsMatchTheTableCheckCounts()
    {
        QFETCH(QString, fileName);
        QFETCH(int, fields);
        QFETCH(int, indexes);
        QFETCH(QList<int>, checked);
        QFETCH(QString, driver);
        QCOMPARE(InventoryTables().size(), 12);
        const TableDef& table =
            InventoryTables().at(QString::fromLatin1(QTest::currentDataTag()).toInt());
        QCOMPARE(table.fileName, fileName);
        QCOMPARE(table.languageDriver, driver);
        QCOMPARE(table.fields.size(), fields);
        // `indexes` holds only the secondary indexes, hence the + 1 for the primary index counted
        // in the data.
        QCOMPARE(table.indexes.size() + 1, indexes);
        QList<int> required;
        // Positions are 1-based, so the list matches the form of `checked`.
        for (int i = 0; i < table.fields.size(); ++i) {
            if (table.fields.at(i).required)
                required << i + 1;
        }
        QCOMPARE(required, checked);
        // Secondary indexes must be listed by strictly decreasing number, as in Components: 258,
        // 257, 256.
        for (int i = 1; i < table.indexes.size(); ++i)
            QVERIFY(table.indexes.at(i - 1).number > table.indexes.at(i).number);
    }

    // Components.DB written out in full, field for field and index for index.
    void componentsDefinitionInFull()
    {
        const TableDef& t = InventoryTable(QStringLiteral("Components"));
        QStringList fields;
        for (const FieldDef& f : t.fields)
            fields << QStringLiteral("%1:%2:%3").arg(f.name).arg(int(f.type)).arg(f.size);
        QCOMPARE(fields,
                 QStringList({"ID:0:1", "ComputerID:1:1", "Description:2:50", "Serial Number:2:50",
                              "VendorID:1:1", "Make:2:50", "Model:2:50", "Purchase Date:3:1",
                              "Warranty Details:2:50", "Notes:4:50"}));
        QCOMPARE(t.primaryKey, QStringList{"ID"});
        QStringList indexes;
        for (const IndexDef& i : t.indexes)
            indexes
                << QStringLiteral("%1:%2:%3").arg(i.name).arg(t.fieldNumber(i.field)).arg(i.number);
        QCOMPARE(indexes, QStringList({"ComponentName:3:258", "Vendor:5:257", "Computer:2:256"}));
        // A table can have a key of several fields; CustomFields is keyed on two.
        QCOMPARE(InventoryTable(QStringLiteral("CustomFields")).primaryKey,
                 QStringList({"ID", "Description"}));
    }

    void tableNameSpellings_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::addColumn<QString>("table");
        // The lookup ignores case and a .DB or .db ending, and two further names, Tessivar and
        // Tessimede, lead to SoftwareProducts and SoftwareMedia.
        const char* rows[][2] = {{"CustomValues.DB", "CustomValues"},
                                 {"CustomValues.db", "CustomValues"},
                                 {"DefaultComponents", "DefaultComponents"},
                                 {"DefaultComponents.DB", "DefaultComponents"},
                                 {"computers.db", "Computers"},
                                 {"Computers", "Computers"},
                                 {"Components.db", "Components"},
                                 {"Vendors", "Vendors"},
                                 {"Vendors.db", "Vendors"},
                                 {"Tessivar", "SoftwareProducts"},
                                 {"tessivar.DB", "SoftwareProducts"},
                                 {"SoftwareProducts.db", "SoftwareProducts"},
                                 {"Tessimede", "SoftwareMedia"},
                                 {"SoftwareMedia.db", "SoftwareMedia"},
                                 {"service", "Service"},
                                 {"service.db", "Service"},
                                 {"Defaultcomputers.db", "DefaultComputers"},
                                 {"InstalledSoftware", "InstalledSoftware"},
                                 {"DefaultInstalledSoftware.DB", "DefaultInstalledSoftware"},
                                 {"CustomFields.DB", "CustomFields"}};
        // Each spelling serves as its own row tag.
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void tableNameSpellings()
    {
        QFETCH(QString, spelling);
        QFETCH(QString, table);
        // Comparing addresses shows the lookup returns a reference into the one table list, not a
        // copy.
        QCOMPARE(InventoryTable(spelling).name(), table);
        // Both spellings reach the same table in the store.
        QCOMPARE(&InventoryTable(spelling), &InventoryTable(table));
    }

    void unknownTableNameIsAClearError_data()
    {
        QTest::addColumn<QString>("spelling");
        QTest::newRow("singular") << "Computer";
        QTest::newRow("other extension") << "Computers.DBF";
        // Even an empty name must appear quoted in the message, as "".
        QTest::newRow("empty") << "";
        QTest::newRow("library name not aliased") << "Orrindel";
    }
    void unknownTableNameIsAClearError()
    {
        QFETCH(QString, spelling);
        try {
            // Any spelling that does not raise an error fails the row.
            InventoryTable(spelling);
            QFAIL("no error");
        } catch (const AppError& error) {
            // The message must quote the spelling exactly as given, in double quotes.
            QVERIFY2(error.message().contains(QLatin1Char('"') + spelling + QLatin1Char('"')),
                     qPrintable(error.message()));
        }
    }

    // The live schema, read back from SQLite and probed, against every definition.
    void liveSchemaMatchesDefinitions()
    {
        DatabaseConnection& db = *m_db;
        // The schema version is kept in SQLite's user_version and must equal
        // `SchemaBuilder::SchemaVersion`.
        QCOMPARE(db.selectValue(QStringLiteral("PRAGMA user_version"), {}, {}).toInt(),
                 SchemaBuilder::SchemaVersion);
        int tables = 0;
        // `sqlite_sequence` is left out because SQLite makes it itself for AUTOINCREMENT keys; it
        // is not one of the twelve tables.
        QSqlQuery all = db.select(QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE "
                                                 "type = 'table' AND name <> 'sqlite_sequence'"),
                                  {}, {});
        QVERIFY(all.next());
        tables = all.value(0).toInt();
        // Finishing releases the statement before `checkTable` runs further queries on the same
        // connection.
        all.finish();
        QCOMPARE(tables, 12);
        for (const TableDef& table : InventoryTables())
            checkTable(table);
    }

    void memoLongerThanItsInRowSizeKeepsItsText()
    {
        const TableDef& computers = InventoryTable(QStringLiteral("Computers"));
        // The definition gives Notes a size of 1, yet the memo below holds over 20,000 characters;
        // for a memo the size does not limit the stored text.
        QCOMPARE(computers.field(QStringLiteral("Notes"))->size, 1);
        const QString notes =
            QStringLiteral("line one\r\nline two ") + QString(20000, QChar(0x00e9));
        m_db->execute(
            QStringLiteral("INSERT INTO \"Computers\" (\"Name\", \"Notes\") VALUES (?, ?)"),
            {QStringLiteral("memo"), notes}, {});
        const qint64 key = m_db->lastInsertId();
        QCOMPARE(readRow(*m_db, computers, key).value(QStringLiteral("Notes")).toString(), notes);
    }

    void emptyDateStaysNoDate_data()
    {
        QTest::addColumn<QVariant>("written");
        // Three spellings of "no date", each of which must be stored as NULL.
        QTest::newRow("invalid QDate") << QVariant(QDate());
        QTest::newRow("null QVariant") << QVariant();
        QTest::newRow("empty text") << QVariant(QString());
    }
    void emptyDateStaysNoDate()
    {
        QFETCH(QVariant, written);
        const TableDef& computers = InventoryTable(QStringLiteral("Computers"));
        // Next Service gets a real date in the same row, so one read shows an unset date next to a
        // set one.
        m_db->execute(QStringLiteral("INSERT INTO \"Computers\" (\"Name\", \"Purchase Date\", "
                                     "\"Next Service\") VALUES (?, ?, ?)"),
                      {QStringLiteral("no dates"), written, QDate(2024, 2, 29)}, {});
        const QVariantMap row = readRow(*m_db, computers, m_db->lastInsertId());
        QVERIFY(row.value(QStringLiteral("Purchase Date")).isNull());
        QVERIFY(!StoredValue::toDate(row.value(QStringLiteral("Purchase Date"))).isValid());
        QCOMPARE(StoredValue::toDate(row.value(QStringLiteral("Next Service"))),
                 QDate(2024, 2, 29));
        // This checks in SQL itself that the column is NULL, not empty text, as other programs
        // reading the file would see it.
        QCOMPARE(m_db->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\" WHERE "
                                                  "\"Purchase Date\" IS NULL AND \"ID\" = ?"),
                                   {m_db->lastInsertId()}, {})
                     .toInt(),
                 1);
    }

    void deletedHighestKeyIsNotReused()
    {
        for (const TableDef& table : InventoryTables()) {
            // The first insert ensures the second one holds the highest key, whatever rows the
            // table had before.
            insertMinimalRow(*m_db, table);
            const qint64 highest = insertMinimalRow(*m_db, table);
            m_db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                              .arg(quoted(table.name()), keyName(table)),
                          {highest}, {});
            // With keys 7 and 8 and row 8 deleted, the next key must be 9, not 8. This holds in
            // every table because each key is AUTOINCREMENT.
            QVERIFY2(insertMinimalRow(*m_db, table) > highest, qPrintable(table.name()));
        }
    }

    void badInputIsRefusedAndTheRowKept_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("text longer than its field")
            << "Computers"
            << "Name" << QVariant(QString(51, QLatin1Char('n'))) << "Name: at most 50 characters";
        // "Needs Checking!!!" is 17 characters, one over the 16 that Status holds.
        QTest::newRow("status longer than 16")
            << "Computers"
            << "Status" << QVariant(QStringLiteral("Needs Checking!!!"))
            << "Status: at most 16 characters";
        QTest::newRow("invalid date 2024-02-30")
            << "Computers"
            << "Purchase Date" << QVariant(QStringLiteral("2024-02-30"))
            << "Purchase Date: a real date";
        // Only ISO text (YYYY-MM-DD) is a date to the store; the display form is refused.
        QTest::newRow("date in display form")
            << "Service"
            << "Service Date" << QVariant(QStringLiteral("02/03/2024"))
            << "Service Date: a real date";
        // A date with a time of day attached is refused, not cut down to its day.
        QTest::newRow("date with a time")
            << "Service"
            << "Repair Date" << QVariant(QDateTime(QDate(2024, 3, 1), QTime(10, 0)))
            << "Repair Date: a real date";
        QTest::newRow("non-integer in a long integer")
            << "Computers"
            << "VendorID" << QVariant(QStringLiteral("abc")) << "VendorID: a 32-bit integer";
        QTest::newRow("fraction in a long integer")
            << "SoftwareMedia"
            << "Licenses" << QVariant(2.5) << "Licenses: a 32-bit integer";
        // 2147483648 is 2^31, one past the 32-bit range.
        QTest::newRow("long integer beyond 32 bits")
            << "Components"
            << "ComputerID" << QVariant(qint64(2147483648LL)) << "ComputerID: a 32-bit integer";
        // Empty text for a required field fails as NOT NULL, which shows that empty text is stored
        // as NULL.
        QTest::newRow("empty required field")
            << "Computers"
            << "Name" << QVariant(QString()) << "NOT NULL constraint failed";
        QTest::newRow("required field set to NULL")
            << "Service"
            << "VendorID" << QVariant() << "NOT NULL constraint failed";
        QTest::newRow("logical other than 0 or 1") << "Service"
                                                   << "Done" << QVariant(2) << "Done: 0 or 1";
        // -1 means "none" in every reference, so no row may have it, or 0, as its key.
        QTest::newRow("key -1") << "Computers"
                                << "ID" << QVariant(-1) << "ID: a key from 1 to 2147483647";
        QTest::newRow("key 0") << "DefaultComponents"
                               << "ID" << QVariant(0) << "ID: a key from 1 to 2147483647";
        // Bytes are refused in text and memo fields even when they form readable characters.
        QTest::newRow("binary data in text")
            << "Vendors"
            << "Organisation" << QVariant(QByteArray("abc")) << "Organisation: text without NUL";
        QTest::newRow("binary data in a memo")
            << "Vendors"
            << "Notes" << QVariant(QByteArray("abc")) << "Notes: text without NUL";
        QTest::newRow("binary data in a long integer")
            << "Computers"
            << "VendorID" << QVariant(QByteArray("1")) << "VendorID: a 32-bit integer";
        QTest::newRow("binary data in a date")
            << "Computers"
            << "Next Service" << QVariant(QByteArray("2024-01-01")) << "Next Service: a real date";
        QTest::newRow("year 0") << "Service"
                                << "Service Date" << QVariant(QStringLiteral("0000-01-01"))
                                << "Service Date: a real date";
        QTest::newRow("real in a long integer")
            << "Service"
            << "VendorID" << QVariant(3.7) << "VendorID: a 32-bit integer";
    }
    void badInputIsRefusedAndTheRowKept()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const TableDef& def = InventoryTable(table);
        // A fresh row in the table under test, with its content and the table's row count kept, to
        // show afterwards that the refusal changed nothing.
        const qint64 key = insertMinimalRow(*m_db, def);
        const QVariantMap before = readRow(*m_db, def, key);
        const int rows = rowCount(*m_db, def.name());

        // A refusal must raise an AppError whose message begins with the operation name followed
        // by " failed: " and contains the expected fragment; a statement that is accepted fails
        // the row.
        const auto expectRefusal = [&](const QString& sql, const QVariantList& values) {
            try {
                m_db->execute(sql, values, QStringLiteral("Saving the test row"));
                QFAIL("accepted");
            } catch (const AppError& error) {
                QVERIFY2(error.message().startsWith(QLatin1String("Saving the test row failed: ")),
                         qPrintable(error.message()));
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        };
        expectRefusal(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                          .arg(quoted(def.name()), quoted(field), keyName(def)),
                      {value, key});
        QCOMPARE(readRow(*m_db, def, key), before);

        // The same value in a new row: no row is added.
        QStringList names{quoted(field)};
        QVariantList values{value};
        for (const FieldDef& f : def.fields) {
            if (f.required && f.name != field && f.type != FieldType::Autoincrement) {
                names << quoted(f.name);
                values << validValue(f);
            }
        }
        expectRefusal(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quoted(def.name()), names.join(QLatin1Char(',')),
                     QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
        QCOMPARE(rowCount(*m_db, def.name()), rows);
    }

    // A NUL inside text hides the rest of it from SQLite's size check; the schema refuses it
    // even when written past our own value conversion (another program's write).
    void textWithNulIsRefused()
    {
        // A fresh row whose Name the direct write below tries to replace.
        const qint64 key = insertMinimalRow(*m_db, InventoryTable(QStringLiteral("Computers")));
        QSqlQuery query(m_db->database());
        // The NUL is made inside SQL by char(0) rather than bound, so it reaches the store with no
        // conversion on the way.
        query.prepare(QStringLiteral("UPDATE \"Computers\" SET \"Name\" = 'a' || char(0) || ? "
                                     "WHERE \"ID\" = ?"));
        // The 61 x's would also break the 50-character limit, yet the refusal must be the NUL one,
        // so the NUL check does not depend on the size check.
        query.addBindValue(QString(61, QLatin1Char('x')));
        query.addBindValue(key);
        QVERIFY(!query.exec());
        QVERIFY2(query.lastError().databaseText().contains(QLatin1String("Name: text without NUL")),
                 qPrintable(query.lastError().databaseText()));
        // Through the connection, text that is not well formed never reaches SQLite.
        for (const QString& bad : {QStringLiteral("X") + QChar(0xD800) + QStringLiteral("Y"),
                                   QStringLiteral("a") + QChar(0) + QStringLiteral("b")}) {
            const QString error = errorOf([&] {
                m_db->execute(
                    QStringLiteral("UPDATE \"Computers\" SET \"Name\" = ? WHERE \"ID\" = ?"),
                    {bad, key}, QStringLiteral("Saving"));
            });
            QVERIFY2(error.contains(QLatin1String("not valid")), qPrintable(error));
        }
    }

    // The one conversion for a field: every refusal names the field.
    void typedConversionNamesTheField_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message"); // "" when accepted
        // Each U+1F600 is two UTF-16 units, so this is 62 units but 31 characters. It is accepted
        // in a 50-character field, so the limit counts characters.
        const QString emoji31 =
            QString(31, QChar(0x263A)).replace(QChar(0x263A), QStringLiteral("\U0001F600"));
        QTest::newRow("31 emoji in 50 characters") << "Computers"
                                                   << "Name" << QVariant(emoji31) << "";
        QTest::newRow("51 characters") << "Computers"
                                       << "Name" << QVariant(QString(51, QLatin1Char('n')))
                                       << "\"Name\" holds at most 50 characters; this one has 51.";
        QTest::newRow("lone surrogate") << "Vendors"
                                        << "Notes" << QVariant(QStringLiteral("X") + QChar(0xD800))
                                        << "\"Notes\" holds text that is not valid";
        QTest::newRow("3.7 in an integer")
            << "SoftwareMedia"
            << "Licenses" << QVariant(3.7)
            << "\"Licenses\" takes whole numbers only; \"3.7\" is not one.";
        // 3.0 is a whole number and is accepted; only a fractional part, as in 3.7, is refused.
        QTest::newRow("3.0 in an integer") << "SoftwareMedia"
                                           << "Licenses" << QVariant(3.0) << "";
        QTest::newRow("beyond 32 bits")
            << "Components"
            << "ComputerID" << QVariant(qint64(1) << 33) << "\"ComputerID\" takes numbers";
        QTest::newRow("year 10000") << "Service"
                                    << "Service Date" << QVariant(QDate(10000, 1, 1))
                                    << "\"Service Date\" takes dates of the years 1 to 9999";
        QTest::newRow("text for a date")
            << "Service"
            << "Repair Date" << QVariant(QStringLiteral("soon")) << "\"Repair Date\" takes a date";
    }
    void typedConversionNamesTheField()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const FieldDef& def = *InventoryTable(table).field(field);
        // The conversion that takes the field, so its refusals can name that field; each expected
        // message is matched as a prefix.
        const QString error = errorOf([&] { StoredValue::toStored(value, def); });
        if (message.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.startsWith(message), qPrintable(error));
    }

    // Name orders ignore case and break ties by the key, through the index.
    void nameOrderIgnoresCaseAndBreaksTiesByKey()
    {
        // A database of its own, so rows from earlier cases cannot mix into the order.
        QTemporaryDir dir;
        auto db = InventoryDatabase::create(dir.path());
        // Keys follow insertion order, so within the "alpha" tie the rows come out as Alpha,
        // alpha, ALPHA, and "beta" comes before "Beta".
        for (const char* name : {"beta", "Alpha", "alpha", "ALPHA", "Beta"})
            db->execute(QStringLiteral("INSERT INTO \"Computers\" (\"Name\") VALUES (?)"),
                        {QString::fromLatin1(name)}, {});
        const TableDef& computers = InventoryTable(QStringLiteral("Computers"));
        // The first secondary index of Computers, which the query plan below must show as
        // Computers.ComputerName.
        const QString orderBy = SchemaBuilder::orderBy(computers, computers.indexes.first());
        QSqlQuery query = db->select(
            QStringLiteral("SELECT \"Name\" FROM \"Computers\" ORDER BY %1").arg(orderBy), {}, {});
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        QCOMPARE(names, QStringList({"Alpha", "alpha", "ALPHA", "beta", "Beta"}));
        QSqlQuery plan = db->select(QStringLiteral("EXPLAIN QUERY PLAN SELECT \"Name\" FROM "
                                                   "\"Computers\" ORDER BY %1")
                                        .arg(orderBy),
                                    {}, {});
        QVERIFY(plan.next());
        // Column 3 of EXPLAIN QUERY PLAN is the detail text; naming the index there means the sort
        // reads the index rather than sorting apart.
        QVERIFY2(plan.value(3).toString().contains(QLatin1String("Computers.ComputerName")),
                 qPrintable(plan.value(3).toString()));
    }

    void storedValueRoundTrip_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        // Empty text is stored as NULL, while text made of spaces is kept as is.
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QVariant();
        QTest::newRow("text") << QVariant(QStringLiteral(" a ")) << QVariant(QStringLiteral(" a "));
        QTest::newRow("date") << QVariant(QDate(1999, 7, 4))
                              << QVariant(QStringLiteral("1999-07-04"));
        QTest::newRow("no date") << QVariant(QDate()) << QVariant();
        QTest::newRow("true") << QVariant(true) << QVariant(1);
        QTest::newRow("false") << QVariant(false) << QVariant(0);
        // -1 is kept unchanged through conversion.
        QTest::newRow("minus one") << QVariant(-1) << QVariant(-1);
    }
    void storedValueRoundTrip()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        const QVariant result = StoredValue::toStored(value);
        // Null-ness is compared apart from the value, because a null result and the null expected
        // value may carry different types.
        QCOMPARE(result.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(result, stored);
        // These three checks hold for every row: ISO text reads back as that date, a NULL date
        // reads back as an invalid QDate, and a stored 1 reads back as true.
        QCOMPARE(StoredValue::toDate(QStringLiteral("1999-07-04")), QDate(1999, 7, 4));
        QCOMPARE(StoredValue::fromStored(QVariant(), FieldType::Date).toDate(), QDate());
        QCOMPARE(StoredValue::fromStored(1, FieldType::Logical).toBool(), true);
        // One NULL rule for every type, a logical field included: no value.
        for (const FieldType type :
             {FieldType::Logical, FieldType::LongInteger, FieldType::Alpha, FieldType::Date})
            QVERIFY(StoredValue::fromStored(QVariant(), type).isNull());
    }

    // A date without ISO text is refused, never stored as "no date".
    void storedValueRefusesDateOutsideIsoYears_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::newRow("year 10000") << QDate(10000, 1, 1);
        // A negative year is also outside 1 to 9999 and has no ISO text, so the conversion throws.
        QTest::newRow("before year 1") << QDate(-5, 3, 1);
    }
    void storedValueRefusesDateOutsideIsoYears()
    {
        QFETCH(QDate, date);
        QVERIFY_THROWS_EXCEPTION(AppError, StoredValue::toStored(date));
    }

private:
    void checkTable(const TableDef& table)
    {
        DatabaseConnection& db = *m_db;
        const QString name = table.name();
        // Columns: names in order, storage type, NOT NULL, key.
        QSqlQuery columns = db.select(QStringLiteral("SELECT name, type, \"notnull\", pk FROM "
                                                     "pragma_table_info(?) ORDER BY cid"),
                                      {name}, {});
        for (const FieldDef& field : table.fields) {
            QVERIFY2(columns.next(), qPrintable(name + QLatin1Char('.') + field.name));
            QCOMPARE(columns.value(0).toString(), field.name);
            const bool integer = field.type == FieldType::Autoincrement ||
                                 field.type == FieldType::LongInteger ||
                                 field.type == FieldType::Logical;
            // The three integer types are declared INTEGER and the rest TEXT; date and logical
            // rules are kept by the checks probed below, not by the declared type.
            QCOMPARE(columns.value(1).toString(), integer ? "INTEGER" : "TEXT");
            // The key's NOT NULL flag is not compared; every other field's flag must match
            // `required`.
            if (field.type != FieldType::Autoincrement)
                QCOMPARE(columns.value(2).toBool(), field.required);
            // Only the Autoincrement field is SQLite's primary key, so a key of several fields
            // must appear as the unique index checked below.
            QCOMPARE(columns.value(3).toInt() == 1, field.type == FieldType::Autoincrement);
        }
        QVERIFY2(!columns.next(), qPrintable(name + QStringLiteral(" has extra columns")));
        columns.finish();

        // Indexes: each secondary index under its database-wide name, on its field then the key,
        // case-insensitive on Alpha fields; the several-field key as a unique index.
        QStringList expectedIndexes;
        for (const IndexDef& index : table.indexes) {
            const FieldDef* field = table.field(index.field);
            QVERIFY(field);
            const QString collation = field->type == FieldType::Alpha ? QStringLiteral("NOCASE")
                                                                      : QStringLiteral("BINARY");
            checkIndex(SchemaBuilder::indexName(table, index), false,
                       {index.field + QLatin1Char('/') + collation,
                        table.fields.first().name + QStringLiteral("/BINARY")});
            expectedIndexes << SchemaBuilder::indexName(table, index);
        }
        // A one-field key is the table's own primary key; only a key of several fields adds a
        // unique index of its own.
        if (table.primaryKey.size() > 1) {
            QStringList keyColumns;
            for (const QString& field : table.primaryKey)
                keyColumns << field + QStringLiteral("/BINARY");
            checkIndex(SchemaBuilder::primaryKeyIndexName(table), true, keyColumns);
            expectedIndexes << SchemaBuilder::primaryKeyIndexName(table);
        }
        // Origin 'c' keeps only indexes made by CREATE INDEX, leaving out those SQLite makes for
        // UNIQUE or PRIMARY KEY constraints, so the list must match exactly.
        QSqlQuery indexes =
            db.select(QStringLiteral(
                          "SELECT name FROM pragma_index_list(?) WHERE origin = 'c' ORDER BY name"),
                      {name}, {});
        QStringList liveIndexes;
        while (indexes.next())
            liveIndexes << indexes.value(0).toString();
        // Both lists are sorted so the comparison ignores the order of the definitions.
        expectedIndexes.sort();
        QCOMPARE(liveIndexes, expectedIndexes);

        // Types and sizes by what the store accepts and refuses.
        const qint64 key = insertMinimalRow(db, table);
        // A row in `sqlite_sequence` after an insert shows the key is declared AUTOINCREMENT, the
        // property that keeps a deleted highest key from being reused.
        QVERIFY2(
            db.selectValue(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?"),
                           {name}, {})
                    .toInt() == 1,
            qPrintable(name + QStringLiteral(": key is not autoincrement")));
        // Every probe runs on the one fresh row made above.
        for (const FieldDef& field : table.fields)
            probeField(table, field, key);
    }

    void checkIndex(const QString& index, bool unique, const QStringList& columns)
    {
        QSqlQuery list = m_db->select(
            QStringLiteral("SELECT \"unique\" FROM pragma_index_list(?) WHERE name = ?"),
            {index.section(QLatin1Char('.'), 0, 0), index}, {});
        QVERIFY2(list.next(), qPrintable(index + QStringLiteral(" is missing")));
        QCOMPARE(list.value(0).toBool(), unique);
        list.finish();
        QSqlQuery info = m_db->select(
            QStringLiteral(
                "SELECT name, coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"),
            {index}, {});
        QStringList live;
        while (info.next())
            live << info.value(0).toString() + QLatin1Char('/') +
                        info.value(1).toString().toUpper();
        QCOMPARE(live, columns);
    }

    // Each probe writes one raw value into the field and expects the store to accept or refuse it.
    // The field is then left holding a valid value, so later probes of the same row start from a
    // known state.
    void probeField(const TableDef& table, const FieldDef& field, qint64 key)
    {
        // The key is not probed; changing it would lose the row the other probes use.
        if (field.type == FieldType::Autoincrement)
            return;
        struct Probe
        {
            QVariant value;
            bool accepted;
        };
        // NULL is accepted exactly when the field is optional.
        QList<Probe> probes{{QVariant(), !field.required}};
        switch (field.type) {
        case FieldType::LongInteger:
            // Both 32-bit bounds are accepted and 2^31 is refused; the text "12" is accepted as a
            // whole number, while "x" and 1.5 are refused. The lower bound is written as
            // -2147483647 - 1 so the literal stays an int.
            probes += {{2147483647, true},
                       {-2147483647 - 1, true},
                       {qint64(2147483648LL), false},
                       {QStringLiteral("12"), true},
                       {QStringLiteral("x"), false},
                       {1.5, false}};
            break;
        case FieldType::Alpha:
            // Exactly `size` characters pass and one more fails; empty text written raw is
            // refused, since the store keeps no empty text.
            probes += {{QString(field.size, QLatin1Char('a')), true},
                       {QString(field.size + 1, QLatin1Char('a')), false},
                       {QStringLiteral(""), false}};
            break;
        case FieldType::Memo:
            // For Notes, whose size is 1, this is 5010 characters, well past its stated size, and
            // it must still be accepted.
            probes += {{QString(field.size * 10 + 5000, QLatin1Char('m')), true},
                       {QStringLiteral(""), false}};
            break;
        case FieldType::Date:
            // 2023 is not a leap year, month 13 does not exist and the text without dashes is not
            // ISO form; only the real leap day passes.
            probes += {{QStringLiteral("2024-02-29"), true},
                       {QStringLiteral("2023-02-29"), false},
                       {QStringLiteral("2024-13-01"), false},
                       {QStringLiteral("20240101"), false},
                       {QStringLiteral(""), false}};
            break;
        case FieldType::Logical:
            // Only 0 and 1 pass; 2 and the text "yes" are refused.
            probes += {{0, true}, {1, true}, {2, false}, {QStringLiteral("yes"), false}};
            break;
        case FieldType::Autoincrement:
            break;
        }
        for (const Probe& probe : probes) {
            // On failure, the message names the table, the field and the first 20 characters of
            // the value.
            QVERIFY2(
                storeAccepts(*m_db, table, field, key, probe.value) == probe.accepted,
                qPrintable(QStringLiteral("%1.%2 = %3")
                               .arg(table.name(), field.name, probe.value.toString().left(20))));
        }
        // Leave a valid value behind for the next probe of the row.
        QVERIFY(storeAccepts(*m_db, table, field, key, StoredValue::toStored(validValue(field))));
    }
};

CORVANTIS_TEST_MAIN(tst_TableSchema)
#include "tst_TableSchema.moc"
