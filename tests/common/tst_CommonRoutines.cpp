/*
 * Tests the shared routines that read settings, format SQL dates and ask the user questions. Each
 * test function and data row starts from cleared settings. A test stores values through
 * SettingsStore, calls the routine, and checks two things: the routine's answer, and whether the
 * routine wrote anything, read straight from the same INI file. Data-driven tests pair a _data
 * function with the test of the same name. The message tests cover two paths: ShowMsg through the
 * scripted message service, and a real QMessageBox that a zero-delay timer dismisses from inside
 * its own modal loop.
 */
#include "Options.h"
#include "TestMain.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

namespace {
// Writes the value as text and syncs at once, so a fresh SettingsStore or a raw QSettings read of
// the file sees it; every value these tests store goes in as a string.
void store(const QString& name, const QVariant& value)
{
    SettingsStore settings;
    settings.writeString(name, value.toString());
    settings.sync();
}

// Reads the INI file directly rather than through SettingsStore, so a test can tell a key that
// really exists from one that a reader only answered with a default.
bool settingsFileHasValue(const QString& name)
{
    QSettings raw(TestEnvironment::settingsFile(), QSettings::IniFormat);
    return raw.contains(name);
}
} // namespace

class tst_CommonRoutines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this before each test function and each data row, so no row sees a value that an
    // earlier one stored.
    void init() { TestEnvironment::clearSettings(); }

    // With nothing stored, the answer is the program folder plus a trailing slash, and the same
    // text is written back; a new SettingsStore reads it to prove it reached the settings.
    void networkDirectoryFirstStartWritesProgramFolder()
    {
        const QString expected = ProgramFolder::path() + QLatin1Char('/');
        QCOMPARE(GetNetworkDirectory(), expected);
        QCOMPARE(SettingsStore().readString(QStringLiteral("Network Directory")), expected);
    }

    void networkDirectoryEmptyValueIsOverwritten()
    {
        // An empty stored value counts as unset: the routine replaces it with the program folder
        // instead of returning the empty text.
        store(QStringLiteral("Network Directory"), QString());
        QCOMPARE(GetNetworkDirectory(), ProgramFolder::path() + QLatin1Char('/'));
        QVERIFY(!SettingsStore().readString(QStringLiteral("Network Directory")).isEmpty());
    }

    void networkDirectoryStoredValueIsKept()
    {
        // A non-empty stored path comes back exactly as stored, trailing slash included, and the
        // program folder is not used.
        store(QStringLiteral("Network Directory"), QStringLiteral("/srv/inventory/"));
        QCOMPARE(GetNetworkDirectory(), QStringLiteral("/srv/inventory/"));
    }

    void lookupSwitches_data()
    {
        // An empty value in this column means the key is never written, which is different from
        // storing empty text.
        QTest::addColumn<QString>("stored"); // empty: absent
        QTest::addColumn<bool>("expected");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("zero") << QStringLiteral("0") << false;
        QTest::newRow("one") << QStringLiteral("1") << true;
        // Any number other than zero reads as on, a negative one included; only a stored 0 turns a
        // lookup off.
        QTest::newRow("other non-zero") << QStringLiteral("-7") << true;
    }

    void lookupSwitches()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        using Reader = bool (*)();
        // All five lookup readers follow one rule, so each data row runs against every key and
        // reader pair in this table.
        const QList<QPair<QString, Reader>> readers = {
            {QStringLiteral("Computer Lookups"), &TfrmOptions::ComputerLookupsOn},
            {QStringLiteral("Media Lookups"), &TfrmOptions::MediaLookupsOn},
            {QStringLiteral("Part Lookups"), &TfrmOptions::PartLookupsOn},
            {QStringLiteral("Product Lookups"), &TfrmOptions::ProductLookupsOn},
            {QStringLiteral("Service Lookups"), &TfrmOptions::ServiceLookupsOn},
        };
        for (const auto& [name, reader] : readers) {
            if (!stored.isEmpty())
                store(name, stored);
            QCOMPARE(reader(), expected);
            // Reading never creates what was absent.
            QCOMPARE(settingsFileHasValue(name), !stored.isEmpty());
        }
        // With nothing stored, five reads must not even create the settings file.
        if (stored.isEmpty())
            QVERIFY(!QFile::exists(TestEnvironment::settingsFile()));
    }

    void refreshRate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // An absent Refresh Rate defaults to 1, while a stored zero is kept as zero and not
        // replaced by the default.
        QTest::newRow("absent") << QString() << 1;
        QTest::newRow("zero") << QStringLiteral("0") << 0;
        QTest::newRow("ten") << QStringLiteral("10") << 10;
    }

    void refreshRate()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        if (!stored.isEmpty())
            store(QStringLiteral("Refresh Rate"), stored);
        QCOMPARE(TfrmOptions::RefreshRate(), expected);
        // The default is answered without being written, the same as for the lookup switches.
        QCOMPARE(settingsFileHasValue(QStringLiteral("Refresh Rate")), !stored.isEmpty());
    }

    void valueOfWrongTypeRaisesNamingIt_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("refresh rate") << QStringLiteral("Refresh Rate");
        QTest::newRow("switch") << QStringLiteral("Part Lookups");
    }

    // A stored value that is not a number must raise AppError whose message names the setting,
    // both for the integer setting and for a switch; a normal return reaches QFAIL.
    void valueOfWrongTypeRaisesNamingIt()
    {
        QFETCH(QString, name);
        store(name, QStringLiteral("fast"));
        try {
            if (name == QLatin1String("Refresh Rate"))
                TfrmOptions::RefreshRate();
            else
                TfrmOptions::PartLookupsOn();
            QFAIL("no error raised");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(name), qPrintable(e.message()));
        }
    }

    void sqlDate_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        // The expected text is always month, day and two-digit year in that order, using the
        // locale's separator and wrapped in double quotes, whatever order the locale normally
        // uses: 4 July 1999 under de_DE gives "07.04.99".
        QTest::newRow("slash, 1999") << "en_US" << QDate(1999, 7, 4) << "\"07/04/99\"";
        QTest::newRow("full stop, 1999") << "de_DE" << QDate(1999, 7, 4) << "\"07.04.99\"";
        QTest::newRow("slash, 2005") << "en_US" << QDate(2005, 12, 31) << "\"12/31/05\"";
        QTest::newRow("hyphen, 2005") << "nl_NL" << QDate(2005, 1, 2) << "\"01-02-05\"";
    }

    void sqlDate()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        const QLocale saved;
        // The previous default is restored right after the call and before any comparison, because
        // a failing QCOMPARE returns early and would otherwise leave this locale set for later
        // rows.
        QLocale::setDefault(QLocale(locale));
        // The 23:59 time part must not appear in the result.
        const QString text = SQLDate(QDateTime(date, QTime(23, 59)));
        QLocale::setDefault(saved);
        QCOMPARE(text, expected);
        // Two quotes plus eight characters; the two-digit year keeps the length at ten for every
        // row.
        QCOMPARE(text.size(), 10);
    }

    void showMsgScripted()
    {
        ScriptedMessageService& messages = TestEnvironment::messages();
        messages.clear();
        // Scripted answers are used in order: Cancelled makes the first question return 2 and Ok
        // makes the second return 1.
        messages.answer({MessageService::Cancelled, MessageService::Ok});
        QCOMPARE(ShowMsg(QStringLiteral("Delete?"), true), 2);
        QCOMPARE(ShowMsg(QStringLiteral("Delete?"), true), 1);
        // A call that is not a question returns 1 and is recorded as an Information message.
        QCOMPARE(ShowMsg(QStringLiteral("Done."), false), 1);
        QCOMPARE(messages.shown().size(), 3);
        QVERIFY(messages.shown().at(2).kind == ScriptedMessageService::Kind::Information);
    }

    // The real message box: every way of dismissing it but OK counts as cancelled.
    void questionBoxMapping_data()
    {
        // Names the way the timer dismisses the box; the expected codes are the same 1 and 2 that
        // ShowMsg returns for Ok and Cancelled.
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("expected");
        QTest::newRow("OK") << "ok" << 1;
        QTest::newRow("Cancel") << "cancel" << 2;
        QTest::newRow("Esc") << "esc" << 2;
        QTest::newRow("close") << "close" << 2;
    }

    void questionBoxMapping()
    {
        QFETCH(QString, how);
        QFETCH(int, expected);
        QString caption = QStringLiteral("unset");
        bool plainText = false;
        // The zero-delay timer fires once question() is inside the box's modal event loop, so the
        // box is the active modal widget. The lambda records the title, text format and icon
        // before dismissing the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            caption = box->windowTitle();
            // Markup in the question must be shown as literal text, and the box carries no icon.
            plainText = box->textFormat() == Qt::PlainText && box->icon() == QMessageBox::NoIcon;
            if (how == QLatin1String("ok"))
                box->button(QMessageBox::Ok)->click();
            else if (how == QLatin1String("cancel"))
                box->button(QMessageBox::Cancel)->click();
            else if (how == QLatin1String("esc"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        QtMessageService real;
        QCOMPARE(real.question(QStringLiteral("<b>Sure?</b>")), expected);
        // The box is given an empty window title; the "unset" start value shows whether the lambda
        // ever ran.
        QCOMPARE(caption, QString());
        QVERIFY(plainText);
    }
};

CORVANTIS_TEST_MAIN(tst_CommonRoutines)
#include "tst_CommonRoutines.moc"
