// The five list and summary reports on a small inventory: rows, order, lookups, totals and the
// legitimacy verdict, the column titles on every page, the blank page of an empty table, and
// the PDF each makes.
#include "BrackenfoldFixture.h"
#include "InventoryDatabase.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "UpgradeDB.h"
#include "VX_Rep_ContactList.h"
#include "VX_Rep_MachineInventorySummary.h"
#include "VX_Rep_PartsInventorySummary.h"
#include "VX_Rep_SoftwareInventorySummary.h"
#include "VX_Rep_SoftwareLegitimacyReport.h"
#include "db/SchemaCheck.h"
#include "db/WriteTransaction.h"
#include "report/ReportPdf.h"
#include "report/ReportTextDump.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace BrackenfoldFixture;

namespace {
using Entry = void (*)();

// Unlike the item reports, these take no picker, so a row holds only a name, an entry function and
// a title.
struct ListReport
{
    const char* name;
    Entry entry;
    const char* title;
};

// emptyTablePrintsBlankPage makes one data row per entry.
const QList<ListReport> Reports = {
    {"contact list", &ShowContactListReport, "Contact List"},
    {"machine summary", &ShowMachineInventorySummary, "Machine Summary"},
    {"spare part summary", &ShowPartsInventorySummary, "Part Summary"},
    {"software summary", &ShowSoftwareInventorySummary, "Software Summary"},
    {"legitimacy", &ShowSoftwareLegitimacyReport, "Software Legitimacy"},
};

// Returns nullptr for an unknown name. Every name the data rows use appears in Reports.
Entry entryOf(const QString& name)
{
    for (const ListReport& report : Reports) {
        if (name == QLatin1String(report.name))
            return report.entry;
    }
    return nullptr;
}
} // namespace

class tst_ListReports : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    RecordingReportOutput* m_output = nullptr;

    // Runs a report and insists on exactly one new output, sent to the screen; anything else ends
    // the run with qFatal. An error thrown by the report passes straight to the caller, which is
    // how errorOf sees it.
    ReportDocument printed(const QString& report)
    {
        const qsizetype before = m_output->calls().size();
        entryOf(report)();
        if (m_output->calls().size() != before + 1)
            qFatal("expected one output");
        if (m_output->calls().last().device != QLatin1String("Screen"))
            qFatal("a list report goes to the screen");
        return m_output->calls().last().document;
    }

    // A database of `count` vendors with some notes each, so the table fills many pages.
    static void fillVendors(const QString& directory, int count)
    {
        TestDatabaseServer::prepareDirectory(directory);
        auto db = InventoryDatabase::create(directory);
        WriteTransaction transaction(*db);
        QSqlQuery insert = db->prepare(
            "INSERT INTO \"Vendors\" (\"Organisation\", \"Contact\", \"Notes\") VALUES (?, ?, ?)",
            "Filling");
        // Names are padded to five digits, so vendor 7 becomes "Vendor 00007" and alphabetical
        // order equals numeric order. All the inserts share one transaction, committed at the end.
        for (int i = 1; i <= count; ++i)
            db->run(insert,
                    {QStringLiteral("Vendor %1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Contact %1").arg(i), QString(120, QLatin1Char('n'))},
                    "Filling");
        transaction.commit();
    }

