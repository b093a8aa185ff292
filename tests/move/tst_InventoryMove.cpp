// Copying an inventory between database directories (corvantis_move): every row and value kept,
// keys and key counters kept, a target that is not empty refused, and a failed copy leaving the
// target as it was. On a server run the middle database of the round trip is the server's; on
// SQLite alone the same cases run SQLite to SQLite.
#include "InventoryDatabase.h"
#include "InventoryMove.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "db/SchemaBuilder.h"
#include "db/WriteTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString What = QStringLiteral("test");

// A value of each kind a field can hold, the awkward ones included: text outside the Basic
// Multilingual Plane, quotes and backslashes, line breaks, the extremes of the date and integer
// ranges, -1 for "none". `row` picks one of three variants; the second leaves every optional
// field NULL.
QVariant valueFor(const FieldDef& field, int row)
{
    if (row == 1 && !field.required)
        return {};
    switch (field.type) {
    case FieldType::Autoincrement:
        return {};
    case FieldType::LongInteger:
        return QVariantList{-1, 7, qint64(-2147483647) - 1}.at(row);
    case FieldType::Logical:
        return row % 2;
    case FieldType::Date:
        return QStringList{"2024-02-29", "0001-01-01", "9999-12-31"}.at(row);
    case FieldType::Memo:
        return QStringList{"line one\r\nline 'two' \"quoted\" back\\slash\ttab", "m",
                           QString(3000, QChar(0x00e9))}
            .at(row);
    case FieldType::Alpha:
        // Full size in characters; U+1D11E is one character of two UTF-16 units.
        return QStringList{QStringLiteral("Zoë 𝄞 日本 ✓"), QStringLiteral("x"),
                           QString(field.size, QChar(0x00e9))}
            .at(row);
    }
    return {};
}

void insertRow(DatabaseConnection& db, const TableDef& table, qint64 key, int variant)
{
    QStringList names;
    QVariantList values;
    for (const FieldDef& field : table.fields) {
        names << SchemaBuilder::quoted(field.name);
        values << (field.type == FieldType::Autoincrement ? QVariant(key)
                                                          : valueFor(field, variant));
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(SchemaBuilder::quoted(table.name()), names.join(QLatin1Char(',')),
                        QStringList(values.size(), QStringLiteral("?")).join(QLatin1Char(','))),
               values, What);
}

// A value with its kind, so that 5 and "5" or NULL and "" differ. A server's key may come back
// unsigned: a number is a number.
QString kindAndValue(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("NULL");
    switch (value.typeId()) {
    case QMetaType::QString:
        return QLatin1String("t:") + value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QLatin1String("i:") + value.toString();
    default:
        return QLatin1String(value.typeName()) + QLatin1Char(':') + value.toString();
    }
}

// Every row of every table, each value with its kind.
QStringList contents(DatabaseConnection& db)
{
    QStringList rows;
    for (const TableDef& table : InventoryTables()) {
        QStringList names;
        for (const FieldDef& field : table.fields)
            names << SchemaBuilder::quoted(field.name);
        QSqlQuery query =
            db.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                          .arg(names.join(QLatin1Char(',')), SchemaBuilder::quoted(table.name()),
                               SchemaBuilder::orderByKey(table)),
                      {}, What);
        while (DatabaseConnection::next(query, What)) {
            QStringList values{table.name()};
            for (int i = 0; i < names.size(); ++i)
                values << kindAndValue(query.value(i));
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

qint64 newKey(DatabaseConnection& db, const QString& table, const QString& field)
{
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                   .arg(SchemaBuilder::quoted(table), SchemaBuilder::quoted(field)),
               {QStringLiteral("new")}, What);
    return db
        .selectValue(
            QStringLiteral("SELECT max(%1) FROM %2")
                .arg(SchemaBuilder::quoted(QStringLiteral("ID")), SchemaBuilder::quoted(table)),
            {}, What)
        .toLongLong();
}

qint64 rowCount(DatabaseConnection& db)
{
    qint64 count = 0;
    for (const TableDef& table : InventoryTables())
        count += db.selectValue(QStringLiteral("SELECT count(*) FROM %1")
                                    .arg(SchemaBuilder::quoted(table.name())),
                                {}, What)
                     .toLongLong();
    return count;
}

QString subdirectory(const QTemporaryDir& base, const QString& name)
{
    const QString path = QDir(base.path()).filePath(name);
    QDir().mkpath(path);
    return path;
}

} // namespace

