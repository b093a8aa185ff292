/*
 * Checks DateBox, a masked date field, under several locales. The tests cover the format and mask
 * it builds from each locale, how typed or set text is read back as a date or refused with an
 * error message, how dates are shown, and picking a day from its calendar popup. Each test builds
 * its box through LocaleBox, so the locale is set before the box exists and is put back when the
 * test ends. init empties the recorded message list so each test sees only its own messages.
 */
#include "TestMain.h"
#include "core/AppError.h"
#include "ui/DateBox.h"
#include "ui/ErrorGuard.h"

#include <QCalendarWidget>
#include <QRegularExpression>
#include <QSignalSpy>

// Registering std::optional<QDate> as a meta type lets showingDates_data use it as a column type.
Q_DECLARE_METATYPE(std::optional<QDate>)

namespace {
// A box made under the given locale; the default locale is put back afterwards.
struct LocaleBox
{
    // Declared first and default-constructed before the constructor body runs, so it captures the
    // default locale that was in force before the change.
    QLocale previous;
    std::unique_ptr<DateBox> box;

    explicit LocaleBox(const QString& locale)
    {
        QLocale::setDefault(QLocale(locale));
        // Made only after the default changes, so the box builds its format and mask from the
        // requested locale.
        box = std::make_unique<DateBox>();
    }
    ~LocaleBox() { QLocale::setDefault(previous); }
};
} // namespace

