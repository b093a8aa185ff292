// The service activity reports and the current servicing report on the service fixture, read
// back from their text dumps: which jobs each lists by each range and order, the "Item" texts,
// the summary's lines, and the three lists of the current servicing report.
#include "DialogTestSupport.h"
#include "ReportTestSupport.h"
#include "ServiceActivityReport.h"
#include "ServiceFixture.h"
#include "TestMain.h"
#include "VX_Rep_CurrentServicingReport.h"
#include "report/ReportTextDump.h"
#include "ui/DateBox.h"

namespace {
// Formats a date exactly as the date boxes show it, so the expected report texts follow
// DateBox::standardFormat() instead of a fixed pattern.
QString shortDate(int year, int month, int day)
{
    return QDate(year, month, day).toString(DateBox::standardFormat());
}

} // namespace

// Every test runs a report against one fixture database made once for the class, then reads the
// last document the recording output received; init swaps in a fresh recorder before each test, so
// a test sees only its own report runs.
class tst_ServiceReports : public QObject
{
    Q_OBJECT

private:
    // Built and filled in initTestCase and kept to the end; missingTableStopsTheReport makes a
    // second database and then points the "Network Directory" setting back at this one's
    // directory.
    std::unique_ptr<TestDatabase> m_database;
    // Replaced in each init by recordOutput(); the class never deletes it, and cleanupTestCase
    // uninstalls the output instead.
    RecordingReportOutput* m_output = nullptr;

    // Turns the document of the most recent recorded call into parsed dump lines; at least one
    // call must have been recorded since init, as last() on an empty list is not allowed.
    QList<DumpLine> lastDocument() const
    {
        return parseDump(ReportTextDump::dump(m_output->calls().last().document));
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_database = std::make_unique<TestDatabase>();
        // Filled once, so every test and every data row reads the same jobs, vendors and machines.
        fillServiceFixture(m_database->db());
    }

    // A fresh recorder per test keeps calls() empty until the test runs a report, which
    // missingTableStopsTheReport checks.
    void init() { m_output = recordOutput(); }

    // Uninstalls the recorder so nothing prints to it after the tests end.
    void cleanupTestCase() { ReportOutput::install(nullptr); }

    void activityJobs_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("jobs");
        // A default QDate is invalid; activityJobs turns it into std::nullopt, so that bound is
        // left off.
        const QDate none;
        const QString service = "Service Date";
        const QString repair = "Repair Date";
        // An empty range string filters on no date field, so all nine jobs appear.
        QTest::newRow("every job by ID")
            << QString() << none << none << "ID"
            << QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
        // An empty order gives the same list as ordering by ID.
        QTest::newRow("every job, no order given")
            << QString() << none << none << QString()
            << QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"});
        // Undated jobs come first; ties in key order.
        QTest::newRow("every job by repair date")
            << QString() << none << none << repair
            << QStringList({"2", "5", "7", "8", "6", "1", "3", "9", "4"});
        // The job on the bound is left out, and so is the undated one.
        QTest::newRow("service date after, by service date")
            << service << QDate(2024, 3, 5) << none << service
            << QStringList({"3", "4", "9", "7", "8"});
        // Only jobs 1, 2 and 6 have a service date before the bound; a job without a service date
        // does not count as earlier.
        QTest::newRow("service date before leaves out undated jobs")
            << service << none << QDate(2024, 3, 10) << "ID" << QStringList({"1", "2", "6"});
        QTest::newRow("repair date between, by repair date")
            << repair << QDate(2024, 3, 4) << QDate(2024, 3, 20) << repair
            << QStringList({"3", "9"});
        // Open jobs have no repair date, so any repair-date bound drops them, leaving jobs 1, 3, 4
        // and 9.
        QTest::newRow("repair date after leaves out open jobs")
            << repair << QDate(2024, 3, 1) << none << "ID" << QStringList({"1", "3", "4", "9"});
        // The "service date after" row shows that the lower bound is strict. With the same day as
        // both bounds, no day lies between them, so the list is empty.
        QTest::newRow("both bounds on one day")
            << service << QDate(2024, 3, 10) << QDate(2024, 3, 10) << "ID" << QStringList();
    }

    // The same jobs in both reports: blocks in the detailed one, lines in the summary.
    void activityJobs()
    {
        QFETCH(QString, range);
        QFETCH(QDate, after);
        QFETCH(QDate, before);
        QFETCH(QString, order);
        QFETCH(QStringList, jobs);
        // Maps an invalid date to std::nullopt, so RunReport gets no bound rather than an invalid
        // date.
        const auto optional = [](const QDate& date) {
            return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
        };
        // Both reports get the same arguments, so the comparison with jobs holds only if the
        // detailed blocks and the summary lines come from the same selection and order.
        ServiceActivityReport(ActivityKind::Detailed)
            .RunReport(1, "sentence", range, optional(after), optional(before), order);
        QCOMPARE(sequence(lastDocument(), {"ID"}), jobs);
        ServiceActivityReport(ActivityKind::Summary)
            .RunReport(1, "sentence", range, optional(after), optional(before), order);
        QStringList summary;
        // Each summary line starts with the job's ID before its first '|'; section('|', 0, 0)
        // keeps that part, so "1|Reception|..." yields "1".
        for (const QString& line : checkLines(lastDocument()))
            summary.append(line.section('|', 0, 0));
        QCOMPARE(summary, jobs);
    }

    // A table a service report reads that is missing stops it with the table's name and the
    // advice to repair, as every report does, instead of jobs printed without their vendors.
    void missingTableStopsTheReport()
    {
        {
            // A separate database keeps the shared fixture whole for the other tests; it is
            // destroyed when the block closes.
            TestDatabase damaged;
            fillServiceFixture(damaged.db());
            damaged.db().execute("DROP TABLE \"Vendors\"", {}, "Damaging");
            // errorOf runs the report and returns the error text it raised; the check wants the
            // table's name at the start and the repair hint anywhere in it.
            const QString error = errorOf([] {
                ServiceActivityReport(ActivityKind::Detailed)
                    .RunReport(1, "sentence", QString(), {}, {}, "ID");
            });
            QVERIFY2(error.startsWith("The table \"Vendors\" is missing from the database") &&
                         error.contains("(Tools > Repair Databases)"),
                     qPrintable(error));
            // No output call was recorded, so the report stopped before printing anything.
            QVERIFY(m_output->calls().isEmpty());
        }
        // Written after the damaged database has gone out of scope, so the later tests' reports
        // read the shared fixture's directory again; the trailing '/' is part of the stored value.
        SettingsStore settings;
        settings.writeString("Network Directory", m_database->directory() + '/');
        settings.sync();
    }

    void detailedContent()
    {
        // The second argument is printed as the report's subtitle, the third text line after the
        // report title and the program name.
        ServiceActivityReport(ActivityKind::Detailed)
            .RunReport(1, "Detailing all items serviced after 03/05/2024", QString(), {}, {}, "ID");
        const QList<DumpLine> lines = lastDocument();
        QCOMPARE(textsOn(lines).mid(0, 3),
                 QStringList({"Service Activity", "Corvantis Lite",
                              "Detailing all items serviced after 03/05/2024"}));
        // ID and Item texts alternate per job; job 8's item is empty and job 9's starts with two
        // spaces, and both are compared exactly as printed.
        QCOMPARE(sequence(lines, {"ID", "Item"}),
                 QStringList({"1", "Reception", "2", "Hard disk installed on Reception", "3",
                              "Penwright Office Suite version 5.1 installed in Reception", "4",
                              "Network card installed on Accounts", "5",
                              "Ledgerly Accounts installed in Accounts", "6", "Spare fan", "7",
                              "Penwright Office Suite version 5.1", "8", "", "9",
                              "  installed in Lab"}));
        // The first ten texts cover jobs 1 and 2 across five columns; open job 2 shows an unticked
        // "[ ]" and an empty repair date.
        QCOMPARE(sequence(lines, {"ID", "Vendor", "Technician", "Done", "Repair Date"}).mid(0, 10),
                 QStringList({"1", "Northwind Supply", "Ada", "[x]", shortDate(2024, 3, 4), "2",
                              "Harbour Systems", "Ben", "[ ]", ""}));
        QVERIFY(textsOn(lines).contains("Ordered a new one."));
    }

    void summaryContent()
    {
        // With 0 as the first argument the recorded call's device is "Printer"; the other tests
        // pass 1.
        ServiceActivityReport(ActivityKind::Summary)
            .RunReport(0, "Detailing all service records", QString(), {}, {}, "ID");
        QCOMPARE(m_output->calls().last().device, "Printer");
        const QList<DumpLine> lines = lastDocument();
        // After the title, the program name and the subtitle come the five column headings.
        QCOMPARE(textsOn(lines).mid(0, 8),
                 QStringList({"Service Summary", "Corvantis Lite", "Detailing all service records",
                              "ID", "Item", "Serviced", "Repaired", "Completed"}));
        const QStringList rows = checkLines(lines);
        // A summary line joins its fields with '|'; job 1 has both dates, so its line has five
        // fields.
        QCOMPARE(rows.value(0),
                 "1|Reception|" + shortDate(2024, 3, 1) + '|' + shortDate(2024, 3, 4) + "|[x]");
        // Job 5 is open and undated, so its line has three fields: its empty date columns add no
        // empty fields.
        QCOMPARE(rows.value(4), "5|Ledgerly Accounts installed in Accounts|[ ]");
    }

    void servicingOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("jobs");
        // Only the open jobs 2, 5, 7 and 8 appear in the current servicing report.
        QTest::newRow("service ID") << "ID" << QStringList({"2", "5", "7", "8"});
        // By the vendor's key (Northwind 1, Harbour 2), not by its name.
        QTest::newRow("vendor") << "VendorID" << QStringList({"5", "7", "2", "8"});
        // Job 5's service date comes before job 2's.
        QTest::newRow("service date") << "Service Date" << QStringList({"5", "2", "7", "8"});
    }

    void servicingOrder()
    {
        QFETCH(QString, order);
        QFETCH(QStringList, jobs);
        TfrmCurrentServicingReport().RunReport(1, order);
        QCOMPARE(sequence(lastDocument(), {"ID"}), jobs);
    }

    // The open jobs with their vendors' contacts, then the machines due (today included, none
    // without a date), then those that need checking.
    void servicingLists()
    {
        TfrmCurrentServicingReport().RunReport(1, "ID");
        const QList<DumpLine> lines = lastDocument();
        QStringList texts = textsOn(lines);
        QCOMPARE(texts.mid(0, 3),
                 QStringList({"Current Servicing", "Corvantis Lite", "Outstanding Servicing"}));
        // Position of the second heading; a value greater than 0 means the outstanding list came
        // first.
        const qsizetype due = texts.indexOf("Due For Servicing");
        QVERIFY(due > 0);
        // Two machines are due, then the third heading, then the two machines that need checking.
        QCOMPARE(texts.mid(due, 6), QStringList({"Due For Servicing", "Reception", "Lab",
                                                 "Need Checking", "Lab", "Store"}));
        // Seven texts per open job, in ID order; jobs 2 and 8 share a vendor with no contact
        // details, so their four contact texts are empty.
        QCOMPARE(sequence(lines, {"ID", "Item", "Vendor", "Contact", "Phone", "Fax", "Email"}),
                 QStringList({"2",
                              "Hard disk installed on Reception",
                              "Harbour Systems",
                              "",
                              "",
                              "",
                              "",
                              "5",
                              "Ledgerly Accounts installed in Accounts",
                              "Northwind Supply",
                              "Ada Pell",
                              "555-0101",
                              "555-0102",
                              "sales@northwind.example",
                              "7",
                              "Penwright Office Suite version 5.1",
                              "Northwind Supply",
                              "Ada Pell",
                              "555-0101",
                              "555-0102",
                              "sales@northwind.example",
                              "8",
                              "",
                              "Harbour Systems",
                              "",
                              "",
                              "",
                              ""}));
    }

    void servicingDueByGivenDay()
    {
        // setOptions and print are used instead of RunReport, so a due-by day other than today can
        // be given.
        TfrmCurrentServicingReport report;
        report.setOptions("ID", QDate::currentDate().addDays(1));
        report.print();
        const QStringList texts = textsOn(lastDocument());
        const qsizetype due = texts.indexOf("Due For Servicing");
        // With the day moved one ahead, a third machine falls due, listed between Reception and
        // Lab.
        QCOMPARE(texts.mid(due, 5), QStringList({"Due For Servicing", "Reception", "Accounts",
                                                 "Lab", "Need Checking"}));
    }
};

CORVANTIS_TEST_MAIN(tst_ServiceReports)
#include "tst_ServiceReports.moc"
