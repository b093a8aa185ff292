// The item detail reports over picked items: the picker's outcomes, the rows a choice
// reaches (fitted parts only), the list bound as one value, the device by mode, and a PDF of
// each report.
#include "BrackenfoldFixture.h"
#include "InventoryDatabase.h"
#include "ItemDetailReports.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "core/AppError.h"
#include "report/ReportPdf.h"

#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

using namespace BrackenfoldFixture;

namespace {
using Entry = void (*)();

// Adapts the machine report to the argument-free Entry signature by fixing mode 1, which
// machineModeChoosesDevice shows sends output to the screen, so the table-driven tests can treat
// all four reports alike.
void machinesOnScreen()
{
    ShowComputerDetailsReport(1);
}

// One row of the table behind the data-driven tests: the name the test data uses, the kind the
// picker must be asked for, the function that runs the report, and the title that must appear once
// in its body.
struct ItemReport
{
    const char* name;
    ItemKind kind;
    Entry entry;
    const char* title;
};

// The cancel and PDF tests make one data row per entry here, so adding an entry adds a row to each
// of them.
const QList<ItemReport> Reports = {
    {"machines", ItemKind::Machines, &machinesOnScreen, "Machine Details"},
    {"parts", ItemKind::Parts, &ShowPartDetailsReport, "Part Details"},
    {"vendors", ItemKind::Vendors, &ShowVendorDetailsReport, "Vendor Details"},
    {"products", ItemKind::Products, &ShowProductDetailsReport, "Product Details"},
};

// Matches by name in a linear scan. An unknown name ends the whole run through qFatal rather than
// returning, so the "sheet" case in missingTableStopsTheReport is handled before this is called.
const ItemReport& reportOf(const QString& name)
{
    for (const ItemReport& report : Reports) {
        if (name == QLatin1String(report.name))
            return report;
    }
    qFatal("no such report");
}
} // namespace

