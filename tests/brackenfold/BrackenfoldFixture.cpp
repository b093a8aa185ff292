/*
 * Test helpers built around a small, known inventory. fill inserts vendors, computers, components
 * and software with fixed IDs. pointAt and pointAtInventoryWithout write the settings that make
 * the program open a chosen directory, the latter after dropping one table. bodyTexts pulls a
 * report's body texts from its text dump. shortDate formats dates the way date boxes show them,
 * and runProgram captures another program's output.
 */
#include "BrackenfoldFixture.h"

#include "InventoryDatabase.h"
#include "ReportTestSupport.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "db/DatabaseConnection.h"
#include "report/ReportTextDump.h"
#include "settings/SettingsStore.h"
#include "ui/DateBox.h"

#include <QLocale>
#include <QProcess>

namespace BrackenfoldFixture {

void fill(DatabaseConnection& db)
{
    // Every row has an explicit ID. Some rows leave columns out so tests meet nulls. Components 2
    // and 3 use ComputerID -1, which matches no computer row.
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\", \"Contact\", \"Phone\", \"Fax\") "
         "VALUES (?, ?, ?, ?, ?)",
         {1, "Northwind Supply", "Ada Pell", "555-0101", "555-0102"}},
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\", \"Phone\") VALUES (?, ?, ?)",
         {2, "Abbey Systems", "555-0200"}},
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (?, ?)",
         {3, "Kestrel Repairs"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"Description\", \"VendorID\", \"Purchase "
         "Date\") "
         "VALUES (?, ?, ?, ?, ?)",
         {1, "Reception", "Front desk PC", 2, QDate(2022, 4, 18)}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"Description\") VALUES (?, ?, ?)",
         {2, "Accounts", "Ledger machine"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"Purchase Date\") VALUES (?, ?, ?)",
         {3, "Workshop", QDate(2019, 11, 2)}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") "
         "VALUES (?, ?, ?, ?, ?)",
         {1, 1, "Hard disk", "Quanta", "HD-2"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\", \"Purchase Date\") "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {2, -1, "Spare fan", "Breeze", "B2", QDate(2023, 2, 1)}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") "
         "VALUES (?, ?, ?, ?, ?)",
         {3, -1, "Cable", "Linkwell", "C-1"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") "
         "VALUES (?, ?, ?, ?, ?)",
         {4, 2, "Memory", "Mnemo", "M-8"}},
        // 1: 5 licences, 6 installations; 2: 6 and 6; 3: none of either; 4: no media, one
        // installation.
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {1, "Penwright", "Writer", "5.1", "Linux", QVariant()}},
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {2, "Ledgerly", "Accounts", QVariant(), "Windows", QVariant()}},
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {3, QVariant(), "Bare Tool", QVariant(), QVariant(), QVariant()}},
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {4, "Zeno", "Atlas", "2", "Linux", QVariant()}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, 1, 1, "DVD", "S-1", 2, QVariant()}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {2, 1, -1, "Download", QVariant(), 3, QVariant()}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, 2, 2, "CD", "S-3", 6, QVariant()}},
    };
    // Rows are inserted in list order, so vendors and computers exist before the rows that refer
    // to them.
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");
    // For i from 0 to 5, 1 + i % 3 gives computers 1, 2, 3, 1, 2, 3. Each computer gets two
    // installations of each of products 1 and 2, six per product.
    for (int i = 0; i < 6; ++i) {
        db.execute(
            "INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)",
            {1 + i % 3, 1}, "Filling the fixture");
        db.execute(
            "INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)",
            {1 + i % 3, 2}, "Filling the fixture");
    }
    // The single installation of product 4 goes on computer 1.
    db.execute("INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)",
               {1, 4}, "Filling the fixture");
    // Brings the tables' key counters up to the explicit IDs used above.
    catchUpKeyCounters(db, InventoryTables());
}

void pointAt(const QString& directory)
{
    SettingsStore settings;
    // Written under "Network Directory" and synced, so that a program reading the settings
    // afterwards finds the directory.
    settings.writeString("Network Directory", directory);
    settings.sync();
}

void pointAtInventoryWithout(const QString& directory, const QString& table)
{
    TestDatabaseServer::prepareDirectory(directory);
    {
        const auto db = InventoryDatabase::create(directory);
        fill(*db);
        // Dropping the named table lets tests see how the program handles a database with a
        // missing table.
        db->execute(QStringLiteral("DROP TABLE \"%1\"").arg(table), {}, "Damaging");
    }
    // The directory is stored with a trailing slash.
    pointAt(directory + "/");
}

QStringList bodyTexts(const ReportDocument& document)
{
    QStringList texts;
    for (const DumpLine& line : parseDump(ReportTextDump::dump(document))) {
        // Only text items of the dump are collected, in dump order.
        if (line.kind != QLatin1String("text"))
            continue;
        // The footer's two texts sit at the foot of each page.
        if (line.top > 260)
            continue;
        texts.append(line.payload);
    }
    return texts;
}

QString shortDate(int year, int month, int day)
{
    // Uses the date boxes' own format, so expected strings match what the program shows.
    return QDate(year, month, day).toString(DateBox::standardFormat());
}

QString runProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // Waits up to 30000 ms. A timeout or non-zero exit code returns a marker naming the program
    // instead of its output, so a test's comparison shows which program failed.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace BrackenfoldFixture
