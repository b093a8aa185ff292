// The four history reports on the service fixture, read back from their text dumps: which items
// and which of their jobs each lists, for chosen items and for all, with and without each bound
// on either date; the "Item" texts; the sentence under the title.
#include "DialogTestSupport.h"
#include "HistoryReport.h"
#include "ReportTestSupport.h"
#include "ServiceFixture.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "report/ReportTextDump.h"
#include "ui/DateBox.h"

namespace {
// The labels whose values tell the items and their jobs apart, per kind.
QStringList itemAndJobLabels(HistoryKind kind)
{
    // The first label picks out each item's name, "ID" each job's ID. Their order in the dump
    // gives "item, then its jobs".
    switch (kind) {
    case HistoryKind::Machine:
        return {"Name", "ID"};
    case HistoryKind::Part:
        return {"Description", "ID"};
    case HistoryKind::Product:
        return {"Product", "ID"};
    case HistoryKind::Vendor:
        return {"Organisation", "ID"};
    }
    // Reached only for an int cast to HistoryKind that matches no case.
    return {};
}

// Owns the entries of a list of chosen items.
struct Chosen
{
    // Holds non-owning pointers into entries, so it is valid only while this Chosen lives.
    TInventoryItems list;
    std::vector<std::unique_ptr<TInventoryItem>> entries;

    // An empty ids list gives an empty list, which the "every …" rows expect to list all items.
    explicit Chosen(const QList<int>& ids)
    {
        for (int id : ids) {
            entries.push_back(std::make_unique<TInventoryItem>());
            entries.back()->ID = id;
            list.Add(entries.back().get());
        }
    }
};
} // namespace