class tst_ItemDetailReports : public QObject
{
    Q_OBJECT

private:
    // Holds the shared inventory built in initTestCase. blocksInKeyOrder rewrites rows in it and
    // pdfPerReport writes its PDFs here.
    QTemporaryDir m_dir;
    // Each report run appends one call holding the device and the document. Tests compare the call
    // count before and after a run to prove that nothing was output.
    RecordingReportOutput* m_output = nullptr;
    // The kinds the installed picker was asked for, cleared in init so each test sees only its own
    // asks.
    QList<ItemKind> m_asked;
    // Returned by the picker. It is reset to {} in init, which the tests treat as an empty choice,
    // so a report with no keys set prints every row.
    PickedKeys m_answer;

private Q_SLOTS:
    // The directory is prepared and the database created and filled before the program is pointed
    // at it; the trailing slash is part of the path passed on. The recorder and a picker that logs
    // each kind are installed last.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDatabaseServer::prepareDirectory(m_dir.path());
        fill(*InventoryDatabase::create(m_dir.path()));
        pointAt(m_dir.path() + "/");
        m_output = recordOutput();
        InstallItemPicker([this](ItemKind kind) {
            m_asked.append(kind);
            return m_answer;
        });
    }

    void init()
    {
        m_asked.clear();
        m_answer = {};
    }

    // Installing an empty picker gives back the real dialog (twoListPicker relies on this), and a
    // null output removes the recorder.
    void cleanupTestCase()
    {
        InstallItemPicker({});
        ReportOutput::install(nullptr);
    }

    // The names each choice prints (their order: blocksInKeyOrder); an empty choice is every row.
    void choiceReachesRows_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("field"); // the label whose value names the record
        QTest::addColumn<QStringList>("names");

        QTest::newRow("every machine") << "machines" << QList<int>{} << "Name"
                                       << QStringList{"Reception", "Accounts", "Workshop"};
        QTest::newRow("two machines, one title")
            << "machines" << QList<int>{3, 1} << "Name" << QStringList{"Reception", "Workshop"};
        QTest::newRow("one machine")
            << "machines" << QList<int>{2} << "Name" << QStringList{"Accounts"};
        QTest::newRow("every fitted part, no spare")
            << "parts" << QList<int>{} << "Description" << QStringList{"Hard disk", "Memory"};
        // Key 2 is a spare part and key 4 is fitted, so only the fitted one prints.
        QTest::newRow("a spare part chosen does not print")
            << "parts" << QList<int>{2, 4} << "Description" << QStringList{"Memory"};
        // Key 99 matches no vendor and is dropped silently; only key 3 prints.
        QTest::newRow("a deleted record is missing")
            << "vendors" << QList<int>{99, 3} << "Organisation" << QStringList{"Kestrel Repairs"};
        QTest::newRow("every vendor")
            << "vendors" << QList<int>{} << "Organisation"
            << QStringList{"Northwind Supply", "Abbey Systems", "Kestrel Repairs"};
        QTest::newRow("products by key")
            << "products" << QList<int>{4, 2} << "Product" << QStringList{"Accounts", "Atlas"};
    }

    // A record's name is found by adjacency: each body text equal to the field label is followed
    // by that record's value. Both lists are sorted because order is checked separately in
    // blocksInKeyOrder.
    void choiceReachesRows()
    {
        QFETCH(QString, report);
        QFETCH(QList<int>, keys);
        QFETCH(QString, field);
        QFETCH(QStringList, names);
        const ItemReport& item = reportOf(report);
        m_answer.keys = keys;
        item.entry();
        // The picker must have been asked exactly once, and for this report's own kind.
        QCOMPARE(m_asked, QList<ItemKind>{item.kind});
        QCOMPARE(m_output->calls().last().device, "Screen");
        const ReportDocument document = m_output->calls().last().document;
        const QStringList texts = bodyTexts(document);
        // The title appears exactly once, however many blocks print; for example, keys {3, 1} give
        // two machines and one title.
        QCOMPARE(texts.count(QString::fromLatin1(item.title)), 1);
        QStringList printed;
        // The bound i + 1 < size keeps the following text in range; a label that is the last text
        // is ignored.
        for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i) == field)
                printed.append(texts.at(i + 1));
        }
        printed.sort();
        names.sort();
        QCOMPARE(printed, names);
    }

    // A machine's block carries its lists; a product its media; a vendor its lookup-free rows.
    void machineBlockCarriesItsLists()
    {
        // Machine 1's block must carry its fitted parts, its installed software and its looked-up
        // vendor name. Memory is a fitted part of another machine, so it must not appear here.
        m_answer.keys = {1};
        ShowComputerDetailsReport(1);
        const QStringList texts = bodyTexts(m_output->calls().last().document);
        for (const char* expected : {"Parts", "Hard disk", "Installed Software", "Penwright",
                                     "Writer", "Zeno", "Atlas", "Abbey Systems"})
            QVERIFY2(texts.contains(expected), expected);
        QVERIFY(!texts.contains("Memory"));
    }

    // Nothing left to print: one blank page.
    void onlyVanishedRecordsPrintBlankPage()
    {
        m_answer.keys = {2}; // a spare part by now
        ShowPartDetailsReport();
        const ReportDocument document = m_output->calls().last().document;
        // The only chosen key matches no printed row, yet the document still has one page; that
        // page simply has no items.
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.page(0).items.isEmpty());
    }

    void cancelledPickerRunsNothing_data()
    {
        QTest::addColumn<QString>("report");
        for (const ItemReport& report : Reports)
            QTest::newRow(report.name) << QString::fromLatin1(report.name);
    }

    void cancelledPickerRunsNothing()
    {
        QFETCH(QString, report);
        // Keys are chosen and the cancel flag is set. The report must still output nothing, so
        // cancelling wins over a non-empty choice.
        m_answer = {{1, 2}, true};
        const qsizetype before = m_output->calls().size();
        reportOf(report).entry();
        QCOMPARE(m_output->calls().size(), before);
        // The picker is still asked, exactly once, before anything is cancelled.
        QCOMPARE(m_asked.size(), 1);
    }

    void machineModeChoosesDevice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("device");
        QTest::newRow("0 printer") << 0 << "Printer";
        QTest::newRow("1 screen") << 1 << "Screen";
        // Mode 7 is neither 0 nor 1, and it still goes to the screen.
        QTest::newRow("7 keeps the screen") << 7 << "Screen";
    }

    void machineModeChoosesDevice()
    {
        QFETCH(int, mode);
        QFETCH(QString, device);
        ShowComputerDetailsReport(quint8(mode));
        // No keys are set, so every machine prints; only the device is checked.
        QCOMPARE(m_output->calls().last().device, device);
    }

    // The chosen keys travel as one bound list (a JSON array on SQLite, an array literal on a
    // server), never spliced into the text.
    void chosenKeysAreOneBoundValue_data()
    {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("some");
        QTest::addColumn<QString>("one");
        QTest::newRow("SQLite") << false << "\"ProductID\" IN (SELECT value FROM json_each(?))"
                                << "[7,11,13]"
                                << "[5]";
        QTest::newRow("server") << true << "\"ProductID\" = ANY(CAST(? AS bigint[]))"
                                << "{7,11,13}"
                                << "{5}";
    }

    void chosenKeysAreOneBoundValue()
    {
        QFETCH(bool, server);
        const SqlEngine engine = server ? SqlEngine::PostgreSQL : SqlEngine::SQLite;
        QFETCH(QString, term);
        QFETCH(QString, some);
        QFETCH(QString, one);
        const ItemStatement all = ItemDetailStatement(ItemKind::Parts, {}, engine);
        // With no keys, the parts statement binds only -1; there is no key list.
        QCOMPARE(all.params, QVariantList{-1});
        const ItemStatement products = ItemDetailStatement(ItemKind::Products, {7, 11, 13}, engine);
        // Key 11 must not appear in the SQL text, which shows the values are bound rather than
        // written into the statement. On SQLite, {7, 11, 13} travels as "[7,11,13]"; on a server
        // it travels as "{7,11,13}".
        QVERIFY(!products.sql.contains("11"));
        QCOMPARE(products.params, QVariantList{some});
        QVERIFY2(products.sql.contains(" WHERE " + term), qPrintable(products.sql));
        const ItemStatement parts = ItemDetailStatement(ItemKind::Parts, {5}, engine);
        // For parts, the key list is bound after the -1 that parts always bind, and its filter is
        // added to the existing condition with AND on "ID".
        QCOMPARE(parts.params, QVariantList({-1, one}));
        QVERIFY2(parts.sql.contains(" AND \"ID\""), qPrintable(parts.sql));
    }

    // The blocks follow the keys on both engines, not the order rows lie in storage: the row
    // keyed 1, just updated, lies last in a server's table.
    void blocksInKeyOrder_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field"); // the label whose value names the record
        QTest::addColumn<QStringList>("names");
        QTest::newRow("machines") << "machines"
                                  << "Computers"
                                  << "Name" << QStringList{"Reception", "Accounts", "Workshop"};
        QTest::newRow("fitted parts") << "parts"
                                      << "Components"
                                      << "Description" << QStringList{"Hard disk", "Memory"};
        QTest::newRow("vendors") << "vendors"
                                 << "Vendors"
                                 << "Organisation"
                                 << QStringList{"Northwind Supply", "Abbey Systems",
                                                "Kestrel Repairs"};
        QTest::newRow("products") << "products"
                                  << "SoftwareProducts"
                                  << "Product"
                                  << QStringList{"Writer", "Accounts", "Bare Tool", "Atlas"};
    }

    void blocksInKeyOrder()
    {
        QFETCH(QString, report);
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QStringList, names);
        {
            // Setting the key to itself rewrites the row without changing it. The check that
            // exactly one row is affected proves row 1 exists. The scope closes this connection
            // before the report runs.
            const auto db = InventoryDatabase::open(m_dir.path());
            const QString key = table == "SoftwareProducts" ? "ProductID" : "ID";
            QCOMPARE(
                db->execute(QStringLiteral("UPDATE \"%1\" SET \"%2\" = \"%2\" WHERE \"%2\" = 1")
                                .arg(table, key),
                            {}, "Moving a row"),
                1);
        }
        reportOf(report).entry();
        const QStringList texts = bodyTexts(m_output->calls().last().document);
        QStringList printed;
        for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i) == field)
                printed.append(texts.at(i + 1));
        }
        // No sort here: the printed names must already follow key order.
        QCOMPARE(printed, names);
    }

    // A table the report reads that is missing stops it with the table's name and the advice
    // to repair, rather than leaving its rows blank: the master, a detail list, a looked-up
    // name; Quillmoor's detail sheets alike.
    void missingTableStopsTheReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("table");
        QTest::newRow("vendors, the master") << "vendors"
                                             << "Vendors";
        QTest::newRow("machines, their parts") << "machines"
                                               << "Components";
        QTest::newRow("machines, their vendor's name") << "machines"
                                                       << "Vendors";
        QTest::newRow("Quillmoor's machine sheet, its software") << "sheet"
                                                                 << "InstalledSoftware";
    }

    void missingTableStopsTheReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, table);
        QTemporaryDir dir;
        // Builds an inventory in the temporary directory that lacks the named table, then points
        // the program at it.
        pointAtInventoryWithout(dir.path(), table);
        const qsizetype before = m_output->calls().size();
        const QString error = errorOf([&] {
            // "sheet" calls PrintComputerDetails directly; reportOf would abort on a name that is
            // not in Reports.
            if (report == "sheet")
                PrintComputerDetails(1, 1);
            else
                reportOf(report).entry();
        });
        // The shared database is restored before the comparisons, since a failing QCOMPARE returns
        // at once and would leave later tests pointed at the temporary directory.
        pointAt(m_dir.path() + "/");
        QCOMPARE(error, missingTableText(table));
        QCOMPARE(m_output->calls().size(), before);
    }

    void failingPickerRunsNothing()
    {
        // The picker's AppError must pass out of the report's entry function unchanged, with no
        // output written.
        InstallItemPicker([](ItemKind) -> PickedKeys { throw AppError("No list."); });
        const qsizetype before = m_output->calls().size();
        QVERIFY_THROWS_EXCEPTION(AppError, ShowVendorDetailsReport());
        QCOMPARE(m_output->calls().size(), before);
        // Reinstalls the same logging picker as initTestCase, which the later tests depend on.
        InstallItemPicker([this](ItemKind kind) {
            m_asked.append(kind);
            return m_answer;
        });
    }

    // The two-list picker itself: its Cancel runs nothing, OK reports the chosen rows, and
    // closing its window (neither OK nor Cancel) reports every row.
    void twoListPicker_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("vendors"); // printed, or empty for no report
        QTest::newRow("cancel") << "cancel" << QStringList{};
        QTest::newRow("first row chosen, OK") << "choose" << QStringList{"Abbey Systems"};
        QTest::newRow("window closed")
            << "close" << QStringList{"Northwind Supply", "Abbey Systems", "Kestrel Repairs"};
    }

    void twoListPicker()
    {
        QFETCH(QString, outcome);
        QFETCH(QStringList, vendors);
        // Installing an empty picker returns the previous one, so the scripted picker is kept here
        // and restored once the report returns.
        const ItemPicker scripted = InstallItemPicker({});
        // A zero-delay timer fires only when an event loop runs, which here is the picker dialog's
        // modal loop. That is why the lambda can find the dialog as the active modal widget.
        QTimer::singleShot(0, [outcome] {
            QWidget* picker = QApplication::activeModalWidget();
            QVERIFY(picker);
            QCOMPARE(picker->objectName(), "frmItemIDSelection");
            if (outcome == "cancel") {
                picker->findChild<QPushButton*>("btnCancel")->click();
            } else if (outcome == "choose") {
                auto* items = picker->findChild<QListWidget*>("lstItems");
                items->setCurrentRow(0);
                // Row 0 is moved to the chosen list with Add, then confirmed with OK; row 0 is
                // expected to be Abbey Systems.
                picker->findChild<QPushButton*>("btnAdd")->click();
                picker->findChild<QPushButton*>("btnOK")->click();
            } else {
                picker->close();
            }
        });
        const qsizetype before = m_output->calls().size();
        ShowVendorDetailsReport();
        InstallItemPicker(scripted);
        // An empty expected list marks the cancel case, which must produce no output.
        if (vendors.isEmpty()) {
            QCOMPARE(m_output->calls().size(), before);
            return;
        }
        QCOMPARE(m_output->calls().size(), before + 1);
        const QStringList texts = bodyTexts(m_output->calls().last().document);
        QStringList printed;
        for (qsizetype i = 0; i + 1 < texts.size(); ++i) {
            if (texts.at(i) == "Organisation")
                printed.append(texts.at(i + 1));
        }
        printed.sort();
        vendors.sort();
        QCOMPARE(printed, vendors);
    }

    void pdfPerReport_data()
    {
        QTest::addColumn<QString>("report");
        for (const ItemReport& report : Reports)
            QTest::newRow(report.name) << QString::fromLatin1(report.name);
    }

    void pdfPerReport()
    {
        QFETCH(QString, report);
        const ItemReport& item = reportOf(report);
        item.entry();
        const QString file = m_dir.filePath(report + ".pdf");
        ReportPdf::write(m_output->calls().last().document, file);
        // The PDF is turned back into text with pdftotext, keeping the layout. The footer is
        // matched only up to "Page 1 of ", so any page count passes.
        const QString text = runProgram("pdftotext", {"-layout", file, "-"});
        QVERIFY2(text.contains(item.title), qPrintable(text));
        QVERIFY(text.contains("Corvantis Lite"));
        QVERIFY(text.contains("Page 1 of "));
    }
};

CORVANTIS_TEST_MAIN(tst_ItemDetailReports)
#include "tst_ItemDetailReports.moc"
