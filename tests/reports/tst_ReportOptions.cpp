// The report option dialogs: how the date boxes follow each other, the sentence and range they
// collect, the same jobs whatever order the locale writes dates in, and, through the
// catalogue's entries, the picker's outcomes and what Preview, Print and Cancel do.
#include "AccessibilityAudit.h"
#include "DateRangeOptions.h"
#include "DialogTestSupport.h"
#include "HistoryOptionsDialog.h"
#include "ReportTestSupport.h"
#include "ServiceActivityDialog.h"
#include "ServiceFixture.h"
#include "TestMain.h"
#include "VX_Rep_CurrentServicingDialog.h"
#include "WindowFit.h"
#include "report/ReportTextDump.h"
#include "ui/DateBox.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QListWidget>
#include <QPushButton>

namespace {
// Answers every modal dialog that opens, by its object name, while it lives; a dialog without
// an answer is closed, so a test never waits.
class ModalScript : public QObject
{
public:
    // Object names of the dialogs this script has seen, in the order they opened. The entries test
    // compares its size with the number of dialogs it expects.
    QStringList opened;

    // Answers are keyed by object name, and QHash::insert replaces any earlier answer registered
    // under the same name.
    void on(const QString& name, std::function<void(QDialog*)> answer)
    {
        m_answers.insert(name, std::move(answer));
    }

    // A modal dialog runs its own event loop, so this timer keeps firing while exec() blocks the
    // test. Every 10 ms it looks for a modal dialog it has not handled yet.
    ModalScript()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // qobject_cast yields null when no modal widget is active or the active one is no
            // QDialog, and that tick then does nothing.
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Without m_seen, a dialog that stays open after its answer, such as an options dialog
            // after Preview, would be answered again on every tick.
            if (!dialog || !dialog->isVisible() || m_seen.contains(dialog))
                return;
            m_seen.append(dialog);
            // The entry is dropped when the dialog is destroyed, so a later dialog created at the
            // same address is still answered.
            connect(dialog, &QObject::destroyed, this,
                    [this, dialog] { m_seen.removeAll(dialog); });
            opened.append(dialog->objectName());
            // The answer may end the dialog. If that deletes it, the QPointer turns null and the
            // reject below is skipped.
            QPointer<QDialog> guard(dialog);
            // For a name with no answer, value() returns an empty std::function, which tests
            // false, and the dialog falls straight through to the reject.
            if (const auto answer = m_answers.value(dialog->objectName()))
                answer(dialog);
            // Any dialog still showing after its answer, or one with no answer at all, is rejected
            // so that exec() returns.
            if (guard && guard->isVisible())
                guard->reject();
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
    // The dialogs already answered, held as QObject pointers so the destroyed() handler can remove
    // them.
    QList<QObject*> m_seen;
    QHash<QString, std::function<void(QDialog*)>> m_answers;
};

// Types a date into a date box as a user would, digit by digit.
void typeDate(DateBox* box, const QDate& date)
{
    // Focus and selectAll make the typed digits replace whatever the box held.
    box->setFocus();
    box->selectAll();
    // The digits follow the box's own field order. With "MM/dd/yyyy", 5 March 2024 becomes
    // "03/05/2024" and then "03052024", so the same date is typed differently under a day-first
    // format.
    QString digits = date.toString(box->displayFormat());
    digits.remove(QRegularExpression("[^0-9]"));
    QTest::keyClicks(box, digits);
}

// The date-range controls, found by object name anywhere below the given widget. That widget can
// be a bare DateRangeOptions block or a whole options dialog.
struct Boxes
{
    QCheckBox* range;
    QCheckBox* after;
    QCheckBox* before;
    QComboBox* field;
    DateBox* start;
    DateBox* end;

    explicit Boxes(QWidget* block)
        : range(block->findChild<QCheckBox*>("chkDateRange")),
          after(block->findChild<QCheckBox*>("chkStartDate")),
          before(block->findChild<QCheckBox*>("chkEndDate")),
          field(block->findChild<QComboBox*>("cboRangeField")),
          start(block->findChild<DateBox*>("ebStartDate")),
          end(block->findChild<DateBox*>("ebEndDate"))
    {}