class tst_HistoryReports : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_database;
    // Replaced in init() before every test, so calls() holds only that test's outputs.
    RecordingReportOutput* m_output = nullptr;

    // The lines of the one document RunReport sent.
    QList<DumpLine> run(HistoryKind kind, const QList<int>& chosen, const QString& range,
                        const QDate& after, const QDate& before,
                        const QString& sentence = "Detailing all service records")
    {
        // An invalid date switches its bound off; the placeholder 2000-01-01 then fills the unused
        // date argument. The temporary Chosen lives until the end of the full call, so the
        // pointers in its list stay valid throughout RunReport.
        HistoryReport report(kind);
        report.RunReport(1, after.isValid(), before.isValid(), sentence, range,
                         after.isValid() ? after : QDate(2000, 1, 1),
                         before.isValid() ? before : QDate(2000, 1, 1), Chosen(chosen).list);
        // Aborts rather than reading the first call when the report sent none or several
        // documents.
        if (m_output->calls().size() != 1)
            qFatal("expected one output, got %d", int(m_output->calls().size()));
        return parseDump(ReportTextDump::dump(m_output->calls().first().document));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The fixture is filled once for the whole class; no test writes to it.
        m_database = std::make_unique<TestDatabase>();
        fillServiceFixture(m_database->db());
    }

    void init() { m_output = recordOutput(); }

    // Uninstalls the recording output installed by recordOutput().
    void cleanupTestCase() { ReportOutput::install(nullptr); }

    void itemsAndJobs_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("range");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QDate>("before");
        QTest::addColumn<QStringList>("printed"); // each item, then its jobs' IDs

        const int machine = int(HistoryKind::Machine);
        const QString service = "Service Date";
        const QString repair = "Repair Date";
        const QDate none;
        // Store has no jobs but still prints.
        QTest::newRow("every machine, every job")
            << machine << QList<int>() << QString() << none << none
            << QStringList({"Reception", "1", "2", "3", "Accounts", "4", "5", "Lab", "9", "Store"});
        // The chosen list {3, 1} still prints Reception before Lab.
        QTest::newRow("chosen machines, in key order")
            << machine << QList<int>({3, 1}) << QString() << none << none
            << QStringList({"Reception", "1", "2", "3", "Lab", "9"});
        // A job on the bound itself is left out; an undated one fails "after".
        QTest::newRow("service date after")
            << machine << QList<int>() << service << QDate(2024, 3, 5) << none
            << QStringList({"Reception", "3", "Accounts", "4", "Lab", "9", "Store"});
        // An undated job passes "before".
        QTest::newRow("service date before")
            << machine << QList<int>() << service << none << QDate(2024, 3, 10)
            << QStringList({"Reception", "1", "2", "Accounts", "5", "Lab", "Store"});
        // Both bounds are exclusive, so only job 2 (3/5) remains. Jobs 1 (3/1), 3 and 4 (3/10) sit
        // on a bound, and undated job 5 fails "after".
        QTest::newRow("service date between")
            << machine << QList<int>() << service << QDate(2024, 3, 1) << QDate(2024, 3, 10)
            << QStringList({"Reception", "2", "Accounts", "Lab", "Store"});
        // With both bounds exclusive on the same day, nothing can fall strictly between them.
        QTest::newRow("both bounds on one day list no job")
            << machine << QList<int>({1, 2}) << service << QDate(2024, 3, 10) << QDate(2024, 3, 10)
            << QStringList({"Reception", "Accounts"});
        // Open jobs 2 and 5 have no repair date. Jobs 1 (3/4), 3 (3/12), 4 (3/20) and 9 (3/15) are
        // all after 3/1.
        QTest::newRow("repair date after leaves out open jobs")
            << machine << QList<int>() << repair << QDate(2024, 3, 1) << none
            << QStringList({"Reception", "1", "3", "Accounts", "4", "Lab", "9", "Store"});
        // Jobs 1 (3/4) and 3 (3/12) are before 3/13, and open jobs 2 and 5 pass too. Jobs 4 (3/20)
        // and 9 (3/15) are dropped.
        QTest::newRow("repair date before lists open jobs")
            << machine << QList<int>() << repair << none << QDate(2024, 3, 13)
            << QStringList({"Reception", "1", "2", "3", "Accounts", "5", "Lab", "Store"});
        // The Spare fan (ComputerID -1) is left out even though job 6 is on it.
        QTest::newRow("every fitted part, no spare")
            << int(HistoryKind::Part) << QList<int>() << QString() << none << none
            << QStringList({"Hard disk", "2", "Network card", "4"});
        // The card's only job, 4, is on 3/10, which is not strictly before 3/10, so the item
        // prints with no jobs.
        QTest::newRow("a chosen part, before")
            << int(HistoryKind::Part) << QList<int>({2}) << service << none << QDate(2024, 3, 10)
            << QStringList({"Network card"});
        // Job 9 points at missing product 99, so no item lists it.
        QTest::newRow("every product")
            << int(HistoryKind::Product) << QList<int>() << QString() << none << none
            << QStringList({"Office Suite", "3", "7", "Accounts", "5"});
        // Job 3 on 3/10 sits on the bound; job 7 (4/1) remains.
        QTest::newRow("a chosen product, after")
            << int(HistoryKind::Product) << QList<int>({1}) << service << QDate(2024, 3, 10) << none
            << QStringList({"Office Suite", "7"});
        // Jobs are grouped by their own VendorID: vendor 1 has 1, 3, 5, 7 and 9; vendor 2 has 2,
        // 4, 6 and 8.
        QTest::newRow("every vendor")
            << int(HistoryKind::Vendor) << QList<int>() << QString() << none << none
            << QStringList({"Northwind Supply", "1", "3", "5", "7", "9", "Harbour Systems", "2",
                            "4", "6", "8"});
        // From vendor 2's jobs, 2 and 8 have no repair date and 6 (2/21) is on the lower bound.
        // That leaves only job 4 (3/20).
        QTest::newRow("a chosen vendor, repair date between")
            << int(HistoryKind::Vendor) << QList<int>({2}) << repair << QDate(2024, 2, 21)
            << QDate(2024, 3, 21) << QStringList({"Harbour Systems", "4"});
    }

    void itemsAndJobs()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, chosen);
        QFETCH(QString, range);
        QFETCH(QDate, after);
        QFETCH(QDate, before);
        QFETCH(QStringList, printed);
        const QList<DumpLine> lines = run(HistoryKind(kind), chosen, range, after, before);
        QCOMPARE(sequence(lines, itemAndJobLabels(HistoryKind(kind))), printed);
    }

    // What each job of a machine is about, and its check box; the machine's details and the
    // sentence under the title.
    void machineHistoryContent()
    {
        // Before 3/16, machine 1 keeps jobs 1, 2 and 3, and machine 3 keeps job 9 (3/15).
        const QList<DumpLine> lines =
            run(HistoryKind::Machine, {1, 3}, "Service Date", QDate(), QDate(2024, 3, 16),
                "Detailing all items serviced before 03/16/2024");
        const QStringList texts = textsOn(lines);
        QCOMPARE(texts.mid(0, 3), QStringList({"Machine History", "Corvantis Lite",
                                               "Detailing all items serviced before 03/16/2024"}));
        // Mirrors how the fixture derives "Next Service" from the current date.
        const auto shortDate = [](int days) {
            return QDate::currentDate().addDays(days).toString(DateBox::standardFormat());
        };
        // The machine's vendor, then each job's.
        QCOMPARE(sequence(lines, {"Name", "Next Service", "Vendor"}),
                 QStringList({"Reception", shortDate(0), "Harbour Systems", "Northwind Supply",
                              "Harbour Systems", "Northwind Supply", "Lab", shortDate(-10),
                              "Northwind Supply", "Northwind Supply"}));
        QVERIFY(texts.contains("Front desk"));
        // Each "Item" is built from the job's part or product plus its machine. Job 9's missing
        // product leaves leading blanks before "installed in Lab".
        QCOMPARE(
            sequence(lines, {"ID", "Item", "Done"}),
            QStringList({"1", "Reception", "[x]", "2", "Hard disk installed on Reception", "[ ]",
                         "3", "Penwright Office Suite version 5.1 installed in Reception", "[x]",
                         "9", "  installed in Lab", "[x]"}));
        // With two machines chosen, this run is expected to print "Servicing" exactly twice.
        QCOMPARE(texts.count("Servicing"), 2);
        // Job 2's details hold a newline, and its second line reads back as a text of its own.
        QVERIFY(texts.contains("Ordered a new one."));
    }

    // The vendor history prints the machine on a line of its own and leaves it out of "Item".
    void vendorHistoryItems()
    {
        const QList<DumpLine> lines = run(HistoryKind::Vendor, {2}, QString(), QDate(), QDate());
        // Jobs 6 and 8 have no machine and job 8 has no part or product, so sequence finds nothing
        // to the right of those labels and gives "".
        QCOMPARE(sequence(lines, {"ID", "Machine", "Item"}),
                 QStringList({"2", "Reception", "Hard disk", "4", "Accounts", "Network card", "6",
                              "", "Spare fan", "8", "", ""}));
    }

    void modeChoosesDevice()
    {
        HistoryReport report(HistoryKind::Part);
        // Mode 0 with both bounds off and no items chosen.
        report.RunReport(0, false, false, "Detailing all service records", QString(), QDate(),
                         QDate(), Chosen({}).list);
        QCOMPARE(m_output->calls().size(), 1);
        // Mode 0 sends the document to the "Printer" device; the other tests use mode 1 through
        // run().
        QCOMPARE(m_output->calls().first().device, "Printer");
        QCOMPARE(m_output->calls().first().document.title, "Part History");
    }

    // Only the two date columns ever reach a statement.
    void otherRangeColumnRefused()
    {
        HistoryReport report(HistoryKind::Machine);
        // The range names a string that is neither date column. The error text must say so, and no
        // document may be sent.
        const QString error = errorOf([&] {
            report.RunReport(1, true, false, "", "ID\" > 0 OR \"ID", QDate(2024, 1, 1), QDate(),
                             Chosen({}).list);
        });
        QVERIFY2(error.contains("cannot use the column"), qPrintable(error));
        QVERIFY(m_output->calls().isEmpty());
    }
};

CORVANTIS_TEST_MAIN(tst_HistoryReports)
#include "tst_HistoryReports.moc"
