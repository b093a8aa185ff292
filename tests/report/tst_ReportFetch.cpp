// The report's fetch stage on an inventory database, on either engine: the body read in batches
// with its details and lookups, values read as SQLite gives them, one snapshot for the whole
// read while another program writes, and a failing statement's message.
#include "InventoryDatabase.h"
#include "ReportTestSupport.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "db/WriteTransaction.h"
#include "report/BatchReader.h"
#include "report/ReportFetcher.h"

#include <QTemporaryDir>

namespace {
// More machines than the server's cursor hands over at once, so the reading goes on past it.
constexpr int Machines = 2100;

// Machine k has k % 3 parts, named "Disk k.j"; even machines name vendor 1, odd ones none.
void fill(DatabaseConnection& db)
{
    WriteTransaction transaction(db);
    db.execute("INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (?, ?)",
               {1, "Northwind Supply"}, "Filling");
    QSqlQuery machine = db.prepare("INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\") "
                                   "VALUES (?, ?, ?)",
                                   "Filling");
    QSqlQuery part = db.prepare(
        "INSERT INTO \"Components\" (\"ComputerID\", \"Description\") VALUES (?, ?)", "Filling");
    for (int k = 1; k <= Machines; ++k) {
        db.run(machine,
               {k, QStringLiteral("PC %1").arg(k, 4, 10, QLatin1Char('0')), k % 2 == 0 ? 1 : -1},
               "Filling");
        for (int j = 1; j <= k % 3; ++j)
            db.run(part, {k, QStringLiteral("Disk %1.%2").arg(k).arg(j)}, "Filling");
    }
    transaction.commit();
    catchUpKeyCounters(db, InventoryTables());
}

QList<DatasetDefinition> machinesWithParts()
{
    auto machines = DatasetDefinition::query(
        "Machines", "SELECT \"ID\", \"Name\", \"VendorID\" FROM \"Computers\" ORDER BY \"ID\"");
    machines.lookups = {{"Vendor", "VendorID", "Vendors", "ID", "Organisation"}};
    const auto parts =
        DatasetDefinition::query("Parts",
                                 "SELECT \"ComputerID\", \"Description\" FROM \"Components\" "
                                 "WHERE \"ComputerID\" IN ({keys}) ORDER BY \"ComputerID\", \"ID\"")
            .detailOf("Machines", "ComputerID", "ID");
    return {machines, parts};
}

// What a batch holds, a line per machine: "PC 0002 | Northwind Supply | Disk 2.1, Disk 2.2".
QStringList linesOf(const ReportData& batch)
{
    const DataTable& machines = batch.table("Machines");
    const DataTable& parts = batch.table("Parts");
    const int name = machines.column("Name");
    const int vendor = machines.column("Vendor");
    const int description = parts.column("Description");
    QStringList lines;
    for (int row = 0; row < machines.rowCount(); ++row) {
        QStringList partNames;
        for (const int part : batch.rows("Parts", row))
            partNames << parts.row(part).at(description).toString();
        lines << QStringLiteral("%1 | %2 | %3")
                     .arg(machines.row(row).at(name).toString(),
                          machines.row(row).at(vendor).toString(), partNames.join(", "));
    }
    return lines;
}

QString expectedLine(int k)
{
    QStringList parts;
    for (int j = 1; j <= k % 3; ++j)
        parts << QStringLiteral("Disk %1.%2").arg(k).arg(j);
    return QStringLiteral("PC %1 | %2 | %3")
        .arg(k, 4, 10, QLatin1Char('0'))
        .arg(k % 2 == 0 ? "Northwind Supply" : "", parts.join(", "));
}
} // namespace