    // One digit per box, in the order range, after, before. For example, "101" means the range and
    // "Is before" boxes are ticked.
    QString ticks() const
    {
        return QString("%1%2%3")
            .arg(int(range->isChecked()))
            .arg(int(after->isChecked()))
            .arg(int(before->isChecked()));
    }

    // Steps: "type start", "click end", "calendar start", "field", "tick|untick range|start|end".
    void apply(const QString& step)
    {
        // section(' ', 1) keeps everything from the second word on, so "untick range" gives
        // "range".
        const QString target = step.section(' ', 1);
        // Any target other than "start" picks the end box, and any target other than "range" or
        // "start" picks the before box.
        DateBox* box = target == "start" ? start : end;
        QCheckBox* check = target == "range" ? range : target == "start" ? after : before;
        if (step.startsWith("type")) {
            // Every "type" step enters 5 March 2024, which is why the collected rows expect that
            // date for both bounds.
            typeDate(box, QDate(2024, 3, 5));
        } else if (step.startsWith("click")) {
            QTest::mouseClick(box, Qt::LeftButton);
        } else if (step.startsWith("calendar")) {
            // This opens the box's calendar through its action and then hides the calendar window,
            // so no popup is left behind when the next step runs.
            box->findChild<QAction*>("actCalendar")->trigger();
            box->calendar()->window()->hide();
        } else if (step == "field") {
            field->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, the signal for a user's choice, so it is
            // emitted here by hand. Index 1 is the repair-date field in the collected rows.
            Q_EMIT field->activated(1);
        } else {
            // The remaining steps are "tick …" and "untick …", which set the chosen box to checked
            // or unchecked.
            check->setChecked(step.startsWith("tick"));
        }
    }
};

// The dump column whose values outputs() lists for an entry. Entries not named here, such as
// servicing, read the "ID" column, and summary replaces its list with per-job IDs.
QStringList labelsOf(const QString& entry)
{
    if (entry == "machine")
        return {"Name"};
    if (entry == "part")
        return {"Description"};
    if (entry == "product")
        return {"Product"};
    if (entry == "vendor")
        return {"Organisation"};
    return {"ID"};
}

// Maps the entry names used in the data rows to the functions that run each report's dialogs,
// picker included.
const QHash<QString, void (*)()> Entries = {
    {"machine", &ShowComputerHistoryDialog},        {"part", &ShowPartHistoryDialog},
    {"product", &ShowProductHistoryDialog},         {"vendor", &ShowVendorHistoryDialog},
    {"summary", &ShowServiceActivitySummaryDialog}, {"detailed", &ShowServiceActivityDetailsDialog},
    {"servicing", &ShowCurrentServicingDialog},
};
} // namespace

class tst_ReportOptions : public QObject
{
    Q_OBJECT

private:
    // Created once for the whole test case and filled with the service fixture that every expected
    // ID and name below comes from.
    std::unique_ptr<TestDatabase> m_database;
    // A fresh recorder is installed before each test, so its calls hold only that test's Preview
    // and Print output.
    RecordingReportOutput* m_output = nullptr;
    // Constructed with the test object, so it holds the default locale from before any test
    // changes it, and cleanup() restores it.
    QLocale m_locale;

    // Turns each recorded output call into "Device: values", for example "Screen: 2, 3, 4", with
    // the values read from the printed document's dump.
    QStringList outputs(const QString& entry) const
    {
        QStringList printed;
        for (const RecordingReportOutput::Call& call : m_output->calls()) {
            const QList<DumpLine> lines = parseDump(ReportTextDump::dump(call.document));
            QStringList values = sequence(lines, labelsOf(entry));
            // The summary report has no single column for outputs(), so its list is rebuilt from
            // the first '|'-separated field of each job line.
            if (entry == "summary") { // one line per job, its ID first
                values.clear();
                for (const QString& line : checkLines(lines))
                    values.append(line.section('|', 0, 0));
            }
            printed.append(call.device + ": " + values.join(", "));
        }
        return printed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_database = std::make_unique<TestDatabase>();
        // The fixture is filled once, so tests must not depend on any rows a previous test might
        // add.
        fillServiceFixture(m_database->db());
    }

    void init()
    {
        m_output = recordOutput();
        // Messages are cleared before each test so that the checks on shown messages count only
        // that test's own errors.
        TestEnvironment::messages().clear();
    }