class tst_DateBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::messages().clear(); }

    void layoutFromLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("bareMask");
        const auto row = [](const char* name, const char* locale, const char* format,
                            const char* bareMask) {
            QTest::newRow(name) << QString::fromUtf8(locale) << QString::fromUtf8(format)
                                << QString::fromUtf8(bareMask);
        };
        // The mask keeps each separator and blanks every digit position, so MM/dd/yyyy gives two
        // blanks, a slash, two blanks, a slash and four blanks.
        row("month first", "en_US", "MM/dd/yyyy", "  /  /    ");
        row("day first", "en_GB", "dd/MM/yyyy", "  /  /    ");
        row("full stops", "de_DE", "dd.MM.yyyy", "  .  .    ");
        row("year first", "sv_SE", "yyyy-MM-dd", "    -  -  ");
        // Here the separator is a full stop plus a space; the space joins the blank run, giving
        // four blanks, a full stop, three blanks, a full stop and three blanks.
        row("two-character separator", "hu_HU", "yyyy. MM. dd", "    .   .   ");
        row("quoted suffix dropped", "bg_BG", "dd.MM.yyyy", "  .  .    ");
        row("space separator replaced", "C", "dd/MM/yyyy", "  /  /    ");
    }

    void layoutFromLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, format);
        QFETCH(QString, bareMask);
        LocaleBox b(locale);
        QCOMPARE(b.box->displayFormat(), format);
        QCOMPARE(b.box->displayText(), bareMask);
        QVERIFY(b.box->isBlank());
        QCOMPARE(b.box->date(), std::nullopt);
    }

    // typed: keys the user types; otherwise the text is set as a whole.
    void reading_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QDate>("expected"); // invalid: a blank box
        QTest::addColumn<bool>("refused");

        const QDate july4(1999, 7, 4);
        const QDate blank;
        QTest::newRow("empty") << "en_US" << false << "" << blank << false;
        QTest::newRow("bare mask") << "en_US" << false << "  /  /    " << blank << false;
        // Typed digits fill the mask in format order, so these eight keys mean 4 July only when
        // the locale puts the month first; the next rows reorder them for each locale.
        QTest::newRow("month first") << "en_US" << true << "07041999" << july4 << false;
        QTest::newRow("day first") << "en_GB" << true << "04071999" << july4 << false;
        QTest::newRow("full stops") << "de_DE" << true << "04071999" << july4 << false;
        QTest::newRow("year first") << "sv_SE" << true << "19990704" << july4 << false;
        QTest::newRow("separators typed") << "en_US" << true << "7/4/1999" << july4 << false;
        QTest::newRow("leap day") << "en_US" << true << "02292024" << QDate(2024, 2, 29) << false;
        // February 2024 has 29 days, so 02/30 fits the mask but is no date and must be refused,
        // while the leap day above is accepted.
        QTest::newRow("no such day") << "en_US" << true << "02302024" << blank << true;
        QTest::newRow("month 13") << "en_GB" << true << "01132024" << blank << true;
        QTest::newRow("day missing") << "en_US" << false << "12/  /2024" << blank << true;
        // Six digits leave the four-digit year half typed, which is refused rather than read as a
        // short year.
        QTest::newRow("two-digit year") << "en_US" << true << "070499" << blank << true;
        QTest::newRow("year 0") << "en_US" << true << "07040000" << blank << true;
    }

    void reading()
    {
        QFETCH(QString, locale);
        QFETCH(bool, typed);
        QFETCH(QString, input);
        QFETCH(QDate, expected);
        QFETCH(bool, refused);
        LocaleBox b(locale);
        // Created before the input so it catches every dateEdited emission the input causes.
        QSignalSpy edited(b.box.get(), &DateBox::dateEdited);
        if (typed)
            QTest::keyClicks(b.box.get(), input);
        else
            b.box->setText(input);
        // Only keys the user types emit dateEdited; setting the text from code stays silent.
        QCOMPARE(edited.isEmpty(), !typed);
        const QString shown = b.box->displayText();

        if (!refused) {
            QCOMPARE(b.box->isBlank(), !expected.isValid());
            QCOMPARE(b.box->date(), expected.isValid() ? std::optional(expected) : std::nullopt);
        } else {
            QVERIFY(!b.box->isBlank());
            QVERIFY(!b.box->holdsDate());
            // date() on refused text raises an error; ErrorGuard::run reports the failure and the
            // message list keeps its text.
            QVERIFY(!ErrorGuard::run([&] { b.box->date(); }));
            // Trailing blanks of the mask are dropped from the quoted text, so a shown '07/04/99
            // ' would be quoted as '07/04/99'.
            QCOMPARE(TestEnvironment::messages().texts(),
                     QStringList{QStringLiteral("'%1' is not a valid date.")
                                     .arg(QString(shown).remove(QRegularExpression(" +$")))});
        }
        // Reading never changes what the user typed.
        QCOMPARE(b.box->displayText(), shown);
    }

    void showingDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<std::optional<QDate>>("date");
        QTest::addColumn<bool>("defaultToday");
        QTest::addColumn<QString>("shown");
        const auto july4 = std::optional<QDate>(QDate(1999, 7, 4));
        // Formatted month first because the only rows that expect today use en_US.
        const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        QTest::newRow("month first") << "en_US" << july4 << false << "07/04/1999";
        QTest::newRow("day first") << "en_GB" << july4 << false << "04/07/1999";
        QTest::newRow("no date") << "en_US" << std::optional<QDate>() << false << "  /  /    ";
        QTest::newRow("invalid date")
            << "en_US" << std::optional<QDate>(QDate()) << false << "  /  /    ";
        QTest::newRow("no date, today by default")
            << "en_US" << std::optional<QDate>() << true << today;
        QTest::newRow("a date, today by default") << "en_US" << july4 << true << "07/04/1999";
    }

    void showingDates()
    {
        QFETCH(QString, locale);
        QFETCH(std::optional<QDate>, date);
        QFETCH(bool, defaultToday);
        QFETCH(QString, shown);
        LocaleBox b(locale);
        b.box->setDefaultToday(defaultToday);
        // Text already present proves setDate replaces it, even with the bare mask.
        b.box->setText(QStringLiteral("12/12/2012"));
        // Made after setText so only what setDate emits is counted, and setDate must emit nothing.
        QSignalSpy edited(b.box.get(), &DateBox::dateEdited);
        b.box->setDate(date);
        QCOMPARE(b.box->displayText(), shown);
        QVERIFY(edited.isEmpty());
        if (date && date->isValid())
            QCOMPARE(b.box->date(), date);
    }

    void clearingMakesItBlank()
    {
        LocaleBox b(QStringLiteral("en_US"));
        // Even with today as the default, clear leaves the box blank rather than filling in today.
        b.box->setDefaultToday(true);
        b.box->setDate(QDate(2001, 1, 1));
        b.box->clear();
        QVERIFY(b.box->isBlank());
        QCOMPARE(b.box->date(), std::nullopt);
    }

    void calendarPick()
    {
        LocaleBox b(QStringLiteral("en_GB"));
        b.box->setDate(QDate(2020, 5, 17));
        b.box->show();
        QSignalSpy edited(b.box.get(), &DateBox::dateEdited);

        // Alt+Down opens the calendar popup; its visibility is awaited with QTRY since the popup
        // may appear after the key event returns.
        QTest::keyClick(b.box.get(), Qt::Key_Down, Qt::AltModifier);
        QCalendarWidget* calendar = b.box->calendar();
        QTRY_VERIFY(calendar->isVisible());
        QCOMPARE(calendar->selectedDate(), QDate(2020, 5, 17));

        calendar->setSelectedDate(QDate(2021, 3, 9));
        // Emitting activated stands in for the user choosing a day; the box closes the popup,
        // writes the date day first as en_GB orders it and emits dateEdited once.
        Q_EMIT calendar->activated(calendar->selectedDate());
        QVERIFY(!calendar->isVisible());
        QCOMPARE(b.box->displayText(), QStringLiteral("09/03/2021"));
        QCOMPARE(edited.size(), 1);
    }

    void calendarOpensAtTodayForBadText()
    {
        LocaleBox b(QStringLiteral("en_US"));
        b.box->setText(QStringLiteral("13/45/2024"));
        b.box->showCalendar();
        // Text that reads as no date opens the calendar at today, leaves the text as typed and,
        // unlike date(), shows no message.
        QCOMPARE(b.box->calendar()->selectedDate(), QDate::currentDate());
        QCOMPARE(b.box->displayText(), QStringLiteral("13/45/2024"));
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }
};

CORVANTIS_TEST_MAIN(tst_DateBox)
#include "tst_DateBox.moc"