class tst_InventoryMove : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_base;
    QString m_source; // always a SQLite file

    // A SQLite inventory with three rows in every table but one, keys 1, 2 and 5 (a gap), and
    // key counters beyond the highest key where rows at the end were deleted: Computers to 9,
    // and DefaultInstalledSoftware, emptied, to 4.
    void makeSource(const QString& directory)
    {
        auto db = InventoryDatabase::create(directory);
        WriteTransaction transaction(*db);
        for (const TableDef& table : InventoryTables()) {
            const QList<qint64> keys = table.name() == QLatin1String("DefaultInstalledSoftware")
                                           ? QList<qint64>{4}
                                           : QList<qint64>{1, 2, 5};
            for (int i = 0; i < keys.size(); ++i)
                insertRow(*db, table, keys.at(i), i);
        }
        db->execute(
            QStringLiteral("INSERT INTO \"Computers\" (\"ID\", \"Name\") VALUES (9, 'gone')"), {},
            What);
        db->execute(QStringLiteral("DELETE FROM \"Computers\" WHERE \"ID\" = 9"), {}, What);
        db->execute(QStringLiteral("DELETE FROM \"DefaultInstalledSoftware\""), {}, What);
        transaction.commit();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_base.isValid());
        m_source = subdirectory(m_base, QStringLiteral("source"));
        makeSource(m_source);
    }

    // SQLite -> the test engine -> SQLite keeps every row and value, keys and counters.
    void roundTripKeepsEveryValue()
    {
        QTemporaryDir dir;
        const QString middle = subdirectory(dir, QStringLiteral("middle"));
        const QString back = QDir(dir.path()).filePath(QStringLiteral("back")); // made by the copy
        TestDatabaseServer::prepareDirectory(middle);

        const InventoryMove::Outcome there = InventoryMove::copy(m_source, middle);
        QCOMPARE(there.tables.size(), InventoryTables().size());
        QCOMPARE(there.tables.first().table, QStringLiteral("Components"));
        QCOMPARE(there.tables.first().rows, 3);
        InventoryMove::copy(middle, back);
        QVERIFY(QFileInfo::exists(InventoryDatabase::filePath(back)));
        QCOMPARE(QDir(back).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{InventoryDatabase::FileName});

        auto original = InventoryDatabase::openExisting(m_source);
        const QStringList expected = contents(*original);
        QCOMPARE(expected.size(), 11 * 3);
        for (const QString& directory : {middle, back}) {
            auto copy = InventoryDatabase::openExisting(directory);
            QCOMPARE(contents(*copy), expected);
            // New rows take keys past the highest copied and past those deleted on the source.
            QCOMPARE(newKey(*copy, QStringLiteral("Computers"), QStringLiteral("Name")), 10);
            QCOMPARE(newKey(*copy, QStringLiteral("Vendors"), QStringLiteral("Organisation")), 6);
            copy->execute(QStringLiteral("INSERT INTO \"DefaultInstalledSoftware\" "
                                         "(\"ComputerID\", \"ProductID\") VALUES (1, 1)"),
                          {}, What);
            QCOMPARE(copy->selectValue(QStringLiteral("SELECT \"ID\" FROM "
                                                      "\"DefaultInstalledSoftware\""),
                                       {}, What)
                         .toLongLong(),
                     5);
            // The copy is sound as the programs judge it: no repair asked for.
            QCOMPARE(copy->notice(), QString());
        }
    }

    void nonEmptyTargetIsRefused()
    {
        QTemporaryDir dir;
        const QString target = subdirectory(dir, QStringLiteral("target"));
        TestDatabaseServer::prepareDirectory(target);
        {
            auto db = InventoryDatabase::create(target);
            db->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)"),
                        {QStringLiteral("Already here")}, What);
        }
        const QString error = errorOf([&] { InventoryMove::copy(m_source, target); });
        QVERIFY2(error.contains(QLatin1String("is not empty: its table \"Vendors\" holds rows")),
                 qPrintable(error));
        auto db = InventoryDatabase::openExisting(target);
        QCOMPARE(rowCount(*db), 1);
    }

    // A row the target refuses (a name too long, let into the source past its own rule) in the
    // last table copied: everything before it is undone.
    void failedCopyLeavesTargetAsItWas_data()
    {
        QTest::addColumn<bool>("inventoryMadeFirst");
        QTest::newRow("new database") << false;
        QTest::newRow("empty inventory") << true;
    }
    void failedCopyLeavesTargetAsItWas()
    {
        QFETCH(bool, inventoryMadeFirst);
        QTemporaryDir dir;
        const QString source = subdirectory(dir, QStringLiteral("source"));
        makeSource(source);
        {
            auto db = InventoryDatabase::openExisting(source);
            db->execute(QStringLiteral("PRAGMA ignore_check_constraints = ON"), {}, What);
            db->execute(
                QStringLiteral("UPDATE \"Vendors\" SET \"Organisation\" = ? WHERE \"ID\" = 5"),
                {QString(51, QLatin1Char('o'))}, What);
        }
        const QString target = subdirectory(dir, QStringLiteral("target"));
        TestDatabaseServer::prepareDirectory(target);
        if (inventoryMadeFirst)
            InventoryDatabase::create(target);

        const QString error = errorOf([&] { InventoryMove::copy(source, target); });
        QVERIFY2(error.contains(QLatin1String("\"Vendors\" (rows from key 1 on)")),
                 qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("Organisation: at most 50 characters")),
                 qPrintable(error));

        if (!TestDatabaseServer::onServer() && !inventoryMadeFirst) {
            // No database, and nothing of the one begun.
            QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList());
            return;
        }
        auto db = InventoryDatabase::openExisting(target);
        QCOMPARE(rowCount(*db), 0);
        // Still a target: the copy can be made once the source is mended.
        auto mended = InventoryDatabase::openExisting(source);
        mended->execute(QStringLiteral("UPDATE \"Vendors\" SET \"Organisation\" = 'ok' WHERE "
                                       "\"ID\" = 5"),
                        {}, What);
        InventoryMove::copy(source, target);
        QCOMPARE(contents(*db), contents(*mended));
    }
};

CORVANTIS_TEST_MAIN(tst_InventoryMove)
#include "tst_InventoryMove.moc"