    // Tests that set a default locale rely on this to undo it, including when a check fails
    // partway.
    void cleanup() { QLocale::setDefault(m_locale); }

    // A screen reader has a name for every control of the option dialogs, the date boxes
    // included.
    void everyControlHasAName()
    {
        // Held by unique_ptr, so each dialog is destroyed when the test ends, even after a failed
        // check.
        const std::unique_ptr<QDialog> dialogs[] = {
            std::make_unique<TfrmCurrentServicingDialog>(),
            std::make_unique<ServiceActivityDialog>(ActivityKind::Detailed),
            std::make_unique<HistoryOptionsDialog>(HistoryKind::Machine)};
        for (const auto& dialog : dialogs) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            const QStringList unnamed = unnamedControls(dialog.get());
            // On failure, the message names the dialog followed by its unnamed controls.
            QVERIFY2(unnamed.isEmpty(), qPrintable(dialog->objectName() + QStringLiteral(": ") +
                                                   unnamed.join(QStringLiteral(", "))));
        }
    }

    // The current servicing dialog is as tall as its one row and its buttons, no taller, and
    // shows whole on the smallest screen.
    void currentServicingDialogHasNoEmptyRoom()
    {
        TfrmCurrentServicingDialog dialog;
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(WindowFit::problems(dialog), QStringList());
        QVERIFY(dialog.width() <= ScreenPlacement::SmallestWindow.width());
        auto* sortBy = dialog.findChild<QComboBox*>("cboOrderField");
        auto* print = dialog.findChild<QPushButton*>("btnPrint");
        // The vertical distance from the bottom of the sort box to the top of Print, with both
        // mapped into the dialog's coordinates.
        const int gap = print->mapTo(&dialog, QPoint(0, 0)).y() -
                        (sortBy->mapTo(&dialog, QPoint(0, 0)).y() + sortBy->height());
        // At most two layout spacings plus 4 px of slack is allowed between the row and the
        // buttons.
        QVERIFY2(gap <= 2 * dialog.layout()->spacing() + 4, qPrintable(QString::number(gap)));
        // Below Print there may be only the layout's bottom margin plus 2 px.
        QVERIFY(dialog.height() - (print->mapTo(&dialog, QPoint(0, 0)).y() + print->height()) <=
                dialog.layout()->contentsMargins().bottom() + 2);
    }

    // The output hook is cleared so nothing writes to the recorder after the tests end.
    void cleanupTestCase() { ReportOutput::install(nullptr); }

    // Each row is added twice, once per coupling, with "history: " or "activity: " in front of its
    // name.
    void coupling_data()
    {
        QTest::addColumn<bool>("follows"); // the history dialogs' range box follows the bounds
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("ticks"); // range, after, before
        for (const bool follows : {true, false}) {
            const QString kind = follows ? "history: " : "activity: ";
            const auto row = [&](const char* name, const QStringList& steps, const char* ticks) {
                QTest::newRow(qPrintable(kind + name)) << follows << steps << QString(ticks);
            };
            row("typing a start date", {"type start"}, "110");
            row("clicking the end date", {"click end"}, "101");
            row("the start date's calendar", {"calendar start"}, "110");
            row("a range field alone", {"field"}, "100");
            row("unticking the range clears both bounds",
                {"type start", "type end", "untick range"}, "000");
            row("unticking one bound keeps the range", {"type start", "type end", "untick start"},
                "101");
            // When the range follows its bounds, unticking the last bound also unticks the range.
            // When the range is independent, the range stays ticked.
            row("unticking the only bound", {"click end", "untick end"}, follows ? "000" : "100");
            // Ticking a bound ticks the range as well only when the range follows its bounds.
            row("ticking a bound alone", {"tick start"}, follows ? "110" : "010");
        }
    }

    void coupling()
    {
        QFETCH(bool, follows);
        QFETCH(QStringList, steps);
        QFETCH(QString, ticks);
        DateRangeOptions block("Specify date range where",
                               follows ? DateRangeOptions::Coupling::RangeFollowsBounds
                                       : DateRangeOptions::Coupling::RangeIndependent);
        // After the defaults no box is ticked, and the check on "000" below makes that the
        // starting point of every row.
        block.setDefaults();
        QVERIFY(showActive(&block));
        Boxes boxes(&block);
        QCOMPARE(boxes.ticks(), "000");
        for (const QString& step : steps)
            boxes.apply(step);
        QCOMPARE(boxes.ticks(), ticks);
    }

    void collected_data()
    {
        QTest::addColumn<bool>("product"); // the product dialog's sentences
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("sentence"); // S and E stand for the dates as shown
        QTest::addColumn<QString>("column");
        QTest::addColumn<QDate>("after");
        QTest::addColumn<QDate>("before");
        // The date that every "type" step enters.
        const QDate typed(2024, 3, 5);
        // Read once while the data rows are built, so a test run that crosses midnight would
        // compare against the earlier day.
        const QDate today = QDate::currentDate();
        QTest::newRow("nothing ticked") << false << QStringList() << "Detailing all service records"
                                        << QString() << QDate() << QDate();
        QTest::newRow("range field without a bound")
            << false << QStringList({"field"}) << "Detailing all service records" << QString()
            << QDate() << QDate();
        QTest::newRow("both bounds, service date")
            << false << QStringList({"type start", "type end"})
            << "Detailing all items serviced between S and E"
            << "Service Date" << typed << typed;
        QTest::newRow("after, repair date") << false << QStringList({"field", "type start"})
                                            << "Detailing all items repaired after S"
                                            << "Repair Date" << typed << QDate();
        QTest::newRow("product, repair date, before") << true << QStringList({"field", "type end"})
                                                      << "Detailing all problems resolved before E"
                                                      << "Repair Date" << QDate() << typed;
        QTest::newRow("product, service date, after")
            << true << QStringList({"type start"}) << "Detailing all problems addressed after S"
            << "Service Date" << typed << QDate();
        // A ticked box the user cleared stands for today, and the sentence says which day.
        QTest::newRow("cleared start box means today")
            << false << QStringList({"click start", "clear start"})
            << "Detailing all items serviced after " + today.toString(DateBox::standardFormat())
            << "Service Date" << today << QDate();
    }

    void collected()
    {
        QFETCH(bool, product);
        QFETCH(QStringList, steps);
        QFETCH(QString, sentence);
        QFETCH(QString, column);
        QFETCH(QDate, after);
        QFETCH(QDate, before);
        DateRangeOptions block("Specify date range where",
                               DateRangeOptions::Coupling::RangeFollowsBounds);
        block.setDefaults();
        QVERIFY(showActive(&block));
        Boxes boxes(&block);
        for (const QString& step : steps) {
            // Boxes::apply has no clearing step, so Delete after selecting all empties the start
            // box here.
            if (step == "clear start") {
                boxes.start->setFocus();
                boxes.start->selectAll();
                QTest::keyClick(boxes.start, Qt::Key_Delete);
            } else {
                boxes.apply(step);
            }
        }
        // The first opening is used for the service date and the second for the repair date, which
        // the "field" step selects.
        const DateRangeOptions::Choice choice =
            product ? block.collect("Detailing all problems addressed",
                                    "Detailing all problems resolved")
                    : block.collect("Detailing all items serviced", "Detailing all items repaired");
        // S and E become the boxes' shown text, so the expected sentences must contain no other
        // capital S or E.
        sentence.replace("S", boxes.start->displayText()).replace("E", boxes.end->displayText());
        QCOMPARE(choice.description, sentence);
        QCOMPARE(choice.range.column, column);
        // value_or turns an absent bound into an invalid QDate, which is what rows without that
        // bound expect.
        QCOMPARE(choice.range.after.value_or(QDate()), after);
        QCOMPARE(choice.range.before.value_or(QDate()), before);
    }

    // Dates typed in a day-first locale list the same jobs as the same dates typed month-first.
    void dayFirstLocaleListsTheSameJobs()
    {
        QStringList printed;
        QStringList sentences;
        for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                      QLocale(QLocale::English, QLocale::UnitedKingdom)}) {
            // Set before the dialog is built, so its date boxes use this locale's order. cleanup()
            // restores the default afterwards.
            QLocale::setDefault(locale);
            ServiceActivityDialog dialog(ActivityKind::Detailed);
            dialog.setDefaults();
            QVERIFY(showActive(&dialog));
            Boxes boxes(&dialog);
            // Both dates are typed in the current locale's field order, so 4 March is entered as
            // different keys in each pass.
            typeDate(boxes.start, QDate(2024, 3, 4));
            typeDate(boxes.end, QDate(2024, 3, 12));
            dialog.findChild<QPushButton*>("btnPreview")->click();
            // The recorder keeps calls from both passes, so last() is the preview from this
            // locale.
            printed.append(outputs("detailed").last());
            sentences.append(dialog.choice().description);
        }
        // The same three job IDs from both locales show that the typed dates were read as the same
        // days.
        QCOMPARE(printed.first(), "Screen: 2, 3, 4");
        QCOMPARE(printed.last(), printed.first());
        // Only the sentence follows the locale, month-first in the first pass and day-first in the
        // second.
        QCOMPARE(sentences, QStringList({"Detailing all items serviced between 03/04/2024 and "
                                         "03/12/2024",
                                         "Detailing all items serviced between 04/03/2024 and "
                                         "12/03/2024"}));
    }

    // Dates typed into a bound's box of each dialog, in a day-first and a month-first locale:
    // the report is made only for a date the box holds, its sentence names the date the range
    // used, and every job date printed under it lies on the right side of that date, written
    // as the boxes write dates. Text that is no date is refused before anything is printed.
    void typedDates_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("after");         // typed into "Is after", else "Is before"
        QTest::addColumn<QStringList>("typed");  // day, month, year; empty for a cleared box
        QTest::addColumn<QDate>("bound");        // the range's bound; invalid when refused
        QTest::addColumn<QList<QDate>>("dates"); // the job dates printed
        // The only dated jobs later than 20 March 2024.
        const QList<QDate> april = {QDate(2024, 4, 1), QDate(2024, 4, 2)};
        QList<QDate> every; // every service and repair date of the dated jobs
        for (const int day : {20, 21})
            every << QDate(2024, 2, day);
        for (const int day : {1, 4, 5, 10, 12, 15, 20})
            every << QDate(2024, 3, day);
        every << april;
        for (const char* entry : {"summary", "detailed", "vendor"}) {
            for (const char* locale : {"en_GB", "en_US"}) {
                // Returns the new row so that each caller can append the remaining columns itself.
                const auto row = [&](const char* name) -> QTestData& {
                    return QTest::addRow("%s, %s: %s", entry, locale, name)
                           << QString(entry) << QString(locale);
                };
                row("four-digit year")
                    << true << QStringList({"20", "03", "2024"}) << QDate(2024, 3, 20) << april;
                // A year with two digits counts as text that is no date.
                row("two-digit year refused")
                    << true << QStringList({"20", "03", "24"}) << QDate() << QList<QDate>();
                row("31 February refused")
                    << true << QStringList({"31", "02", "2024"}) << QDate() << QList<QDate>();
                // The cleared box is "Is before" with its bound still ticked, so the range ends
                // today and every date in the fixture list is expected to print.
                row("cleared box with its bound ticked means today")
                    << false << QStringList() << QDate::currentDate() << every;
            }
        }
    }

    void typedDates()
    {
        QFETCH(QString, entry);
        QFETCH(QString, locale);
        QFETCH(bool, after);
        QFETCH(QStringList, typed);
        QFETCH(QDate, bound);
        QFETCH(QList<QDate>, dates);
        QLocale::setDefault(QLocale(locale));
        // Read after the locale is set, so the field order depends on the row.
        const QString format = DateBox::standardFormat();
        // The fields in the order the locale writes them, as typed and as the box shows them.
        QString keys;
        QString shown;
        // Characters 0, 3 and 6 are the first letters of the three fields, and character 2 is the
        // separator. With "dd/MM/yyyy" and {"20","03","2024"}, keys is "20032024" and shown is
        // "20/03/2024".
        for (const QChar field : {format.at(0), format.at(3), format.at(6)}) {
            // value() yields an empty string when typed is empty, so a cleared row has empty keys
            // and empty shown text.
            const QString part = typed.value(field == 'd' ? 0 : field == 'M' ? 1 : 2);
            keys += part;
            shown += (shown.isEmpty() ? "" : format.mid(2, 1)) + part;
        }
        ModalScript script;
        // OK with nothing chosen, which the entries rows show means all items.
        script.on("frmItemIDSelection",
                  [](QDialog* picker) { picker->findChild<QPushButton*>("btnOK")->click(); });
        // Read right after Preview, before the script rejects the still-open dialog.
        QString left; // the box's text after Preview, while the dialog is open
        bool open = false;
        const auto options = [&](QDialog* dialog) {
            Boxes boxes(dialog);
            DateBox* box = after ? boxes.start : boxes.end;
            box->setFocus();
            box->selectAll();
            if (typed.isEmpty())
                QTest::keyClick(box, Qt::Key_Delete);
            else
                QTest::keyClicks(box, keys);
            // Typing into a bound, or clearing it, ticks that bound and the range.
            QCOMPARE(boxes.ticks(), after ? "110" : "101");
            dialog->findChild<QPushButton*>("btnPreview")->click();
            // Preview leaves the dialog open both when it reports and when it refuses the date.
            open = dialog->isVisible();
            left = box->displayText().trimmed();
        };
        for (const char* name : {"frmServiceActivitySummaryDialog",
                                 "frmServiceActivityDetailsDialog", "frmVendorHistoryDialog"})
            script.on(name, options);
        Entries.value(entry)();
        QVERIFY(open);

        // An invalid bound marks a row whose typed text must be refused.
        if (!bound.isValid()) {
            QCOMPARE(TestEnvironment::messages().texts(),
                     QStringList{QString("'%1' is not a valid date.").arg(shown)});
            QVERIFY(m_output->calls().isEmpty());
            QCOMPARE(left, shown); // the box keeps what was typed
            return;
        }
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        // Exactly one output call, from the single Preview.
        QCOMPARE(m_output->calls().size(), 1);
        const QStringList texts = documentTexts(m_output->calls().first().document);
        // The expected sentence writes the bound in the boxes' own format.
        const QString sentence = QString("Detailing all items serviced %1 %2")
                                     .arg(after ? "after" : "before", bound.toString(format));
        QVERIFY2(texts.contains(sentence), qPrintable(texts.join(" | ")));
        // Every text that is a date in the boxes' format.
        QList<QDate> printed;
        // Every document text that parses as a date in the boxes' format counts. The dates are
        // de-duplicated and sorted so they can be compared with the ascending list in the row.
        for (const QString& text : texts) {
            const QDate date = QDate::fromString(text, format);
            if (date.isValid() && !printed.contains(date))
                printed.append(date);
        }
        std::sort(printed.begin(), printed.end());
        QCOMPARE(printed, dates);
        // Each printed date must lie strictly past the bound, on the side that was typed into.
        for (const QDate& date : printed)
            QVERIFY(after ? date > bound : date < bound);
    }

    void entries_data()
    {
        QTest::addColumn<QString>("entry");
        // "ok <row>" selects that list row, presses Add and then OK. "ok" presses OK with nothing
        // added. "close" closes the picker as its title bar would. An empty value means the entry
        // has no picker.
        QTest::addColumn<QString>("picker"); // "ok", "ok <row>", "cancel", "close"; "" for none
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("printed");
        // One letter per step, so a dialog closed by a step cuts the string short.
        QTest::addColumn<QString>("visible"); // after each step: o open, c closed
        QTest::newRow("machine: chosen, previewed and printed twice, stays open")
            << "machine"
            << "ok 1" << QStringList({"preview", "print", "print"})
            << QStringList({"Screen: Lab", "Printer: Lab", "Printer: Lab"}) << "ooo";
        QTest::newRow("part: picker closed by its title bar means all, Print closes")
            << "part"
            << "close" << QStringList({"preview", "print"})
            << QStringList({"Screen: Hard disk, Network card", "Printer: Hard disk, Network card"})
            << "oc";
        QTest::newRow("product: nothing chosen means all")
            << "product"
            << "ok" << QStringList({"print"}) << QStringList({"Printer: Office Suite, Accounts"})
            << "c";
        // Cancelling the picker opens no options dialog, so the row has no steps, no output and an
        // empty trail.
        QTest::newRow("vendor: picker cancelled, no options, no report")
            << "vendor"
            << "cancel" << QStringList() << QStringList() << "";
        QTest::newRow("vendor: chosen, then cancelled")
            << "vendor"
            << "ok 0" << QStringList({"preview", "cancel"})
            << QStringList({"Screen: Harbour Systems"}) << "oc";
        QTest::newRow("activity summary: Preview stays, Print closes")
            << "summary"
            << "" << QStringList({"sort 2", "preview", "print"})
            << QStringList(
                   {"Screen: 5, 6, 1, 2, 3, 4, 9, 7, 8", "Printer: 5, 6, 1, 2, 3, 4, 9, 7, 8"})
            << "ooc";
        QTest::newRow("activity detailed: range on repair date")
            << "detailed"
            << "" << QStringList({"field", "type end", "print"}) << QStringList({"Printer: 1, 6"})
            << "ooc";
        // Each press sorts as the box is then; "Vendor" sorts by the vendor's key.
        QTest::newRow("current servicing: open after Preview and Print")
            << "servicing"
            << "" << QStringList({"sort 1", "preview", "sort 2", "print", "cancel"})
            << QStringList({"Screen: 5, 7, 2, 8", "Printer: 5, 2, 7, 8"}) << "ooooc";
    }

    void entries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, picker);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, printed);
        QFETCH(QString, visible);
        ModalScript script;
        script.on("frmItemIDSelection", [&](QDialog* dialog) {
            if (picker.startsWith("ok ")) {
                auto* items = dialog->findChild<QListWidget*>("lstItems");
                // mid(3) is the row number after "ok ".
                items->item(picker.mid(3).toInt())->setSelected(true);
                dialog->findChild<QPushButton*>("btnAdd")->click();
            }
            // Both "ok" and "ok <row>" end with OK.
            if (picker.startsWith("ok"))
                dialog->findChild<QPushButton*>("btnOK")->click();
            else if (picker == "cancel")
                dialog->findChild<QPushButton*>("btnCancel")->click();
            else
                dialog->close();
        });
        QString trail;
        const auto options = [&](QDialog* dialog) {
            Boxes boxes(dialog);
            for (const QString& step : steps) {
                if (step.startsWith("sort "))
                    dialog->findChild<QComboBox*>("cboOrderField")
                        ->setCurrentIndex(step.mid(5).toInt());
                else if (step == "preview" || step == "print" || step == "cancel")
                    dialog->findChild<QPushButton*>("btn" + step.left(1).toUpper() + step.mid(1))
                        ->click();
                else
                    boxes.apply(step);
                // The visibility after each step is recorded, and the loop stops at the first step
                // that closes the dialog, so later steps never touch a closed dialog.
                trail += dialog->isVisible() ? "o" : "c";
                if (!dialog->isVisible())
                    break;
            }
        };
        for (const char* name :
             {"frmComputerHistoryDialog", "frmPartHistoryDialog", "frmProductHistoryDialog",
              "frmVendorHistoryDialog", "frmServiceActivitySummaryDialog",
              "frmServiceActivityDetailsDialog", "frmCurrentServicingDialog"})
            script.on(name, options);
        Entries.value(entry)();
        QCOMPARE(outputs(entry), printed);
        QCOMPARE(trail, visible);
        // One dialog for the picker, when there is one, and one for the options, when they appear.
        // The cancelled vendor row gives 1 + 0, and the summary row gives 0 + 1.
        QCOMPARE(script.opened.size(), (picker.isEmpty() ? 0 : 1) + (visible.isEmpty() ? 0 : 1));
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }

    // The part, product and vendor dialogs close after Print even when the report fails: the
    // error is shown and nothing is printed. The machine dialog stays open.
    void failedPrintCloses_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("part") << "part"
                              << "frmPartHistoryDialog" << false;
        QTest::newRow("machine") << "machine"
                                 << "frmComputerHistoryDialog" << true;
    }

    void failedPrintCloses()
    {
        QFETCH(QString, entry);
        QFETCH(QString, name);
        QFETCH(bool, staysOpen);
        // An empty temporary directory is used as the network directory, and the expected error
        // message contains its path.
        QTemporaryDir empty;
        SettingsStore settings;
        const QString before = settings.readString("Network Directory");
        // This starts as the opposite of the expected value, so if the options answer never runs,
        // the comparison fails.
        bool open = !staysOpen;
        ModalScript script;
        script.on("frmItemIDSelection",
                  [](QDialog* picker) { picker->findChild<QPushButton*>("btnOK")->click(); });
        script.on(name, [&](QDialog* dialog) {
            // The setting changes only once the options dialog is open, so the picker has already
            // read its list from the real directory.
            settings.writeString("Network Directory", empty.path() + "/");
            settings.sync();
            dialog->findChild<QPushButton*>("btnPrint")->click();
            open = dialog->isVisible();
        });
        Entries.value(entry)();
        // The old directory is restored before any check, so a failed check cannot leave the
        // setting changed for later tests.
        settings.writeString("Network Directory", before);
        settings.sync();
        QCOMPARE(open, staysOpen);
        QVERIFY(m_output->calls().isEmpty());
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY(TestEnvironment::messages().last().contains(empty.path()));
    }

    // A picker whose list cannot be read ends its dialog as a cancel would: the error is
    // shown, no options appear and no report is made.
    // Each dialog opens on its first control, never on Print: Enter as it opens prints
    // nothing, and Tab reaches Print, Preview and Cancel only after the controls.
    void openingEnterPrintsNothing_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("first");
        for (const char* entry : {"machine", "part", "product", "vendor", "summary", "detailed"})
            QTest::newRow(entry) << entry << "chkDateRange";
        QTest::newRow("servicing") << "servicing"
                                   << "cboOrderField";
    }

    void openingEnterPrintsNothing()
    {
        QFETCH(QString, entry);
        QFETCH(QString, first);
        ModalScript script;
        script.on("frmItemIDSelection",
                  [](QDialog* dialog) { dialog->findChild<QPushButton*>("btnOK")->click(); });
        QString focused;
        QStringList chain;
        bool openAfterEnter = false;
        const auto options = [&](QDialog* dialog) {
            // This is where focus sits as the dialog opens, before any other input.
            QWidget* focus = dialog->focusWidget();
            focused = focus ? focus->objectName() : QString();
            // Return goes to the focused widget, or to the dialog itself when nothing has focus.
            QTest::keyClick(focus ? focus : dialog, Qt::Key_Return);
            openAfterEnter = dialog->isVisible();
            // Walking the focus chain once round from the dialog, and keeping widgets that take
            // Tab focus, have no focus proxy and are visible, gives the order Tab visits the
            // controls in.
            for (QWidget* w = dialog->nextInFocusChain(); w != dialog; w = w->nextInFocusChain()) {
                if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisibleTo(dialog))
                    chain << w->objectName();
            }
        };
        for (const char* name :
             {"frmComputerHistoryDialog", "frmPartHistoryDialog", "frmProductHistoryDialog",
              "frmVendorHistoryDialog", "frmServiceActivitySummaryDialog",
              "frmServiceActivityDetailsDialog", "frmCurrentServicingDialog"})
            script.on(name, options);
        Entries.value(entry)();
        QCOMPARE(focused, first);
        QVERIFY(openAfterEnter);
        QCOMPARE(m_output->calls().size(), 0);
        QVERIFY(!chain.isEmpty());
        QCOMPARE(chain.first(), first);
        // The last three Tab stops must be the buttons, in this order.
        QCOMPARE(chain.mid(chain.size() - 3), QStringList({"btnPrint", "btnPreview", "btnCancel"}));
    }

    void unreadablePickerEndsTheDialog()
    {
        QTemporaryDir empty;
        SettingsStore settings;
        const QString before = settings.readString("Network Directory");
        // The network directory is pointed at the empty directory before the entry runs, so the
        // picker cannot read its list.
        settings.writeString("Network Directory", empty.path() + "/");
        settings.sync();
        // No answers are registered, so any dialog that did open would be rejected and recorded in
        // opened.
        ModalScript script;
        ShowPartHistoryDialog();
        settings.writeString("Network Directory", before);
        settings.sync();
        // Neither the picker nor the options dialog may open.
        QVERIFY(script.opened.isEmpty());
        QVERIFY(m_output->calls().isEmpty());
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY(TestEnvironment::messages().last().contains(empty.path()));
    }
};

CORVANTIS_TEST_MAIN(tst_ReportOptions)
#include "tst_ReportOptions.moc"