class tst_ReportFetch : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseConnection> m_db;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDatabaseServer::prepareDirectory(m_dir.path());
        m_db = InventoryDatabase::create(m_dir.path());
        fill(*m_db);
    }

    void cleanupTestCase() { m_db.reset(); }

    // Every machine once, in order, each batch with its machines' parts and vendor; read on the
    // reader's thread as a report reads it, each batch handed back when done with (its rows'
    // room serving the batches after it), but for a copy the caller keeps, which stays whole.
    void batchesCarryDetailsAndLookups()
    {
        BatchReader reader(
            std::make_unique<ReportFetcher>(m_db->database(), machinesWithParts(), "Machines"), 64,
            4);
        QStringList lines;
        int batches = 0;
        std::optional<ReportData> kept;
        while (std::optional<ReportData> batch = reader.next()) {
            QVERIFY(batch->table("Machines").rowCount() <= 64);
            lines << linesOf(*batch);
            if (++batches == 2)
                kept = *batch;
            reader.discard(std::move(*batch));
        }
        QCOMPARE(batches, (Machines + 63) / 64);
        QCOMPARE(lines.size(), Machines);
        for (int k = 1; k <= Machines; ++k)
            QCOMPARE(lines.at(k - 1), expectedLine(k));
        QCOMPARE(linesOf(*kept), lines.mid(64, 64));
    }

    // Another program deletes a machine, adds a part and renames a vendor while the report is
    // half read: the report shows the inventory as it was when it started. (On SQLite the
    // snapshot is the body statement's, which ends with its last row: the last batch's parts
    // and vendors are read afresh there, so only the batches before it are compared.)
    void writesDuringTheReadDoNotShow()
    {
        ReportFetcher fetcher(m_db->database(), machinesWithParts(), "Machines");
        QStringList lines = linesOf(*fetcher.next(64));
        {
            const auto other = InventoryDatabase::open(m_dir.path());
            WriteTransaction transaction(*other);
            other->execute("DELETE FROM \"Computers\" WHERE \"ID\" = ?", {Machines}, "Other");
            other->execute("INSERT INTO \"Components\" (\"ComputerID\", \"Description\") "
                           "VALUES (?, ?)",
                           {1000, "Late part"}, "Other");
            other->execute("UPDATE \"Vendors\" SET \"Organisation\" = ? WHERE \"ID\" = ?",
                           {"Renamed", 1}, "Other");
            transaction.commit();
        }
        while (const std::optional<ReportData> batch = fetcher.next(64))
            lines << linesOf(*batch);
        QCOMPARE(lines.size(), Machines);
        QVERIFY2(lines.last().startsWith(QStringLiteral("PC %1 |").arg(Machines)),
                 qPrintable(lines.last()));
        const int compared = TestDatabaseServer::onServer() ? Machines : Machines / 64 * 64;
        for (int k = 1; k <= compared; ++k)
            QCOMPARE(lines.at(k - 1), expectedLine(k));

        // A report started afterwards sees the change; the fixture is put back.
        const DataTable after = ReportFetcher::read(
            m_db->database(), "SELECT count(*) FROM \"Components\" WHERE \"Description\" = ?",
            {"Late part"});
        QCOMPARE(after.row(0).at(0), QVariant(qlonglong(1)));
        WriteTransaction transaction(*m_db);
        m_db->execute("DELETE FROM \"Components\" WHERE \"Description\" = ?", {"Late part"},
                      "Undo");
        m_db->execute("INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\") VALUES (?, ?, ?)",
                      {Machines, QStringLiteral("PC %1").arg(Machines), 1}, "Undo");
        m_db->execute("UPDATE \"Vendors\" SET \"Organisation\" = ? WHERE \"ID\" = ?",
                      {"Northwind Supply", 1}, "Undo");
        transaction.commit();
    }

    // Values come as SQLite gives them on either engine: integers (a count, a sum of integers)
    // as qlonglong, text as QString, a number with a fraction as double, NULL as invalid.
    void valuesReadAsSQLiteGivesThem_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("count") << "count(*)" << QVariantList() << QVariant(qlonglong(Machines));
        QTest::newRow("sum of integers")
            << "sum(\"VendorID\")" << QVariantList() << QVariant(qlonglong(0));
        QTest::newRow("integer column")
            << "max(\"ID\")" << QVariantList() << QVariant(qlonglong(Machines));
        QTest::newRow("text column") << "min(\"Name\")" << QVariantList() << QVariant("PC 0001");
        QTest::newRow("fraction") << "avg(\"ID\") / 2" << QVariantList() << QVariant(525.25);
        QTest::newRow("null") << "max(\"Notes\")" << QVariantList() << QVariant();
        QTest::newRow("bound text")
            << "count(*) + length(CAST(? AS text))" << QVariantList{"O'Brien's \"laptop\""}
            << QVariant(qlonglong(Machines + 18));
        QTest::newRow("bound integer")
            << "count(*) + ?" << QVariantList{-7} << QVariant(qlonglong(Machines - 7));
    }

    void valuesReadAsSQLiteGivesThem()
    {
        QFETCH(QString, expression);
        QFETCH(QVariantList, params);
        QFETCH(QVariant, expected);
        const DataTable table = ReportFetcher::read(
            m_db->database(), "SELECT " + expression + " AS \"Value\" FROM \"Computers\"", params);
        QCOMPARE(table.fields(), QStringList{"Value"});
        QCOMPARE(table.rowCount(), 1);
        const QVariant value = table.row(0).at(0);
        QCOMPARE(value.typeId(), expected.typeId());
        QCOMPARE(value, expected);
    }

    // A date field read from the database holds what the same value held in memory becomes
    // (a QDate, or null), whether the rows are the body's, read in batches, or read in full.
    void dateFieldsReadAsTheirTextReads_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("inMemory");
        QTest::newRow("date") << "'2024-02-29'" << QVariant("2024-02-29");
        QTest::newRow("no such day") << "'2023-02-30'" << QVariant("2023-02-30");
        QTest::newRow("empty") << "''" << QVariant("");
        QTest::newRow("null") << "CAST(NULL AS text)" << QVariant();
        QTest::newRow("short parts") << "'2024-2-9'" << QVariant("2024-2-9");
        QTest::newRow("with a time") << "'2024-02-29T10:30'" << QVariant("2024-02-29T10:30");
        QTest::newRow("other order") << "'29/02/2024'" << QVariant("29/02/2024");
        QTest::newRow("wide digits") << QString("'%1-02-29'").arg(QString::fromUtf8("２０２４"))
                                     << QVariant(QString::fromUtf8("２０２４-02-29"));
        QTest::newRow("number") << "20240229" << QVariant(qlonglong(20240229));
    }

    void dateFieldsReadAsTheirTextReads()
    {
        QFETCH(QString, expression);
        QFETCH(QVariant, inMemory);
        auto dates = DatasetDefinition::query(
            "Dates", "SELECT \"ID\", " + expression +
                         " AS \"Bought\" FROM \"Computers\" WHERE \"ID\" <= 3 ORDER BY \"ID\"");
        dates.dateFields = {"Bought"};
        DataTable table({"ID", "Bought"});
        table.appendRow({qlonglong(1), inMemory});
        const QVariant expected =
            ReportData::build({dates}, {{"Dates", table}}).table("Dates").row(0).at(1);
        ReportFetcher body(m_db->database(), {dates}, "Dates");
        const std::optional<ReportData> batch = body.next(2);
        QVERIFY(batch);
        const ReportData whole = ReportFetcher::fetch(m_db->database(), {dates});
        for (const DataTable* read : {&batch->table("Dates"), &whole.table("Dates")}) {
            QCOMPARE(read->rowCount(), read == &whole.table("Dates") ? 3 : 2);
            for (int row = 0; row < read->rowCount(); ++row) {
                const QVariant value = read->row(row).at(1);
                QCOMPARE(value.typeId(), expected.typeId());
                QCOMPARE(value, expected);
            }
        }
    }

    // A statement the database refuses names the report's read and the database's reason,
    // when the run starts.
    void failingStatementSaysWhy()
    {
        const auto broken =
            DatasetDefinition::query("Machines", "SELECT \"Nothing\" FROM \"Computers\"");
        const QString error =
            errorOf([&] { ReportFetcher fetcher(m_db->database(), QList{broken}, "Machines"); });
        QVERIFY2(error.startsWith("Reading the report's data failed: "), qPrintable(error));
        QVERIFY2(error.contains("Nothing"), qPrintable(error));
    }
};

CORVANTIS_TEST_MAIN(tst_ReportFetch)
#include "tst_ReportFetch.moc"