private Q_SLOTS:
    // Three databases are built. "full" holds the fixture data and "empty" only the schema.
    // "mixed" has three names differing in case in each of four tables, and its Components rows
    // use ComputerID -1, so they count as spares.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char* folder : {"full", "empty", "mixed"}) {
            QDir(m_dir.path()).mkpath(folder);
            TestDatabaseServer::prepareDirectory(m_dir.filePath(folder));
        }
        fill(*InventoryDatabase::create(m_dir.filePath("full")));
        InventoryDatabase::create(m_dir.filePath("empty"));
        const auto mixed = InventoryDatabase::create(m_dir.filePath("mixed"));
        for (const char* name : {"Zebra Works", "abacus", "Mole"}) {
            insertRow(*mixed, "Vendors", {{"Organisation", name}});
            insertRow(*mixed, "Computers", {{"Name", name}});
            insertRow(*mixed, "Components", {{"ComputerID", -1}, {"Description", name}});
            insertRow(*mixed, "SoftwareProducts", {{"ProductName", name}});
        }
        m_output = recordOutput();
    }

    // Every test starts on the full database, so tests that point elsewhere need not point back.
    void init() { pointAt(m_dir.filePath("full") + "/"); }

    void cleanupTestCase() { ReportOutput::install(nullptr); }

    void content_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("texts"); // top to bottom, without the footer

        // Sorted by organisation: Abbey, Kestrel, Northwind. Ada Pell and both 555-01xx numbers
        // belong to Northwind, the last row.
        QTest::newRow("contact list, by organisation")
            << "contact list"
            << QStringList{"Contact List",     "Corvantis Lite", "Organisation",
                           "Contact",          "Phone",          "Fax",
                           "Abbey Systems",    "555-0200",       "Kestrel Repairs",
                           "Northwind Supply", "Ada Pell",       "555-0101",
                           "555-0102"};
        QTest::newRow("machine summary, by name")
            << "machine summary"
            << QStringList{"Machine Summary",      "Corvantis Lite", "Name",
                           "Description",          "Purchase Date",  "Accounts",
                           "Ledger machine",       "Reception",      "Front desk PC",
                           shortDate(2022, 4, 18), "Workshop",       shortDate(2019, 11, 2)};
        // Only the spares, Cable and Spare fan, are listed; the fitted Hard disk and Memory are
        // absent.
        QTest::newRow("spare parts only, by description") << "spare part summary"
                                                          << QStringList{"Part Summary",
                                                                         "Corvantis Lite",
                                                                         "Description",
                                                                         "Make",
                                                                         "Model",
                                                                         "Purchased",
                                                                         "Cable",
                                                                         "Linkwell",
                                                                         "C-1",
                                                                         "Spare fan",
                                                                         "Breeze",
                                                                         "B2",
                                                                         shortDate(2023, 2, 1)};
        // The product names Accounts, Atlas, Bare Tool and Writer set this order, although it is
        // the full descriptions that are printed; " Bare Tool" keeps its leading space.
        QTest::newRow("software by product name, not by description")
            << "software summary"
            << QStringList{"Software Summary",
                           "Corvantis Lite",
                           "Description",
                           "Platform",
                           "Ledgerly Accounts",
                           "Windows",
                           "Zeno Atlas version 2",
                           "Linux",
                           " Bare Tool",
                           "Penwright Writer version 5.1",
                           "Linux"};
        // Rows follow the product keys (Writer, Accounts, Bare Tool, Atlas), each giving its
        // licences and then its installations: 5/6, 6/6, 0/0 and 0/1.
        QTest::newRow("legitimacy by product key, with totals")
            << "legitimacy"
            << QStringList{"Software Legitimacy",
                           "Corvantis Lite",
                           "Product",
                           "Licenses",
                           "Installations",
                           "Legitimate",
                           "Penwright Writer version 5.1",
                           "5",
                           "6",
                           "Ledgerly Accounts",
                           "6",
                           "6",
                           " Bare Tool",
                           "0",
                           "0",
                           "Zeno Atlas version 2",
                           "0",
                           "1"};
    }

    void content()
    {
        QFETCH(QString, report);
        QFETCH(QStringList, texts);
        const ReportDocument document = printed(report);
        QCOMPARE(document.pageCount(), 1);
        // An exact list comparison checks the presence, order and absence of texts all at once.
        QCOMPARE(bodyTexts(document), texts);
    }

    // Names differing in letter case read in the order the indexes keep, case ignored, as
    // the programs' other lists do.
    void caseMixedNamesReadAsTheIndexesOrder_data()
    {
        QTest::addColumn<QString>("report");
        for (const char* report :
             {"contact list", "machine summary", "spare part summary", "software summary"})
            QTest::newRow(report) << report;
    }

    void caseMixedNamesReadAsTheIndexesOrder()
    {
        QFETCH(QString, report);
        pointAt(m_dir.filePath("mixed") + "/");
        const QStringList names = {"abacus", "Mole", "Zebra Works"};
        QStringList listed;
        // Texts are trimmed before matching, since some values are printed with a leading space.
        for (const QString& text : bodyTexts(printed(report))) {
            if (names.contains(text.trimmed()))
                listed << text.trimmed();
        }
        // Ignoring case puts "abacus" first. A plain character comparison would put it last,
        // because uppercase letters sort before lowercase ones.
        QCOMPARE(listed, names);
    }

    // Ticked exactly where the licences cover the installations: 5 for 6 is not legitimate,
    // 6 for 6 is, none for none is, none for one is not.
    void legitimacyBoxes()
    {
        QStringList boxes;
        // Checkboxes are read from the text dump's "check" lines in row order: 5 for 6, 6 for 6, 0
        // for 0, 0 for 1.
        for (const DumpLine& line : parseDump(ReportTextDump::dump(printed("legitimacy")))) {
            if (line.kind == QLatin1String("check"))
                boxes.append(line.payload);
        }
        QCOMPARE(boxes, QStringList({"[ ]", "[x]", "[x]", "[ ]"}));
    }

    // Column titles head every page, the title band only the first.
    void longListRepeatsColumnTitles()
    {
        QTemporaryDir many;
        TestDatabaseServer::prepareDirectory(many.path());
        {
            auto db = InventoryDatabase::create(many.path());
            // Names are padded to three digits, so "PC 001" through "PC 150" sort by name in
            // numeric order; 150 rows give at least three pages.
            for (int i = 1; i <= 150; ++i)
                db->execute("INSERT INTO \"Computers\" (\"Name\") VALUES (?)",
                            {QStringLiteral("PC %1").arg(i, 3, 10, QLatin1Char('0'))}, "Filling");
        }
        pointAt(many.path() + "/");
        const ReportDocument document = printed("machine summary");
        QVERIFY(document.pageCount() >= 3);
        const QList<DumpLine> lines = parseDump(ReportTextDump::dump(document));
        for (int page = 1; page <= document.pageCount(); ++page) {
            const QStringList texts = textsOn(lines, page);
            QCOMPARE(texts.count("Purchase Date"), 1);
            QCOMPARE(texts.count("Machine Summary"), page == 1 ? 1 : 0);
        }
        // Only machine rows match this pattern. The first and last values show that order holds
        // across page breaks and that no row is lost or repeated.
        const QStringList all = textsOn(lines).filter(QRegularExpression("^PC \\d+$"));
        QCOMPARE(all.size(), 150);
        QCOMPARE(all.first(), "PC 001");
        QCOMPARE(all.last(), "PC 150");
    }

    void emptyTablePrintsBlankPage_data()
    {
        QTest::addColumn<QString>("report");
        for (const ListReport& report : Reports)
            QTest::newRow(report.name) << QString::fromLatin1(report.name);
    }

    void emptyTablePrintsBlankPage()
    {
        QFETCH(QString, report);
        pointAt(m_dir.filePath("empty") + "/");
        const ReportDocument document = printed(report);
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.page(0).items.isEmpty());
    }

    // A damaged page under the report is the table check's refusal, never blank or missing rows
    // in a report that looks complete (SQLite reads this page without a word); also when the
    // table was found sound before the damage, by an earlier report or by the start-up check
    // (whose record of a sound file spares reports their own check until the file changes).
    void damagedPageIsAnError_data()
    {
        QTest::addColumn<QString>("foundSound");
        QTest::newRow("by an earlier report") << "report";
        QTest::newRow("by the start-up check") << "start-up check";
    }

    void damagedPageIsAnError()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A server has no database file whose pages could be damaged.");
        QFETCH(QString, foundSound);
        QTemporaryDir dir;
        // 400 vendors give a nine-page contact list.
        fillVendors(dir.path(), 400);
        pointAt(dir.path() + "/");
        if (foundSound == "start-up check") {
            // In this case the start-up check records the file as sound before any report runs,
            // and pagesFoundSound confirms that record.
            UpgradeDatabase(dir.path() + "/");
            QVERIFY(SchemaCheck::pagesFoundSound(InventoryDatabase::filePath(dir.path())));
        }
        // A first full print shows the table is read whole before the damage. In the "report" case
        // this print is the earlier report that found the table sound.
        QCOMPARE(printed("contact list").pageCount(), 9);
        const qsizetype before = m_output->calls().size();
        QVERIFY(damageTablePage(InventoryDatabase::filePath(dir.path()), "Vendors") > 0);
        // The page count is reached only if no error is thrown; errorOf returns the thrown error's
        // text.
        const QString error = errorOf([&] { printed("contact list").pageCount(); });
        QVERIFY2(error.startsWith("The table \"Vendors\" has a damaged page ("), qPrintable(error));
        QVERIFY2(error.endsWith("; its rows cannot all be read. Restore it from a backup."),
                 qPrintable(error));
        // A refused report writes no output at all.
        QCOMPARE(m_output->calls().size(), before);
    }

    // A table missing reads as an empty stand-in only where a window must still open; a report
    // that reads it stops, naming it and asking for Repair Databases, and one that does not read
    // it prints as before.
    void missingTableStopsTheReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("stops");
        QTest::newRow("contact list, its one table") << "contact list"
                                                     << "Vendors" << true;
        QTest::newRow("legitimacy, a joined table") << "legitimacy"
                                                    << "SoftwareMedia" << true;
        QTest::newRow("machine summary, a table it does not read") << "machine summary"
                                                                   << "Vendors" << false;
    }

    void missingTableStopsTheReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, table);
        QFETCH(bool, stops);
        QTemporaryDir dir;
        pointAtInventoryWithout(dir.path(), table);
        const qsizetype before = m_output->calls().size();
        const QString error = errorOf([&] { printed(report); });
        if (!stops) {
            // A report that does not read the missing table runs normally, and the inventory still
            // has its fixture rows such as Workshop.
            QCOMPARE(error, QString());
            QVERIFY(bodyTexts(m_output->calls().last().document).contains("Workshop"));
            return;
        }
        QCOMPARE(error, missingTableText(table));
        QCOMPARE(m_output->calls().size(), before);
    }

    // Entries missing from the index a report is ordered by would leave rows out of a report
    // that looks complete (the index is read in place of the table): the report stops with the
    // table check's advice instead, also when the table was found sound before the damage.
    void damagedIndexStopsTheReport_data()
    {
        QTest::addColumn<QString>("foundSound");
        QTest::newRow("never checked") << "";
        QTest::newRow("by an earlier report") << "report";
        QTest::newRow("by the start-up check") << "start-up check";
    }

    void damagedIndexStopsTheReport()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A server keeps its own indexes; one it finds damaged it leaves unused.");
        QFETCH(QString, foundSound);
        QTemporaryDir dir;
        {
            const auto db = InventoryDatabase::create(dir.path());
            WriteTransaction transaction(*db);
            // Names are padded to two digits, "PC 01" through "PC 23", all written in one
            // transaction.
            for (int i = 1; i <= 23; ++i)
                insertRow(*db, "Computers",
                          {{"Name", QStringLiteral("PC %1").arg(i, 2, 10, QLatin1Char('0'))}});
            transaction.commit();
        }
        pointAt(dir.path() + "/");
        if (foundSound == "start-up check")
            UpgradeDatabase(dir.path() + "/");
        // An empty foundSound skips this clean print, so the report's first check is the one that
        // meets the damage. Otherwise all 23 rows print once beforehand.
        if (!foundSound.isEmpty())
            QCOMPARE(
                bodyTexts(printed("machine summary")).filter(QRegularExpression("^PC ")).size(),
                23);
        // Removes the entries of index Computers.ComputerName for the rows that match the given
        // condition.
        dropIndexEntries(InventoryDatabase::filePath(dir.path()), "Computers.ComputerName",
                         "\"ID\" <= 20");
        const qsizetype before = m_output->calls().size();
        const QString error = errorOf([&] { printed("machine summary"); });
        QVERIFY2(error.startsWith("The indexes of the table \"Computers\" are damaged (row 21 "
                                  "missing from index Computers.ComputerName)"),
                 qPrintable(error));
        QVERIFY2(error.endsWith("The database needs repair (Tools > Repair Databases)."),
                 qPrintable(error));
        // No output is written when the index check refuses.
        QCOMPARE(m_output->calls().size(), before);
    }

    void pdfPerReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("row");
        QTest::newRow("contact list") << "contact list"
                                      << "Contact List"
                                      << "Northwind Supply";
        QTest::newRow("machine summary") << "machine summary"
                                         << "Machine Summary"
                                         << "Workshop";
        QTest::newRow("spare part summary") << "spare part summary"
                                            << "Part Summary"
                                            << "Spare fan";
        QTest::newRow("software summary") << "software summary"
                                          << "Software Summary"
                                          << "Zeno Atlas";
        QTest::newRow("legitimacy") << "legitimacy"
                                    << "Software Legitimacy"
                                    << "Ledgerly Accounts";
    }

    void pdfPerReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, title);
        QFETCH(QString, row);
        // Spaces become hyphens in the file name, so "machine summary" writes
        // "machine-summary.pdf".
        const QString file = m_dir.filePath(QString(report).replace(' ', '-') + ".pdf");
        ReportPdf::write(printed(report), file);
        const QString text = runProgram("pdftotext", {"-layout", file, "-"});
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY2(text.contains(row), qPrintable(text));
        QVERIFY(text.contains("Corvantis Lite"));
        // Each report fits one page on this small inventory, so the footer must read exactly "Page
        // 1 of 1".
        QVERIFY(text.contains("Page 1 of 1"));
    }
};

CORVANTIS_TEST_MAIN(tst_ListReports)
#include "tst_ListReports.moc"
