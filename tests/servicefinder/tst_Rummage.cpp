/*
 * Drives the service-record browsing window through its buttons, actions and search box against a
 * fresh test database per test, then checks what is found, what the message service shows and what
 * the tables hold. init points the program folder at the build directory and creates the database.
 * window() builds the window lazily, so a test can change data or settings before the window first
 * reads them, and cleanup destroys the window before the database. fillFixture adds named rows and
 * six jobs, whose IDs 1 to 6 the expected lists use, and hits() runs Find and then Next to list
 * the jobs a search shows.
 */
#include "AccessibilityAudit.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "FennickelStartup.h"
#include "OptionsForm.h"
#include "Rummage.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "data/Dataset.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseUsers.h"
#include "ui/DateBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

namespace {

using Messages = ScriptedMessageService;

const QString NoMatch = QStringLiteral("No matching records were found");
const QString NoMore = QStringLiteral("No more matching records were found");
// Compared before and after each search to show that no search text altered the Service table.
const QString ServiceRows = QStringLiteral("SELECT * FROM \"Service\" ORDER BY \"ID\"");

QList<int> ids(std::initializer_list<int> list)
{
    return QList<int>(list);
}

} // namespace

class tst_Rummage : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    // Reset in cleanup before m_data, so the window never outlives the database it reads.
    std::unique_ptr<TfrmRummage> m_window;
    // Keys of the fixture's rows.
    QHash<QString, int> m_key;

    int add(const QString& table, const QVariantMap& values)
    {
        return insertRow(m_data->db(), table, values);
    }

    // Adds one Service row; an invalid repaired date is bound as a null QVariant rather than as an
    // invalid date. fillFixture ignores the returned key and relies on the jobs numbering 1 to 6
    // in call order.
    int job(int computer, int item, int software, int vendor, const QString& technician,
            const QVariant& details, QDate served, bool done, QDate repaired = {})
    {
        return add(QStringLiteral("Service"),
                   {{"ComputerID", computer},
                    {"ItemID", item},
                    {"SoftwareID", software},
                    {"VendorID", vendor},
                    {"Technician", technician},
                    {"Details", details},
                    {"Service Date", served},
                    {"Repair Date", repaired.isValid() ? QVariant(repaired) : QVariant()},
                    {"Done", done}});
    }

    // Names with a quote, a wildcard and a non-ASCII capital, and one job per kind of item.
    void fillFixture()
    {
        // Keeps each new row's key under a short name so the jobs and expected values can refer to
        // it.
        const auto named = [this](const char* key, const char* table, const char* column,
                                  const QString& name) {
            m_key[QString::fromLatin1(key)] =
                add(QString::fromLatin1(table), {{QString::fromLatin1(column), name}});
        };
        named("vObrien", "Vendors", "Organisation", QStringLiteral("O'Brien Repairs"));
        named("vUptime", "Vendors", "Organisation", QStringLiteral("100% Uptime"));
        named("vSpares", "Vendors", "Organisation", QStringLiteral("1000 Spares"));
        named("vEclair", "Vendors", "Organisation", QStringLiteral("Éclair Services"));
        named("cObrien", "Computers", "Name", QStringLiteral("O'Brien's laptop"));
        named("cLab", "Computers", "Name", QStringLiteral("Lab 100% PC"));
        named("cServer", "Computers", "Name", QStringLiteral("Server"));
        named("sObrien", "SoftwareProducts", "ProductName", QStringLiteral("O'Brien Office"));
        named("sTool", "SoftwareProducts", "ProductName", QStringLiteral("Tool"));
        m_key[QStringLiteral("pDisk")] =
            add(QStringLiteral("Components"), {{"Description", QStringLiteral("O'Brien disk")},
                                               {"ComputerID", m_key["cServer"]}});

        // Passed as the key of any link a job does not have.
        const int none = -1;
        const QDate march1(2024, 3, 1);
        // 1: a machine; 2: a part of the server; 3: a product; 4: a machine, repaired on the
        // day the others were served; 5: software on the server; 6: the accented vendor.
        job(m_key["cObrien"], none, none, m_key["vObrien"], QStringLiteral("Pat O'Brien"),
            QStringLiteral("Replaced O'Brien's fan"), march1, true, QDate(2024, 3, 5));
        // Job 2's details hold a literal %, which the "details: % is a character" case finds.
        job(m_key["cServer"], m_key["pDisk"], none, m_key["vUptime"], QStringLiteral("Lee"),
            QStringLiteral("Used 100% of the budget"), QDate(2024, 3, 2), false);
        // Job 3 has no details, so no Details search can match it.
        job(none, none, m_key["sObrien"], m_key["vSpares"], QStringLiteral("Sam"), QVariant(),
            march1, false);
        job(m_key["cLab"], none, none, m_key["vObrien"], QStringLiteral("Sam"),
            QStringLiteral("reboot"), QDate(2024, 4, 10), true, march1);
        job(m_key["cServer"], none, m_key["sTool"], m_key["vSpares"], QStringLiteral("Pat O'Brien"),
            QStringLiteral("patched"), QDate(2024, 5, 1), false);
        // Job 6 has neither technician nor details, which is why the technician search for % stops
        // at job 5.
        job(m_key["cServer"], none, none, m_key["vEclair"], QString(), QString(), QDate(2024, 6, 1),
            false);
    }

    // Built on first use, so tests that add rows first get a window that reads them.
    TfrmRummage& window()
    {
        if (!m_window)
            m_window = std::make_unique<TfrmRummage>();
        return *m_window;
    }

    // The ID of the current row of the window's Service dataset, the job on show.
    int shownId() { return window().tblService->value(QStringLiteral("ID")).toInt(); }

    QString text(const char* name)
    {
        return window().findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    }

    void press(const char* button)
    {
        window().findChild<QToolButton*>(QString::fromLatin1(button))->click();
    }

    void trigger(const char* action)
    {
        window().findChild<QAction*>(QString::fromLatin1(action))->trigger();
    }

    void find(const QString& field, const QString& text)
    {
        auto* combo = window().findChild<QComboBox*>(QStringLiteral("cboSearch"));
        combo->setCurrentIndex(combo->findText(field));
        auto* box = window().findChild<QLineEdit*>(QStringLiteral("ebSearch"));
        box->clear();
        // Key by key, as typed; keyClicks takes ASCII only.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Pressing SpeedButton2 starts the search, and hits() presses SpeedButton3 for each
        // following hit.
        press("SpeedButton2");
    }

    // The jobs a search shows, Find and then Next until a message ends them.
    QList<int> hits(const QString& field, const QString& text, QString* endMessage = nullptr)
    {
        // Collects IDs until a message appears, the search query closes, or 20 IDs are taken; the
        // cap keeps a Next that never ends from hanging the test. Example: Technician "Sam" shows
        // 3, Next shows 4, the next Next shows NoMore, giving {3, 4}.
        TestEnvironment::messages().clear();
        find(field, text);
        QList<int> shown;
        while (TestEnvironment::messages().shown().isEmpty() && window().qrySearch->isActive() &&
               shown.size() < 20) {
            shown << shownId();
            press("SpeedButton3");
        }
        // NoMatch when Find found nothing, NoMore once Next ran past the last hit.
        if (endMessage)
            *endMessage = TestEnvironment::messages().last();
        return shown;
    }

    // Uses DateBox's standard format, the form in which date searches are typed.
    QString dateText(QDate date) { return date.toString(DateBox::standardFormat()); }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::messages().clear();
        // Set before the database and window exist, since both are created after this.
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        // Window first, then database, then the keys of the rows just dropped.
        m_window.reset();
        m_data.reset();
        m_key.clear();
    }

    void searchesEachField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("expected");

        struct Case
        {
            const char* row;
            const char* field;
            QString text;
            QList<int> expected;
        };
        // Text that would widen a query built by pasting it between quotes; every field must find
        // nothing with it.
        const QString injection = QStringLiteral("x' or '1'='1");
        const QString march1 = dateText({2024, 3, 1});
        // Worked cases: Vendor "100%" matches "100% Uptime" and also "1000 Spares", since % covers
        // the last 0, so jobs 2, 3 and 5; Technician "%" matches every named technician; Details
        // treats % literally and keeps letter case, so "o'brien" finds nothing; Service Date 1
        // March finds jobs 1 and 3, and Repair Date 1 March finds job 4.
        const Case cases[] = {
            {"vendor whole name", "Vendor", "O'Brien Repairs", {1, 4}},
            {"vendor part, ASCII case ignored", "Vendor", "o'brien", {1, 4}},
            {"vendor: % is a wildcard", "Vendor", "100%", {2, 3, 5}},
            {"vendor: every letter in either case", "Vendor", "éCLAIR", {6}},
            {"vendor non-ASCII as typed", "Vendor", "Éclair", {6}},
            {"vendor injection", "Vendor", injection, {}},
            {"computer whole name", "Computer", "O'Brien's laptop", {1}},
            {"computer part: every job of the server", "Computer", "erve", {2, 5, 6}},
            {"computer injection", "Computer", injection, {}},
            {"component", "Component", "O'Brien disk", {2}},
            {"component part", "Component", "'b", {2}},
            {"component injection", "Component", injection, {}},
            {"software", "Software", "O'Brien Office", {3}},
            {"software part", "Software", "too", {5}},
            {"software injection", "Software", injection, {}},
            {"technician", "Technician", "Pat O'Brien", {1, 5}},
            {"technician part", "Technician", "'BRI", {1, 5}},
            {"technician: % matches any", "Technician", "%", {1, 2, 3, 4, 5}},
            {"technician injection", "Technician", injection, {}},
            {"details exact", "Details", "Replaced O'Brien's fan", {1}},
            {"details part", "Details", "O'Brien", {1}},
            {"details: letter case counts", "Details", "o'brien", {}},
            {"details: % is a character", "Details", "%", {2}},
            {"details injection", "Details", injection, {}},
            {"reference", "Service Reference", "3", {3}},
            {"reference, blanks around", "Service Reference", " 4 ", {4}},
            {"reference missing", "Service Reference", "99", {}},
            {"service date", "Service Date", march1, {1, 3}},
            {"service date as an ISO date", "Service Date", "2024-03-01", {1, 3}},
            {"repair date", "Repair Date", march1, {4}},
            {"date without jobs", "Service Date", dateText({2020, 1, 1}), {}},
        };
        for (const Case& c : cases)
            QTest::newRow(c.row) << QString::fromLatin1(c.field) << c.text << c.expected;
    }

    // Each field finds exactly its jobs, and no search text changes a table.
    void searchesEachField()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QList<int>, expected);
        fillFixture();
        // Snapshots of Service and Vendors, compared after the search so that a text that altered
        // either table fails the test.
        const QStringList before = m_data->rows(ServiceRows);
        const QStringList vendors =
            m_data->rows(QStringLiteral("SELECT * FROM \"Vendors\" ORDER BY \"ID\""));
        QString end;
        QCOMPARE(hits(field, text, &end), expected);
        QCOMPARE(end, expected.isEmpty() ? NoMatch : NoMore);
        QCOMPARE(m_data->rows(ServiceRows), before);
        QCOMPARE(m_data->rows(QStringLiteral("SELECT * FROM \"Vendors\" ORDER BY \"ID\"")),
                 vendors);
    }

    void textThatIsNoValueIsRefused_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Builds the expected refusal, for example "'62abc' is not a valid number."
        const auto row =
            [](const char* name, const char* field, const QString& text, const char* kind) {
                QTest::newRow(name)
                    << QString::fromLatin1(field) << text
                    << QStringLiteral("'%1' is not a valid %2.").arg(text, QLatin1String(kind));
            };
        row("reference with letters", "Service Reference", "62abc", "number");
        // Digits only, but too large for a key, so it is still refused as a number.
        row("reference beyond a key", "Service Reference", "99999999999", "number");
        row("reference with a quote", "Service Reference", "x' or '1'='1", "number");
        // Day-first here, and February has no 31st.
        row("no such day", "Service Date", "31/02/2024", "date");
        row("not a date", "Repair Date", "13/45/2024", "date");
        // In en_US the short format would read these as 1924 and 2020: no century is guessed.
        row("two-digit year", "Service Date", "20/03/24", "date");
        // Refused though month-first is the en_US order, so a two-digit year fails in either
        // order.
        row("two-digit year, month first", "Service Date", "3/1/24", "date");
    }

    // The reason is said, on Find and again on Next; the earlier search is over, so none of its
    // hits is shown as if it matched, and the view stays where it was.
    void textThatIsNoValueIsRefused()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const QLocale before;
        // The guard restores the earlier default locale on every exit, including a failed check,
        // so later tests do not inherit en_US.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        fillFixture();
        // A valid search first, so there is an earlier search and a shown job, 3, that the refused
        // text must not disturb.
        find(QStringLiteral("Technician"), QStringLiteral("Sam"));
        QCOMPARE(shownId(), 3);
        TestEnvironment::messages().clear();

        find(field, text);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        QVERIFY(!window().qrySearch->isActive());
        // The refused text stays in the box so it can be corrected.
        QCOMPARE(this->text("ebSearch"), text);
        // Next repeats the refusal instead of continuing the earlier search.
        press("SpeedButton3");
        QCOMPARE(TestEnvironment::messages().texts(), (QStringList{message, message}));
        QCOMPARE(shownId(), 3);

        // A search that can be read runs as before.
        TestEnvironment::messages().clear();
        QCOMPARE(hits(QStringLiteral("Technician"), QStringLiteral("Sam")), ids({3, 4}));
    }

    // Next continues from the last hit even after browsing, and repeats its end message.
    void steppingThroughHits()
    {
        fillFixture();
        press("SpeedButton3"); // before any search: nothing
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // With no search run yet, the window still shows the first job.
        QCOMPARE(shownId(), 1);

        find(QStringLiteral("Technician"), QStringLiteral("Sam"));
        QCOMPARE(shownId(), 3);
        QCOMPARE(text("labReference"), QStringLiteral("3"));
        // Browsing to job 6 does not move the search: Next still goes to 4, the hit after 3.
        trigger("dxBarDBNavLast");
        QCOMPARE(shownId(), 6);
        press("SpeedButton3");
        QCOMPARE(shownId(), 4);
        QCOMPARE(text("ebServiceVendor"), QStringLiteral("O'Brien Repairs"));
        QCOMPARE(text("ebComputer"), QStringLiteral("Lab 100% PC"));
        // Each Next past the end gives NoMore again and leaves job 4 shown.
        press("SpeedButton3");
        press("SpeedButton3");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList({NoMore, NoMore}));
        QCOMPARE(shownId(), 4);

        // Find without a text asks for one; the earlier search still answers Next.
        TestEnvironment::messages().clear();
        find(QStringLiteral("Technician"), QString());
        QCOMPARE(TestEnvironment::messages().last().left(33),
                 QStringLiteral("You must select a field and enter"));
        press("SpeedButton3");
        QCOMPARE(TestEnvironment::messages().last(), NoMore);

        TestEnvironment::messages().clear();
        // A search with no hits replaces the earlier one: Next now repeats NoMatch, and the view
        // stays on 4.
        find(QStringLiteral("Technician"), QStringLiteral("Nobody"));
        press("SpeedButton3");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList({NoMatch, NoMatch}));
        QCOMPARE(shownId(), 4);
    }

    // No field chosen: the question for both, before anything is searched.
    void findWithoutField()
    {
        fillFixture();
        window().findChild<QLineEdit*>(QStringLiteral("ebSearch"))->setText(QStringLiteral("Sam"));
        press("SpeedButton2");
        // One message only, and the search query never opened.
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        QVERIFY(!window().qrySearch->isActive());
    }

    // A job another program wrote after the window read its list is found and shown; one it
    // changed is shown as it is now, not as the window read it; a hit another program deleted
    // is reported, and the view does not pretend to show it.
    void jobsOfOtherPrograms()
    {
        fillFixture();
        // The window is built before the other program writes, so its list predates the changes.
        window();
        m_data->otherUser(
            QStringLiteral("UPDATE \"Service\" SET \"Technician\" = 'Changed' WHERE \"ID\" = 2"),
            {});
        find(QStringLiteral("Technician"), QStringLiteral("Changed"));
        QCOMPARE(shownId(), 2);
        QCOMPARE(text("ebTechnician"), QStringLiteral("Changed"));

        m_data->otherUser(QStringLiteral("INSERT INTO \"Service\" (\"VendorID\", \"Done\", "
                                         "\"Technician\", \"ComputerID\") "
                                         "VALUES (?, 0, 'Newcomer', ?)"),
                          {m_key["vSpares"], m_key["cLab"]});
        find(QStringLiteral("Technician"), QStringLiteral("Newcomer"));
        // The inserted row gets key 7, after the six fixture jobs.
        QCOMPARE(shownId(), 7);
        QCOMPARE(text("ebServiceVendor"), QStringLiteral("1000 Spares"));
        QCOMPARE(text("ebTechnician"), QStringLiteral("Newcomer"));

        find(QStringLiteral("Technician"), QStringLiteral("Pat O'Brien"));
        QCOMPARE(shownId(), 1);
        // Job 5 is the hit after 1 for Pat O'Brien; deleting it makes Next meet a hit that is
        // gone.
        m_data->otherUser(QStringLiteral("DELETE FROM \"Service\" WHERE \"ID\" = 5"), {});
        TestEnvironment::messages().clear();
        press("SpeedButton3");
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        // The one message names the missing job by its ID.
        QVERIFY(TestEnvironment::messages().last().contains(QLatin1String("5")));
        QVERIFY(shownId() != 5);
        // The reference label matches the row actually shown.
        QCOMPARE(text("labReference"), QString::number(shownId()));
    }

    // A screen reader has a name for every control.
    void everyControlHasAName()
    {
        fillFixture();
        window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&window()));
        const QStringList unnamed = unnamedControls(&window());
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The Repair Date box and label follow "Completed" while browsing.
    void repairDateFollowsCompleted()
    {
        fillFixture();
        window().show();
        auto* label = window().findChild<QLabel*>(QStringLiteral("labRepairDate"));
        auto* box = window().findChild<DateBox*>(QStringLiteral("ebRepairDate"));
        auto* done = window().findChild<QCheckBox*>(QStringLiteral("chkDone"));
        // The first job is job 1: done, repaired on 5 March.
        QVERIFY(done->isChecked());
        QVERIFY(label->isVisible() && box->isVisible());
        QCOMPARE(box->date(), std::optional<QDate>(QDate(2024, 3, 5)));
        QTest::keyClick(box, Qt::Key_F4); // the boxes only show their date: no calendar
        QVERIFY(!box->calendar()->isVisible());
        // Job 2 is not done, so its Repair Date label and box are hidden.
        trigger("dxBarDBNavNext");
        QVERIFY(!done->isChecked());
        QVERIFY(!label->isVisible() && !box->isVisible());
        done->click(); // the check box shows the row, it does not change it
        QVERIFY(!done->isChecked());
        QVERIFY(!label->isVisible());
        // Still Browse, so the click on the check box started no edit.
        QCOMPARE(window().tblService->state(), Dataset::State::Browse);
        // From job 6, two steps back land on job 4, which is done and was repaired on 1 March.
        trigger("dxBarDBNavLast");
        trigger("dxBarDBNavPrior");
        trigger("dxBarDBNavPrior");
        QCOMPARE(shownId(), 4);
        QVERIFY(label->isVisible() && box->isVisible());
    }

    // Edit opens the job shown (also by a double click on a data control) and re-reads, so
    // what the dialog saved shows.
    void editOpensTheJobShown()
    {
        fillFixture();
        find(QStringLiteral("Service Reference"), QStringLiteral("4"));
        QString shownTechnician, shownComputer;
        // Runs on the next modal dialog: records what it shows, types a new technician and presses
        // OK.
        onNextModal([&](QDialog* d) {
            shownTechnician = textOf(d, QStringLiteral("leTechnician"));
            shownComputer = textOf(d, QStringLiteral("ebComputer"));
            enter(d, QStringLiteral("leTechnician"), QStringLiteral("Kim"));
            click(d, "btnOK");
        });
        trigger("dxBarButtonEdit");
        QCOMPARE(shownTechnician, QStringLiteral("Sam"));
        QCOMPARE(shownComputer, QStringLiteral("Lab 100% PC"));
        // The dialog saved Kim to the database, and the window re-read it without moving off job
        // 4.
        QCOMPARE(m_data->value(
                     QStringLiteral("SELECT \"Technician\" FROM \"Service\" WHERE \"ID\" = 4")),
                 QVariant(QStringLiteral("Kim")));
        QCOMPARE(shownId(), 4);
        QCOMPARE(text("ebTechnician"), QStringLiteral("Kim"));

        int opened = 0;
        onNextModal([&](QDialog*) { ++opened; });
        // A double click on a data control such as the vendor box opens the job too.
        QTest::mouseDClick(window().findChild<QLineEdit*>(QStringLiteral("ebServiceVendor")),
                           Qt::LeftButton);
        QCOMPARE(opened, 1);
        // A double click on the check box must open nothing; the wait gives the watch time to
        // fire, and deleting the returned timer stops it from catching a later dialog.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { ++opened; });
        QTest::mouseDClick(window().findChild<QCheckBox*>(QStringLiteral("chkDone")),
                           Qt::LeftButton);
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(opened, 1);
        QVERIFY(TestEnvironment::messages().texts().isEmpty());
    }

    // A job another user deleted does not open, and the list then shows a neighbour.
    void editOfAJobDeletedMeanwhile()
    {
        fillFixture();
        find(QStringLiteral("Service Reference"), QStringLiteral("4"));
        // Job 4 is still shown when another user deletes it.
        m_data->otherUser(QStringLiteral("DELETE FROM \"Service\" WHERE \"ID\" = 4"), {});
        bool opened = false;
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        trigger("dxBarButtonEdit");
        delete watch.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        // Job 5, the row after the deleted job, is shown next.
        QCOMPARE(shownId(), 5);
    }

    // Delete removes the job shown, only after OK, and the list then shows a neighbour.
    void deleteRemovesTheJobShown()
    {
        fillFixture();
        find(QStringLiteral("Service Reference"), QStringLiteral("2"));
        TestEnvironment::messages().clear();
        // The first question is answered with Cancel, so nothing is deleted and job 2 stays shown.
        TestEnvironment::messages().answer({MessageService::Cancelled});
        trigger("dxBarButtonDelete");
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 6);
        QCOMPARE(shownId(), 2);

        TestEnvironment::messages().answer({MessageService::Ok});
        trigger("dxBarButtonDelete");
        // The same question was asked both times.
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList(2, QStringLiteral("This operation cannot be undone. Are you sure you "
                                               "want to delete this service log?")));
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"ID\" FROM \"Service\" ORDER BY \"ID\"")),
                 QStringList({"ID=1", "ID=3", "ID=4", "ID=5", "ID=6"}));
        // Job 3, the row after the deleted job, is shown next.
        QCOMPARE(shownId(), 3);
        QCOMPARE(text("labReference"), QStringLiteral("3"));
    }

    // The key is taken before the question: a move while it is asked changes nothing.
    void deleteTakesTheKeyBeforeAsking()
    {
        fillFixture();
        // While the question is shown, the hook moves the view to the last job; the deletion still
        // removes job 1, the job shown when Delete was chosen, not job 6.
        TestEnvironment::messages().setOnShow(
            [this](const Messages::Shown&) { window().tblService->last(); });
        trigger("dxBarButtonDelete");
        TestEnvironment::messages().setOnShow(nullptr);
        QCOMPARE(m_data->value(QStringLiteral("SELECT min(\"ID\") FROM \"Service\"")).toInt(), 2);
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 5);
    }

    // A pending edit of the job is posted first; when that fails, neither command goes on.
    void pendingEditIsPostedFirst()
    {
        fillFixture();
        Dataset* service = window().tblService;
        // An edit started on the dataset and left unposted.
        service->edit();
        service->setValue(QStringLiteral("Technician"), QStringLiteral("Ann"));
        QString storedWhenOpened;
        onNextModal([&](QDialog*) {
            storedWhenOpened = m_data
                                   ->value(QStringLiteral(
                                       "SELECT \"Technician\" FROM \"Service\" WHERE \"ID\" = 1"))
                                   .toString();
        });
        trigger("dxBarButtonEdit");
        // The dialog already saw Ann in the database, so the pending edit was posted before it
        // opened.
        QCOMPARE(storedWhenOpened, QStringLiteral("Ann"));

        service->edit();
        service->setValue(QStringLiteral("Technician"), QStringLiteral("Bea"));
        // Another user changes job 1 after Bea was set, so posting Bea fails.
        m_data->otherUser(
            QStringLiteral("UPDATE \"Service\" SET \"Technician\" = 'Other' WHERE \"ID\" = 1"), {});
        TestEnvironment::messages().clear();
        bool opened = false;
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        // Delete and Edit each show an error, no dialog opens, and all six jobs remain.
        trigger("dxBarButtonDelete");
        trigger("dxBarButtonEdit");
        QTest::qWait(50);
        delete watch.data();
        QVERIFY(!opened);
        const auto shown = TestEnvironment::messages().shown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first().kind, Messages::Kind::Error);
        QCOMPARE(shown.last().kind, Messages::Kind::Error);
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 6);
        // Leaves the dataset out of edit mode before cleanup destroys the window.
        service->cancel();
    }

    // With no jobs, Delete asks for one and Edit does nothing.
    void emptyLog()
    {
        // No fixture, so the Service table is empty.
        window();
        bool opened = false;
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        trigger("dxBarButtonDelete");
        trigger("dxBarButtonEdit");
        QTest::qWait(50);
        delete watch.data();
        QVERIFY(!opened);
        // Delete asks for a job; Edit shows nothing at all.
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList(QStringLiteral("You must select a service log to delete first.")));
    }

    // The window registers as a user of the database for as long as it is open.
    void startUpRegistersAsUser()
    {
        fillFixture();
        // The folder of the database file: everything before its last '/'.
        const QString directory = m_data->db().filePath().section(QLatin1Char('/'), 0, -2);
        {
            // Scoped so that destroying the startup ends the registration checked below.
            FennickelStartup startup;
            QVERIFY(startup.run());
            QVERIFY(startup.mainWindow()->isVisible());
            QCOMPARE(startup.mainWindow()->windowTitle(),
                     QStringLiteral("Rummage Service Records"));
            // The options form exists but stays hidden at startup.
            QVERIFY(startup.options() && startup.options()->isHidden());
            QCOMPARE(DatabaseUsers::count(directory), 1);
            QCOMPARE(
                startup.mainWindow()->findChild<QLineEdit*>(QStringLiteral("ebComputer"))->text(),
                QStringLiteral("O'Brien's laptop"));
        }
        QCOMPARE(DatabaseUsers::count(directory), 0);
    }

    // A directory without a database: the error names the file, nothing is created or
    // registered, and the program does not start.
    void startUpWithoutDatabase()
    {
        QTemporaryDir empty;
        {
            SettingsStore settings;
            // Points the program at a directory that holds no database.
            settings.writeString(QStringLiteral("Network Directory"), empty.path() + '/');
        }
        FennickelStartup startup;
        QVERIFY(!startup.run());
        QVERIFY(!startup.mainWindow());
        const auto shown = TestEnvironment::messages().shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, Messages::Kind::Error);
        // The error names the file the program looked for in that directory.
        QVERIFY2(shown.first().text.contains(empty.path() + QStringLiteral("/Corvantis.sqlite")),
                 qPrintable(shown.first().text));
        // The directory is still empty, so startup created no files.
        QCOMPARE(
            QDir(empty.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

CORVANTIS_TEST_MAIN(tst_Rummage)
#include "tst_Rummage.moc"
