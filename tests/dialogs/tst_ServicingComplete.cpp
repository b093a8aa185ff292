/*
 * Tests the servicing-complete dialog against a new test database for each test. Each test inserts
 * a Service row with job, opens the dialog on it with open, drives its controls with enter, click
 * and key presses, and then reads the row back with Stored or counts the rows. init clears
 * settings and recorded messages and builds the database, and cleanup drops it, so no row or
 * message carries from one test to the next. otherUser writes between opening the dialog and
 * pressing a button, which shows which columns the dialog rewrites and what it does when its row
 * has vanished.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "TestMain.h"
#include "VX_dlg_ServicingComplete.h"
#include "ui/DateBox.h"

namespace {
// Reads back the four columns the dialog may write; the data rows below expect them as
// Column=value pairs joined by "|", in this column order.
const QString Stored = QStringLiteral("SELECT \"Repair Date\", \"Details\", \"Done\", "
                                      "\"Technician\" FROM \"Service\" WHERE \"ID\" = ?");

// Formats a date with the completion box's own display format, so expectations follow that box
// rather than a fixed pattern; it assumes the dialog has a DateBox named ebCompletionDate.
QString shown(QWidget* dialog, const QDate& date)
{
    return date.toString(
        dialog->findChild<DateBox*>(QStringLiteral("ebCompletionDate"))->displayFormat());
}
} // namespace

class tst_ServicingComplete : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test starts with an empty Service table.
    std::unique_ptr<TestDatabase> m_data;

    int job(const QVariantMap& values)
    {
        // The defaults the tests rely on: Details "Fan" is what the memo must show, and Done 0
        // lets the keys test tell a completed job from an open one.
        QVariantMap row{{"ComputerID", -1},    {"ItemID", -1}, {"SoftwareID", -1}, {"VendorID", 1},
                        {"Technician", "Tom"}, {"Done", 0},    {"Details", "Fan"}};
        // insert replaces keys already present, so values overrides a default; for example
        // {"Repair Date", "2024-02-03"} adds a column, while an empty map keeps the defaults
        // alone.
        row.insert(values);
        return insertRow(m_data->db(), QStringLiteral("Service"), row);
    }

    std::unique_ptr<TfrmServiceComplete> open(int id)
    {
        auto dialog = std::make_unique<TfrmServiceComplete>();
        // A row that cannot be located gives nullptr, and no dialog is shown.
        if (!dialog->locateRecord(id))
            return nullptr;
        // Only warns, so a test still runs and fails on its own checks rather than stopping here.
        if (!showActive(dialog.get()))
            qWarning("The dialog did not become active");
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup() { m_data.reset(); }

    // OK marks the job done with the date shown (today for a job without one) and the
    // details as edited; another program's change to other columns stays.
    void okCompletesTheJob_data()
    {
        QTest::addColumn<QString>("repairDate"); // stored before; "" none
        QTest::addColumn<QString>("typedDate");  // "" leaves the box as shown
        QTest::addColumn<QString>("details");    // typed; null leaves the memo
        QTest::addColumn<QString>("stored");
        // Today's date in ISO form matches the text of a stored date, such as "Repair
        // Date=2024-02-03".
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // With no stored date the box shows today. Technician=Ann in every row shows that OK left
        // the other user's change in place.
        QTest::newRow("open job") << ""
                                  << "" << QString()
                                  << "Repair Date=" + today + "|Details=Fan|Done=1|Technician=Ann";
        QTest::newRow("repair date kept")
            << "2024-02-03"
            << "" << QString() << "Repair Date=2024-02-03|Details=Fan|Done=1|Technician=Ann";
        QTest::newRow("date and details changed")
            << "" << QDate(2024, 7, 8).toString(DateBox::standardFormat()) << "Fan replaced\nTested"
            << "Repair Date=2024-07-08|Details=Fan replaced\nTested|Done=1|Technician=Ann";
    }

    void okCompletesTheJob()
    {
        QFETCH(QString, repairDate);
        QFETCH(QString, typedDate);
        QFETCH(QString, details);
        QFETCH(QString, stored);
        const int id =
            job(repairDate.isEmpty() ? QVariantMap{} : QVariantMap{{"Repair Date", repairDate}});
        auto dialog = open(id);
        const QDate expected = repairDate.isEmpty() ? QDate::currentDate()
                                                    : QDate::fromString(repairDate, Qt::ISODate);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebCompletionDate")),
                 shown(dialog.get(), expected));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memDetails")), QStringLiteral("Fan"));
        // Runs after the dialog has read the row and before OK, so OK must not write back the
        // Technician it loaded.
        m_data->otherUser(QStringLiteral("UPDATE \"Service\" SET \"Technician\" = 'Ann'"), {});
        // An empty typedDate or a null details leaves that control as the dialog filled it.
        if (!typedDate.isEmpty())
            enter(dialog.get(), QStringLiteral("ebCompletionDate"), typedDate);
        if (!details.isNull())
            enter(dialog.get(), QStringLiteral("memDetails"), details);
        click(dialog.get(), "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data->rows(Stored, {id}), QStringList{stored});
    }

    // No date or no valid date: refused with a message, the dialog keeps what was typed and
    // nothing is written. Cancel writes nothing either.
    void refusalsAndCancelWriteNothing_data()
    {
        QTest::addColumn<QString>("typedDate");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message"); // the start of it; "" for none
        QTest::newRow("blank date") << ""
                                    << "btnOK"
                                    << "Please enter a completion date";
        QTest::newRow("invalid date") << "13/45/2024"
                                      << "btnOK"
                                      << "Completion Date: '13/45/2024'";
        QTest::newRow("cancel") << QDate(2024, 7, 8).toString(DateBox::standardFormat())
                                << "btnCancel"
                                << "";
    }

    void refusalsAndCancelWriteNothing()
    {
        QFETCH(QString, typedDate);
        QFETCH(QString, button);
        QFETCH(QString, message);
        const int id = job({});
        // Taken before the dialog opens, so any write by the buttons shows as a difference.
        const QStringList before = m_data->rows(Stored, {id});
        auto dialog = open(id);
        enter(dialog.get(), QStringLiteral("ebCompletionDate"), typedDate);
        enter(dialog.get(), QStringLiteral("memDetails"), QStringLiteral("Typed"));
        click(dialog.get(), qPrintable(button));
        QCOMPARE(m_data->rows(Stored, {id}), before);
        // A refusal keeps the dialog open; Cancel closes it.
        QCOMPARE(dialog->isVisible(), !message.isEmpty());
        if (message.isEmpty()) {
            QCOMPARE(TestEnvironment::messages().texts(), QStringList());
            return;
        }
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        // Only the start is compared; the failure prints the whole message.
        QVERIFY2(TestEnvironment::messages().last().startsWith(message),
                 qPrintable(TestEnvironment::messages().last()));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memDetails")), QStringLiteral("Typed"));
    }

    // A job another user deleted: said so, no dialog, and no row comes back.
    void deletedJobDoesNotOpen()
    {
        const int id = job({});
        m_data->otherUser(QStringLiteral("DELETE FROM \"Service\""), {});
        bool opened = false;
        // Records whether any modal dialog appears. The timer is deleted right after the call so
        // it cannot fire on a later test's dialog; QPointer makes it null if the timer is already
        // gone.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        ShowServicingCompleteDialog(nullptr, id);
        delete watch.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This service log no longer exists: another user may have deleted it.")});
        // Zero rows shows that failing to open did not write the job back.
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 0);
    }

    // A job deleted while the dialog is open: OK is refused and no row is inserted.
    void jobDeletedWhileOpenIsNotInserted()
    {
        const int id = job({});
        auto dialog = open(id);
        // The row goes after the dialog has loaded it, so only OK can notice.
        m_data->otherUser(QStringLiteral("DELETE FROM \"Service\""), {});
        click(dialog.get(), "btnOK");
        QVERIFY(dialog->isVisible());
        QCOMPARE(TestEnvironment::messages().texts().size(), 1);
        // Zero rows shows that OK did not insert the missing job again.
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 0);
    }

    // Enter has no meaning of its own here (but presses a focused button); Esc cancels.
    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("done");
        // done is the expected Done column: only Enter on the focused OK button completes the job.
        QTest::newRow("Enter in date") << "ebCompletionDate" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("Enter in details") << "memDetails" << int(Qt::Key_Return) << true << 0;
        QTest::newRow("Enter on OK") << "btnOK" << int(Qt::Key_Return) << false << 1;
        QTest::newRow("Esc in date") << "ebCompletionDate" << int(Qt::Key_Escape) << false << 0;
    }

    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(bool, staysOpen);
        QFETCH(int, done);
        const int id = job({});
        auto dialog = open(id);
        QWidget* target = dialog->findChild<QWidget*>(control);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(dialog->isVisible(), staysOpen);
        // No WHERE is needed, since each test's database holds one Service row.
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"Done\" FROM \"Service\"")).toInt(), done);
    }

    void window()
    {
        QList<int> help;
        // The recorder appends each help context number it is asked for to help.
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto dialog = open(job({}));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Servicing Complete"));
        QCOMPARE(dialog->minimumSize(), QSize(283, 224));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("ebCompletionDate"));
        // The button and F1 each record one number, so the expected list holds the button's first.
        click(dialog.get(), "btnHelp");
        QTest::keyClick(focused, Qt::Key_F1);
        QCOMPARE(help, (QList<int>{150, 44}));
        // Removed before Cancel, so no later request reaches the recorder.
        HelpService::install(nullptr);
        click(dialog.get(), "btnCancel");
        // Checks that closing the dialog stored the form under this name.
        QVERIFY(formStored(QStringLiteral("VX_dlg_ServicingComplete")));
    }
};

CORVANTIS_TEST_MAIN(tst_ServicingComplete)
#include "tst_ServicingComplete.moc"
