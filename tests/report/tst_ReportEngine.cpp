#include "AccessibilityAudit.h"
#include "ReportTestSupport.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "report/BatchReader.h"
#include "report/FixedWidthMeasurer.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportEngine.h"
#include "report/ReportPainter.h"
#include "report/ReportPdf.h"
#include "report/ReportPreviewDialog.h"
#include "report/ReportRun.h"
#include "report/ReportStyle.h"
#include "report/ReportTextDump.h"
#include "report/WorkerFault.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <atomic>
#include <cstdio>
#include <new>
#include <sqlite3.h>
#include <system_error>

// The engine end to end: statements on a small SQLite database, the layout, and the output
// through a recording service, a PDF file and a printer writing PDF.

namespace {
const QString Connection = QStringLiteral("report-engine-test");

void exec(QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        qFatal("fixture statement failed: %s", qPrintable(sql));
}

// Three machines (one whose name has a quote), their parts and installed software, two vendors
// and two products.
void createFixture(QSqlDatabase& db)
{
    for (const char* sql : {
             "create table Vendors (ID integer primary key, Organisation text)",
             "create table Computers (ID integer primary key, Name text, VendorID integer, "
             "\"Purchase Date\" text, Notes text)",
             "create table Components (ID integer primary key, ComputerID integer, "
             "Description text, Make text)",
             "create table SoftwareProducts (ProductID integer primary key, Publisher text, "
             "ProductName text, Version text)",
             "create table InstalledSoftware (ID integer primary key, ComputerID integer, "
             "ProductID integer)",
             "insert into Vendors values (1, 'Northwind Supply'), (2, 'Harbour Systems')",
             "insert into Computers values (10, 'Reception', 2, '2022-04-18', 'Front desk'), "
             "(11, 'O''Brien''s laptop', 1, null, null), (12, 'Server', -1, null, null)",
             "insert into Components values (1, 10, 'Hard disk', 'Quanta'), "
             "(2, 12, 'Power supply', 'Volt'), (3, 10, 'Network card', 'Linkwell'), "
             "(4, -1, 'Spare fan', 'Breeze')",
             "insert into SoftwareProducts values (1, 'Penwright', 'Office Suite', '5.1'), "
             "(2, 'Ledgerly', 'Accounts', null)",
             "insert into InstalledSoftware values (1, 10, 1), (2, 10, 2), (3, 12, 2)",
         })
        exec(db, QString::fromLatin1(sql));
}

// 1,100 machines (more than one batch of rows and one statement's keys), each with its own
// part; vendors for every third machine, and a vendor view whose row 99, which no machine names,
// fails when read.
void createManyMachines(QSqlDatabase& db)
{
    for (const char* sql : {
             "create table Computers (ID integer primary key, Name text, VendorID integer)",
             "create table Components (ID integer primary key, ComputerID integer, "
             "Description text)",
             "create index PartMachine on Components (ComputerID)",
             "create table VendorRows (ID integer primary key, Organisation text)",
             "create view Vendors as select ID, case when ID = 99 then abs(-9223372036854775807 "
             "- 1) else Organisation end as Organisation from VendorRows",
         })
        exec(db, QString::fromLatin1(sql));
    db.transaction();
    QSqlQuery machine(db);
    machine.prepare("insert into Computers values (?, ?, ?)");
    QSqlQuery part(db);
    part.prepare("insert into Components (ComputerID, Description) values (?, ?)");
    QSqlQuery vendor(db);
    vendor.prepare("insert into VendorRows values (?, ?)");
    // Parts go in in reverse, so their table order is not the machines' order.
    for (int id = 1100; id >= 1; --id) {
        machine.addBindValue(id);
        machine.addBindValue(QStringLiteral("Machine %1").arg(id));
        machine.addBindValue(id % 3 == 0 ? QVariant(1000 + id) : QVariant(-1));
        machine.exec();
        part.addBindValue(id);
        part.addBindValue(QStringLiteral("Part of %1").arg(id));
        part.exec();
        if (id % 3 == 0) {
            vendor.addBindValue(1000 + id);
            vendor.addBindValue(QStringLiteral("Vendor %1").arg(1000 + id));
            vendor.exec();
        }
    }
    vendor.addBindValue(99);
    vendor.addBindValue("never read");
    vendor.exec();
    db.commit();
}

// A database file of its own holding createManyMachines(), closed and removed with the object.
// Copies of db() must be gone by then.
class ManyMachines
{
public:
    ManyMachines(const QTemporaryDir& dir, const QString& name) : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(dir.filePath(name + ".sqlite"));
        if (!db.open())
            qFatal("cannot open the fixture %s", qPrintable(name));
        createManyMachines(db);
    }
    ~ManyMachines()
    {
        db().close();
        QSqlDatabase::removeDatabase(m_name);
    }
    ManyMachines(const ManyMachines&) = delete;
    ManyMachines& operator=(const ManyMachines&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// One line per machine, its vendor beside it, then its parts.
ReportDefinition manyMachinesReport()
{
    ReportDefinition report;
    report.title = "Many machines";
    auto machines = DatasetDefinition::query("Machines", "select * from Computers order by ID");
    machines.lookups = {{"Vendor", "VendorID", "Vendors", "ID", "Organisation"}};
    auto parts =
        DatasetDefinition::query("Parts", "select * from Components where ComputerID in ({keys}) "
                                          "order by ComputerID, ID")
            .detailOf("Machines", "ComputerID", "ID");
    report.datasets = {machines, parts};
    report.body.dataset = "Machines";
    report.pageFooter = ReportStyle::pageFooterBand();
    ReportSection list;
    list.dataset = "Parts";
    list.detail.height = 5;
    list.detail.elements = {ReportElement::dataField(QRectF(10, 0, 100, 5), "Description")};
    report.body.detail.height = 10;
    report.body.detail.elements = {
        ReportElement::dataField(QRectF(0, 0, 60, 5), "Name"),
        ReportElement::dataField(QRectF(70, 0, 60, 5), "Vendor"),
        ReportElement::child(QRectF(0, 5, 120, 5), list),
    };
    return report;
}

// The machines alone, a line each: a body that reads nothing else, which is stepped ahead on a
// thread of its own.
ReportDefinition machinesAloneReport()
{
    ReportDefinition report = manyMachinesReport();
    report.datasets = {DatasetDefinition::query("Machines", "select * from Computers order by ID")};
    report.body.detail.elements = {ReportElement::dataField(QRectF(0, 0, 60, 5), "Name")};
    return report;
}

ReportSection listSection(const QString& dataset, const QString& heading, const QString& field)
{
    ReportSection section;
    section.dataset = dataset;
    section.title.height = 6;
    section.title.elements = {
        ReportElement::label(QRectF(0, 0, 60, 5), heading, ReportStyle::headingFont())};
    section.detail.height = 5;
    section.detail.elements = {
        ReportElement::dataField(QRectF(5, 0, 150, 5), field, ReportStyle::valueFont())};
    return section;
}

// Machines without the one named by the parameter, with their vendor, parts and software.
ReportDefinition machineReport(const QString& leftOut = QStringLiteral("O'Brien's laptop"))
{
    ReportDefinition report;
    report.title = "Machine Details";

    auto machines = DatasetDefinition::query(
        "Machines", "select * from Computers where Name <> ? order by ID", {leftOut});
    machines.dateFields = {"Purchase Date"};
    machines.lookups = {{"Vendor", "VendorID", "Vendors", "ID", "Organisation"}};
    auto parts = DatasetDefinition::query(
                     "Parts", "select * from Components where ComputerID in ({keys}) order by ID")
                     .detailOf("Machines", "ComputerID", "ID");
    auto software = DatasetDefinition::query(
                        "Software", "select * from InstalledSoftware where ComputerID in ({keys}) "
                                    "order by ComputerID, ID")
                        .detailOf("Machines", "ComputerID", "ID");
    software.lookups = {{"Publisher", "ProductID", "SoftwareProducts", "ProductID", "Publisher"},
                        {"Product", "ProductID", "SoftwareProducts", "ProductID", "ProductName"},
                        {"Version", "ProductID", "SoftwareProducts", "ProductID", "Version"}};
    software.calculated = {{"Title", [](const RecordView& row) {
                                QString text = row.text("Publisher") + " " + row.text("Product");
                                if (!row.text("Version").isEmpty())
                                    text += " version " + row.text("Version");
                                return QVariant(text + " on " + row.master()->text("Name"));
                            }}};
    report.datasets = {machines, parts, software};

    const ReportFont label = ReportStyle::labelFont();
    const ReportFont value = ReportStyle::valueFont();
    report.body.dataset = "Machines";
    report.body.title = ReportStyle::titleBand(report.title);
    report.pageFooter = ReportStyle::pageFooterBand();
    report.body.detail.height = 48;
    report.body.detail.elements = {
        ReportElement::rule(QRectF(0, 0, 203.2, 1)),
        ReportElement::label(QRectF(0, 2, 40, 5), "Name", label),
        ReportElement::dataField(QRectF(45, 2, 150, 5), "Name", value),
        ReportElement::label(QRectF(0, 7, 40, 5), "Vendor", label),
        ReportElement::dataField(QRectF(45, 7, 150, 5), "Vendor", value),
        ReportElement::label(QRectF(0, 12, 40, 5), "Purchase Date", label),
        ReportElement::dataField(QRectF(45, 12, 150, 5), "Purchase Date", value),
        ReportElement::memo(QRectF(45, 17, 150, 5), "Notes", true, value).named("notes"),
        ReportElement::child(QRectF(0, 24, 203, 11), listSection("Parts", "Parts", "Description"))
            .named("parts")
            .shiftedBy("notes"),
        ReportElement::child(QRectF(0, 36, 203, 11), listSection("Software", "Software", "Title"))
            .shiftedBy("parts"),
    };
    return report;
}

// Numbers 1 to `rows`, a line each: a body read alone, so stepped ahead on a thread of its own,
// and enough pages that the page store waits for its compressing threads.
ReportDefinition numbersReport(int rows)
{
    ReportDefinition report;
    report.title = "Numbers";
    report.datasets = {DatasetDefinition::query(
        "Numbers", QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                  "from n where i < %1) select i as Number from n")
                       .arg(rows))};
    report.body.dataset = "Numbers";
    report.body.detail.height = 5;
    report.body.detail.elements = {ReportElement::dataField(QRectF(0, 0, 60, 5), "Number")};
    report.pageFooter = ReportStyle::pageFooterBand();
    return report;
}

// A failure injected into a worker thread: from the `times`th time the point is reached on, it
// fails as it would there (a thread that cannot start, or memory that cannot be had).
struct InjectedFault
{
    std::atomic<int> point{-1};
    std::atomic<int> times{0};
};
InjectedFault injected;

void failWhereInjected(WorkerFault::Point point)
{
    if (int(point) != injected.point || --injected.times > 0)
        return;
    if (point == WorkerFault::Point::StartStepping || point == WorkerFault::Point::StartThread)
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    throw std::bad_alloc();
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

class tst_ReportEngine : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    RecordingReportOutput* m_output = nullptr;

    // The child's part of fileCutShortWhileReading: the program's own connection on the file, the
    // first page laid out and the preview open, then the file cut to its first two pages while
    // rows are still to be read. Prints the error the preview showed, then checks that the run
    // is stopped: nothing of it, on screen, printed or saved, reads as the whole report.
    void cutShortWhileReading(const QString& file, bool alone)
    {
        DatabaseConnection connection(file);
        const auto measurer = std::make_shared<FixedWidthMeasurer>(1, 5);
        const ReportDocument document = ReportEngine::start(
            connection.database(), alone ? machinesAloneReport() : manyMachinesReport(), measurer,
            fixedContext());
        ReportPreviewDialog preview(document);
        QVERIFY(!document.isComplete());
        QVERIFY(QFile::resize(file, 8192));
        QTRY_VERIFY_WITH_TIMEOUT(document.isComplete(), 60000);
        std::printf("CUT SHORT: %s\n", qPrintable(TestEnvironment::messages().texts().join('|')));
        std::fflush(stdout);

        QVERIFY(document.hasFailed() && !document.isCancelled());
        const int kept = document.pagesReady();
        QVERIFY(kept > 0);
        QCOMPARE(document.pageCount(), kept);
        QCOMPARE(preview.findChild<QLabel*>("labStatus")->text(),
                 QStringLiteral("Stopped after %1 pages on an error.").arg(kept));
        const QString footer = QStringLiteral("Page %1 of \u2026").arg(kept);
        QVERIFY(ReportTextDump::dump(ReportDocument("", {}, {document.page(kept - 1)}))
                    .contains('"' + footer + '"'));

        // Saved and printed, its pages are the ones there are, their count left open.
        // Printing or saving it first says the copy is incomplete.
        const QString warning =
            QStringLiteral("This report stopped on an error after %1 pages: what is printed or "
                           "saved is incomplete.")
                .arg(kept);
        const QString saved = m_dir.filePath("cut-saved.pdf");
        m_output->answerPdfFile(saved);
        TestEnvironment::messages().clear();
        preview.findChild<QPushButton*>("btnSavePdf")->click();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{warning});
        TestEnvironment::messages().clear();
        preview.findChild<QPushButton*>("btnPrint")->click();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{warning});
        QCOMPARE(m_output->calls().last().device, QStringLiteral("Printer"));
        const QString printed = m_dir.filePath("cut-printed.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            ReportPainter::setUp(printer, document);
            QVERIFY(ReportPainter::paintOnPrinter(document, printer));
        }
        for (const QString& pdf : {saved, printed}) {
            QVERIFY(run("pdfinfo", {pdf})
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kept))));
            const QString text = run("pdftotext", {pdf, "-"});
            QVERIFY2(text.contains(footer), qPrintable(pdf));
            QVERIFY2(!text.contains(QRegularExpression("Page \\d+ of \\d")), qPrintable(pdf));
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_db = QSqlDatabase::addDatabase("QSQLITE", Connection);
        m_db.setDatabaseName(m_dir.filePath("fixture.sqlite"));
        QVERIFY(m_db.open());
        createFixture(m_db);
    }

    void init() { m_output = recordOutput(); }

    void cleanupTestCase()
    {
        ReportOutput::install(nullptr);
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(Connection);
    }

    void masterDetailWithLookupsAndCalculatedField()
    {
        const ReportDocument document =
            ReportEngine::build(m_db, machineReport(), FixedWidthMeasurer(1.5, 5), fixedContext());
        const QList<DumpLine> lines = parseDump(ReportTextDump::dump(document));
        const QStringList texts = textsOn(lines);

        // The quoted name was bound, not spliced: that machine alone is left out.
        QVERIFY(!texts.contains("O'Brien's laptop"));
        const QStringList expected = {
            "Machine Details", "Corvantis Lite",
            // Reception: vendor by lookup, date in the short format, its own parts and software
            "Name", "Reception", "Vendor", "Harbour Systems", "Purchase Date", "04/18/2022",
            "Front desk", "Parts", "Hard disk", "Network card", "Software",
            "Penwright Office Suite version 5.1 on Reception", "Ledgerly Accounts on Reception",
            // Server: vendor -1 and no date print blank
            "Name", "Server", "Vendor", "Purchase Date", "Parts", "Power supply", "Software",
            "Ledgerly Accounts on Server",
            // footer
            "03/05/2024 2:30 PM", "Page 1 of 1"};
        QCOMPARE(texts, expected);
    }

    // Rows read in batches, details in one statement per batch of keys and lookups by key:
    // every machine still gets its own part and vendor, in the order of the statement, and the
    // vendor no machine names is never read.
    void batchesKeepEachMastersOwnRows()
    {
        const ManyMachines many(m_dir, "many");
        QSqlDatabase db = many.db();
        const QStringList texts = textsOn(parseDump(ReportTextDump::dump(ReportEngine::build(
            db, manyMachinesReport(), FixedWidthMeasurer(1, 5), fixedContext()))));
        QStringList expected;
        for (int id = 1; id <= 1100; ++id) {
            expected.append(QStringLiteral("Machine %1").arg(id));
            if (id % 3 == 0)
                expected.append(QStringLiteral("Vendor %1").arg(1000 + id));
            expected.append(QStringLiteral("Part of %1").arg(id));
        }
        QStringList body = texts;
        body.removeIf([](const QString& text) {
            return text.startsWith("Page ") || text == "03/05/2024 2:30 PM";
        });
        QCOMPARE(body, expected);
    }

    // Rows read ahead on the reader's thread reach the caller in order and whole; a statement
    // that fails part-way gives the batches before the failing row, then its error once, then
    // nothing, however far ahead the thread may read.
    void readerHandsOnBatchesAndItsError_data()
    {
        QTest::addColumn<int>("ahead");
        QTest::addColumn<int>("failingRow"); // 0: none
        QTest::addColumn<int>("rowsBeforeError");
        QTest::newRow("one ahead, all read") << 1 << 0 << 1100;
        QTest::newRow("many ahead, all read") << 16 << 0 << 1100;
        QTest::newRow("fails in the first batch") << 16 << 5 << 0;
        QTest::newRow("fails later, one ahead") << 1 << 700 << 640;
        QTest::newRow("fails later, many ahead") << 16 << 700 << 640;
        // Where the rows stepped ahead are handed over in hundreds: a failing row that starts
        // such a hand-over, or ends the rows.
        QTest::newRow("fails after a round number of rows") << 16 << 257 << 256;
        QTest::newRow("fails at the last row") << 4 << 1100 << 1088;
    }

    void readerHandsOnBatchesAndItsError()
    {
        QFETCH(int, ahead);
        QFETCH(int, failingRow);
        QFETCH(int, rowsBeforeError);
        QList<qlonglong> ids;
        QString error;
        bool answersAfterwards = false;
        {
            const ManyMachines many(m_dir, QStringLiteral("ahead %1").arg(QTest::currentDataTag()));
            QSqlDatabase db = many.db();
            // abs() of the smallest integer overflows: that row cannot be read.
            const auto machines = DatasetDefinition::query(
                "Machines",
                "select case when ID = ? then abs(-9223372036854775807 - 1) "
                "else ID end as Number from Computers order by rowid",
                {failingRow});
            BatchReader reader(std::make_unique<ReportFetcher>(db, QList{machines}, "Machines"), 64,
                               ahead);
            try {
                while (const std::optional<ReportData> batch = reader.next()) {
                    const DataTable& table = batch->table("Machines");
                    for (int row = 0; row < table.rowCount(); ++row)
                        ids.append(table.row(row).at(0).toLongLong());
                }
            } catch (const AppError& raised) {
                error = raised.message();
            }
            answersAfterwards = reader.next().has_value();
        }

        QCOMPARE(ids.size(), rowsBeforeError);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(ids.at(i), qlonglong(i + 1));
        QCOMPARE(error.isEmpty(), failingRow == 0);
        if (failingRow != 0)
            QVERIFY2(error.contains("integer overflow"), qPrintable(error));
        QVERIFY(!answersAfterwards);
    }

    // The body's rows are stepped ahead on a thread of their own: pause() stops that one too,
    // so the caller may use the connection (SQLite's handle serves one thread at a time) and
    // nothing is stepped until it asks again; the rows still come whole and in order.
    void pauseHoldsTheRowsSteppedAhead()
    {
        const ManyMachines many(m_dir, "held");
        QSqlDatabase db = many.db();
        static std::atomic<int> stepped{0};
        stepped = 0;
        const auto count = [](sqlite3_context* context, int, sqlite3_value** values) {
            ++stepped;
            sqlite3_result_value(context, values[0]);
        };
        QCOMPARE(sqlite3_create_function_v2(DatabaseConnection::handleOf(db), "stepped", 1,
                                            SQLITE_UTF8, nullptr, count, nullptr, nullptr, nullptr),
                 SQLITE_OK);
        constexpr int Rows = 20000;
        const auto numbers = DatasetDefinition::query(
            "Numbers", QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                      "from n where i < %1) select stepped(i) as Number from n")
                           .arg(Rows));
        QList<qlonglong> read;
        const auto take = [&read](const ReportData& batch) {
            const DataTable& table = batch.table("Numbers");
            for (int row = 0; row < table.rowCount(); ++row)
                read.append(table.row(row).at(0).toLongLong());
        };
        {
            BatchReader reader(std::make_unique<ReportFetcher>(db, QList{numbers}, "Numbers"), 64,
                               2);
            for (int round = 0; round < 30; ++round) {
                take(*reader.next());
                if (round % 3 == 0)
                    reader.resume();
                reader.pause();
                const int before = stepped;
                exec(db, QStringLiteral("insert into VendorRows values (%1, 'Paused')")
                             .arg(20000 + round));
                QSqlQuery vendors(db);
                QVERIFY(vendors.exec("select count(*) from VendorRows") && vendors.next());
                QTest::qSleep(5);
                QCOMPARE(stepped.load(), before);
            }
            while (const std::optional<ReportData> batch = reader.next())
                take(*batch);
        }
        QCOMPARE(read.size(), Rows);
        for (int i = 0; i < Rows; ++i)
            QCOMPARE(read.at(i), qlonglong(i + 1));
        QCOMPARE(stepped.load(), Rows);
    }

    // A reader given up part-way (a preview closed on its first page) stops its threads and
    // leaves none behind, wherever the reading is.
    void readerGivenUpPartWayLeavesNoThread_data()
    {
        QTest::addColumn<int>("batches");
        QTest::addColumn<bool>("resumed");
        QTest::newRow("none read") << 0 << false;
        QTest::newRow("reading ahead") << 0 << true;
        QTest::newRow("one read") << 1 << false;
        QTest::newRow("some read, reading ahead") << 5 << true;
    }

    void readerGivenUpPartWayLeavesNoThread()
    {
        QFETCH(int, batches);
        QFETCH(bool, resumed);
        const auto threads = [] { return QDir("/proc/self/task").count(); };
        const ManyMachines many(m_dir, QStringLiteral("given up %1").arg(QTest::currentDataTag()));
        QSqlDatabase db = many.db();
        const auto machines = DatasetDefinition::query(
            "Machines",
            "select ID, Name from Computers, (select 1 union all select 2) order by ID");
        const qsizetype before = threads();
        {
            BatchReader reader(std::make_unique<ReportFetcher>(db, QList{machines}, "Machines"), 64,
                               4);
            for (int i = 0; i < batches; ++i)
                QVERIFY(reader.next());
            if (resumed)
                reader.resume();
        }
        // A joined thread may stay listed for a moment while the system ends it.
        QTRY_COMPARE(threads(), before);
        // Nothing of the reading is left on the connection: it is the caller's again.
        exec(db, "insert into VendorRows values (30000, 'After')");
    }

    // A failure on any of the report's worker threads reaches the caller as an error it can
    // show, the pages laid out before it kept; it never ends the program.
    void workerThreadFailuresReachTheCaller_data()
    {
        QTest::addColumn<WorkerFault::Point>("point");
        QTest::addColumn<int>("times"); // fails from the time the point is reached so often on
        QTest::addColumn<QString>("message");
        const QString reading = QStringLiteral("Reading the report's data failed: ");
        const QString keeping = QStringLiteral("Keeping the report's pages failed: ");
        const QString noMemory = QStringLiteral("there is not enough memory.");
        const QString noThread = QStringLiteral("Resource temporarily unavailable");
        QTest::newRow("stepping thread not started")
            << WorkerFault::Point::StartStepping << 1 << reading + noThread;
        QTest::newRow("no room for rows stepped ahead")
            << WorkerFault::Point::StepRows << 3 << reading + noMemory;
        QTest::newRow("spent rows not kept")
            << WorkerFault::Point::ReuseRows << 2 << reading + noMemory;
        QTest::newRow("no compressor")
            << WorkerFault::Point::StartCompressing << 1 << keeping + noMemory;
        QTest::newRow("page not written out")
            << WorkerFault::Point::PackPage << 20 << keeping + noMemory;
        QTest::newRow("second compressing thread not started")
            << WorkerFault::Point::StartThread << 2 << keeping + noThread;
    }

    void workerThreadFailuresReachTheCaller()
    {
        QFETCH(WorkerFault::Point, point);
        QFETCH(int, times);
        QFETCH(QString, message);
        const ManyMachines many(m_dir, QStringLiteral("fault %1").arg(QTest::currentDataTag()));
        injected.point = int(point);
        injected.times = times;
        WorkerFault::setHook(&failWhereInjected);
        const auto unhook = qScopeGuard([] { WorkerFault::setHook(nullptr); });
        const auto measurer = std::make_shared<FixedWidthMeasurer>(1, 5);
        std::optional<ReportDocument> document;
        const QString error = errorOf([&] {
            document =
                ReportEngine::start(many.db(), numbersReport(20000), measurer, fixedContext());
            document->pageCount();
        });
        QCOMPARE(error, message);
        if (!document)
            return; // the run did not start
        // Stopped, with every page laid out before the failure still there to read.
        QVERIFY(document->isComplete() && document->hasFailed());
        for (int index = 0; index < document->pagesReady(); ++index) {
            const QStringList texts = textsOn(
                parseDump(ReportTextDump::dump(ReportDocument("", {}, {document->page(index)}))));
            QVERIFY(texts.contains(QStringLiteral("Page %1 of \u2026").arg(index + 1)));
        }
    }

    // The file cut short while a report reads it: an error, never a crash (read through a memory
    // map, the reading thread died of SIGBUS), and the run stopped, never taken for the whole
    // report. The report runs in a child process, which a crash cannot take the test run with.
    void fileCutShortWhileReading_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::newRow("with details and lookups") << false;
        QTest::newRow("body alone") << true;
    }

    void fileCutShortWhileReading()
    {
        QFETCH(bool, alone);
        const QString name = alone ? "cut alone" : "cut";
        if (qEnvironmentVariableIsSet("CUT_SHORT_FILE")) {
            cutShortWhileReading(qEnvironmentVariable("CUT_SHORT_FILE"), alone);
            return;
        }
        {
            const ManyMachines many(m_dir, name);
            // More machines than the reading threads may read ahead of the first page: rows are
            // still to be read when the file is cut, however quickly they are read. A body read
            // alone is one statement throughout, which reads on from the connection's cache: its
            // machines are more than the cache holds.
            QSqlDatabase db = many.db();
            exec(db, QStringLiteral("insert into Computers (ID, Name, VendorID) with recursive "
                                    "n(id) as (select 1101 union all select id + 1 from n where "
                                    "id < 12000) select id, 'Machine ' || id%1, -1 from n")
                         .arg(alone ? " || ' ' || hex(zeroblob(200))" : ""));
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("CUT_SHORT_FILE", m_dir.filePath(name + ".sqlite"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("fileCutShortWhileReading:%1").arg(QTest::currentDataTag())});
        QVERIFY(child.waitForFinished(120000));
        const QString output =
            QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                 qPrintable(output));
        QVERIFY2(output.contains("CUT SHORT: Reading the report's data failed: "),
                 qPrintable(output));
    }

    // Between layout steps the connection is the caller's: it may write and read on it while the
    // document is half laid out, and the rest of the document still comes out whole.
    void theConnectionIsTheCallersBetweenSteps()
    {
        const ManyMachines many(m_dir, "shared");
        QSqlDatabase db = many.db();
        {
            const auto measurer = std::make_shared<FixedWidthMeasurer>(1, 5);
            const ReportDocument document =
                ReportEngine::start(db, manyMachinesReport(), measurer, fixedContext());
            QVERIFY(!document.isComplete());
            for (int i = 0; i < 50; ++i) {
                exec(db,
                     QStringLiteral("insert into VendorRows values (%1, 'Late %1')").arg(5000 + i));
                QSqlQuery count(db);
                QVERIFY(count.exec("select count(*) from VendorRows") && count.next());
                QCOMPARE(count.value(0).toInt(), 367 + i + 1);
                document.layOutMore(0);
            }
            const int pages = document.pageCount();
            QStringList machines;
            for (int index = 0; index < pages; ++index) {
                for (const QString& text : textsOn(parseDump(
                         ReportTextDump::dump(ReportDocument("", {}, {document.page(index)}))))) {
                    if (text.startsWith("Machine "))
                        machines.append(text);
                }
            }
            QCOMPARE(machines.size(), 1100);
            QCOMPARE(machines.last(), "Machine 1100");
        }
    }

    // A long report shows its first pages before the rest is laid out: their page count reads
    // "…" until the last page is known. The preview lays out the rest in steps while it is
    // open, pages through what there is, and its Cancel stops the layout.
    void pagesAreLaidOutAsAskedFor()
    {
        const ManyMachines many(m_dir, "lazy");
        QSqlDatabase db = many.db();
        {
            const auto measurer = std::make_shared<FixedWidthMeasurer>(1, 5);
            const ReportDocument document =
                ReportEngine::start(db, manyMachinesReport(), measurer, fixedContext());
            QVERIFY(!document.isComplete());
            const int early = document.pagesReady();
            QVERIFY(early > 0);
            QVERIFY(ReportTextDump::dump(ReportDocument("", {}, {document.page(0)}))
                        .contains("\"Page 1 of \u2026\""));
            const int count = document.pageCount();
            QVERIFY(document.isComplete() && count > early);
            QVERIFY(ReportTextDump::dump(ReportDocument("", {}, {document.page(0)}))
                        .contains(QStringLiteral("\"Page 1 of %1\"").arg(count)));

            const ReportDocument previewed =
                ReportEngine::start(db, manyMachinesReport(), measurer, fixedContext());
            ReportPreviewDialog preview(previewed);
            auto* status = preview.findChild<QLabel*>("labStatus");
            QVERIFY(status->text().startsWith("Laying out page"));
            preview.findChild<QToolButton*>("btnNext")->click();
            QCOMPARE(preview.currentPage(), 1);
            preview.findChild<QPushButton*>("btnCancelLayout")->click();
            QVERIFY(previewed.isComplete() && previewed.isCancelled());
            QVERIFY(!preview.layOutStep());
            QVERIFY(previewed.pagesReady() < count);
            QCOMPARE(status->text(),
                     QStringLiteral("Stopped after %1 pages.").arg(previewed.pagesReady()));
            preview.findChild<QToolButton*>("btnLast")->click();
            QCOMPARE(preview.currentPage(), previewed.pagesReady() - 1);
        }
    }

    // The preview prints through the report output (its print dialog) and saves the report
    // as PDF to the file its save dialog names; a cancelled save dialog writes nothing. A
    // report whose layout was stopped prints and saves the pages it has.
    void previewPrintsAndSaves()
    {
        const ManyMachines many(m_dir, "preview-out");
        const auto measurer = std::make_shared<FixedWidthMeasurer>(1, 5);
        const ReportDocument document =
            ReportEngine::start(many.db(), manyMachinesReport(), measurer, fixedContext());
        RecordingReportOutput* output = m_output;
        ReportPreviewDialog preview(document);
        preview.findChild<QPushButton*>("btnCancelLayout")->click();
        const int kept = document.pagesReady();
        QVERIFY(document.isCancelled() && kept > 1);

        preview.findChild<QPushButton*>("btnPrint")->click();
        QCOMPARE(output->calls().size(), 1);
        QCOMPARE(output->calls().last().device, QStringLiteral("Printer"));
        QCOMPARE(output->calls().last().document.pageCount(), kept);

        const QString file = m_dir.filePath("preview-out.pdf");
        preview.findChild<QPushButton*>("btnSavePdf")->click();
        QCOMPARE(output->calls().size(), 2);
        QCOMPARE(output->calls().last().device, QStringLiteral("Save"));
        QVERIFY(!QFile::exists(file));
        output->answerPdfFile(file);
        preview.findChild<QPushButton*>("btnSavePdf")->click();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QVERIFY(run("pdfinfo", {file})
                    .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(kept))));
        QVERIFY(run("pdftotext", {file, "-"}).contains("Machine 1"));
    }

    // Enter as the preview opens, or after a page number, prints nothing: no button is the
    // default, and the page box has the focus.
    void previewEnterPrintsNothing()
    {
        const ManyMachines many(m_dir, "preview-enter");
        const auto measurer = std::make_shared<FixedWidthMeasurer>(1, 5);
        const ReportDocument document =
            ReportEngine::start(many.db(), manyMachinesReport(), measurer, fixedContext());
        ReportPreviewDialog preview(document);
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QApplication::setActiveWindow(&preview);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_output->calls().size(), 0);
        QCOMPARE(QApplication::focusWidget(), preview.findChild<QSpinBox*>("sePage"));
        QTest::keyClicks(QApplication::focusWidget(), "2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
        QCOMPARE(m_output->calls().size(), 0);
        QVERIFY(preview.isVisible());
        preview.findChild<QPushButton*>("btnCancelLayout")->click();
    }

    void previewSaysHowManyPages_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("status");
        QTest::newRow("one") << 1 << "1 page.";
        QTest::newRow("three") << 3 << "3 pages.";
    }

    void previewSaysHowManyPages()
    {
        QFETCH(int, pages);
        QFETCH(QString, status);
        ReportPreviewDialog preview(ReportDocument("Sheet", {}, QList<ReportPage>(pages)));
        QCOMPARE(preview.findChild<QLabel*>("labStatus")->text(), status);
        // Screen readers have a name for every control, the page and the arrows included.
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        const QStringList unnamed = unnamedControls(&preview);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        QCOMPARE(QAccessible::queryAccessibleInterface(preview.findChild<QWidget*>("btnNext"))
                     ->text(QAccessible::Name),
                 QStringLiteral("Next page"));
    }

    void fetchErrorsRaiseBeforeAnyOutput_data()
    {
        QTest::addColumn<QString>("dataset"); // the dataset whose statement is replaced
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing table") << "Parts"
                                       << "select * from Nowhere where ComputerID in ({keys})"
                                       << "Reading the report's data failed: ";
        QTest::newRow("detail without its keys")
            << "Parts"
            << "select * from Components"
            << "The report's dataset \"Parts\" has no place for its master's keys.";
        QTest::newRow("missing column") << "Machines"
                                        << "select Nope from Computers"
                                        << "Reading the report's data failed: ";
        QTest::newRow("link field not read")
            << "Software"
            << "select ID from InstalledSoftware where ComputerID in ({keys})"
            << "The report's dataset \"Software\" has no field \"ComputerID\".";
        QTest::newRow("layout field not read")
            << "Machines"
            << "select ID, Notes, VendorID, \"Purchase Date\" from Computers"
            << "has no field \"Name\"";
        QTest::newRow("closed database") << QString() << QString() << "the database is not open";
    }

    void fetchErrorsRaiseBeforeAnyOutput()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, sql);
        QFETCH(QString, message);
        ReportDefinition report = machineReport();
        for (DatasetDefinition& definition : report.datasets) {
            if (definition.name == dataset) {
                definition.sql = sql;
                definition.params.clear();
            }
        }
        QSqlDatabase closed = QSqlDatabase::addDatabase("QSQLITE", "closed");
        for (ReportDevice device : {ReportDevice::Printer, ReportDevice::Screen}) {
            try {
                ReportEngine::run(dataset.isEmpty() ? closed : m_db, report, device);
                QFAIL("no error raised");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            }
        }
        QVERIFY(m_output->calls().isEmpty());
        closed = QSqlDatabase();
        QSqlDatabase::removeDatabase("closed");
    }

    void runSendsToTheModesDevice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("device");
        QTest::newRow("printer") << ReportDevices::PrinterMode << "Printer";
        QTest::newRow("screen") << ReportDevices::ScreenMode << "Screen";
        QTest::newRow("other") << 2 << "Screen";
    }

    void runSendsToTheModesDevice()
    {
        QFETCH(int, mode);
        QFETCH(QString, device);
        ReportEngine::run(m_db, machineReport(), ReportDevices::fromMode(mode));
        QCOMPARE(m_output->calls().size(), 1);
        QCOMPARE(m_output->calls().first().device, device);
        const ReportDocument& sent = m_output->calls().first().document;
        QCOMPARE(sent.title, "Machine Details");
        QVERIFY(ReportTextDump::dump(sent).contains("\"Reception\""));
    }

    // The PDF reads back with its texts, on Letter paper, one page per laid-out page.
    void pdfReadsBackOnLetterPaper()
    {
        QVERIFY2(!QImage(ReportStyle::logoPath()).isNull(), "the logo resource is missing");
        ReportDefinition report = machineReport("-");
        // A long note, so the report runs to a second page.
        report.datasets[0].calculated = {
            {"Notes", [](const RecordView& row) {
                 return row.text("Name") == "Server" ? QString("Checked monthly. ").repeated(250)
                                                     : row.text("Notes");
             }}};
        const FontTextMeasurer measurer;
        const ReportDocument document = ReportEngine::build(m_db, report, measurer);
        QCOMPARE(document.pageCount(), 2);
        const QString file = m_dir.filePath("machines.pdf");
        ReportPdf::write(document, file);

        const QString info = run("pdfinfo", {file});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")),
                 qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+2\\n")), qPrintable(info));
        QVERIFY2(info.contains(QRegularExpression("Title:\\s+Machine Details")), qPrintable(info));
        const QString text = run("pdftotext", {"-layout", file, "-"});
        for (const char* expected :
             {"Machine Details", "Corvantis Lite", "O'Brien's laptop", "Harbour Systems",
              "Penwright Office Suite version 5.1 on Reception", "Page 1 of 2", "Page 2 of 2"})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        QCOMPARE(text.count("Machine Details"), 1); // the title band on page 1 only
    }

    void pdfThatCannotBeWrittenRaises()
    {
        const ReportDocument document =
            ReportEngine::build(m_db, machineReport(), FixedWidthMeasurer(), fixedContext());
        const QString file = m_dir.filePath("no-such-folder/machines.pdf");
        try {
            ReportPdf::write(document, file);
            QFAIL("no error raised");
        } catch (const AppError& error) {
            QCOMPARE(error.message(), "The report could not be sent to " + file + ".");
        }
    }

    // The printer path: the print range chosen in the dialog picks the pages, and a cancel
    // from the cancel window stops the job.
    void printerPrintsTheChosenRangeAndStopsOnCancel()
    {
        QList<ReportPage> pages;
        for (int page = 1; page <= 3; ++page) {
            PlacedItem item;
            item.rect = QRectF(20, 20, 100, 6);
            item.text = QStringLiteral("Sheet %1 of 3").arg(page);
            pages.append(ReportPage{{item}});
        }
        const ReportDocument document("Three pages", QSizeF(215.9, 279.4), pages);
        const QString file = m_dir.filePath("printer.pdf");
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            ReportPainter::setUp(printer, document);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(2, 3);
            QVERIFY(ReportPainter::paintOnPrinter(document, printer));
        }
        QVERIFY(run("pdfinfo", {file}).contains(QRegularExpression("Pages:\\s+2\\n")));
        const QString text = run("pdftotext", {file, "-"});
        QVERIFY(!text.contains("Sheet 1 of 3"));
        QVERIFY(text.contains("Sheet 2 of 3") && text.contains("Sheet 3 of 3"));

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath("cancelled.pdf"));
        ReportPainter::setUp(printer, document);
        QList<int> asked;
        const bool completed = ReportPainter::paintOnPrinter(document, printer, [&](int done, int) {
            asked.append(done);
            return done < 1;
        });
        QVERIFY(!completed);
        QCOMPARE(asked, QList<int>({0, 1}));
    }
};

CORVANTIS_TEST_MAIN(tst_ReportEngine)
#include "tst_ReportEngine.moc"
