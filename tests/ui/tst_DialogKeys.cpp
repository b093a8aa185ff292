/*
 * Checks the key policy that DialogKeys::install puts on a dialog: Enter confirms and Esc cancels
 * from each single-line control, Enter in the multi-line notes adds a line, and Enter on a button
 * presses that button. The Dialog helper builds one control of each kind and counts how often the
 * confirm and cancel callbacks run. It can also make confirm throw, to check that the error is
 * shown while the dialog and the typed text stay.
 */
#include "TestMain.h"
#include "core/AppError.h"
#include "ui/DateBox.h"
#include "ui/DialogKeys.h"
#include "ui/LookupBox.h"
#include "ui/SuggestBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>

namespace {
// A record dialog's controls with the key policy on it; counts what the keys did.
struct Dialog
{
    QDialog dialog;
    // Starts empty with two columns and gets one row in the constructor; both lookup boxes read it
    // through columns 0 and 1.
    QStandardItemModel vendors{0, 2};
    int confirmed = 0;
    int cancelled = 0;
    bool confirmFails = false;

    Dialog()
    {
        vendors.appendRow({new QStandardItem(QStringLiteral("5")),
                           new QStandardItem(QStringLiteral("Acme Ltd"))});
        auto* form = new QFormLayout(&dialog);
        // Each control gets its name as both object name and form label, so focusOn and the test
        // rows find it by that name.
        const auto add = [&](QWidget* control, const char* name) {
            control->setObjectName(QLatin1String(name));
            form->addRow(QLatin1String(name), control);
        };
        add(new QLineEdit, "ebName");
        add(new SuggestBox, "ebMake");
        add(new DateBox, "deNextService");
        auto* choose = new LookupBox;
        choose->setLookupModel(&vendors, 0, 1);
        add(choose, "leVendor");
        auto* typed = new LookupBox;
        typed->setLookupModel(&vendors, 0, 1);
        typed->setTypingAllowed(true);
        add(typed, "leTypedVendor");
        add(new QCheckBox, "chkDone");
        add(new QPlainTextEdit, "memNotes");
        auto* cancel = new QPushButton(QStringLiteral("Cancel"));
        add(cancel, "btnCancel");
        // The Cancel button counts into the same counter as the policy's cancel callback, so Enter
        // on it must count exactly once, showing the policy did not also cancel.
        QObject::connect(cancel, &QPushButton::clicked, &dialog, [this] { ++cancelled; });
        DialogKeys::install(
            &dialog,
            [this] {
                if (confirmFails)
                    throw AppError(QStringLiteral("You must enter a name for the computer"));
                ++confirmed;
            },
            [this] { ++cancelled; });
        dialog.show();
        dialog.activateWindow();
        // Keys only reach an active window; here a window that never activates logs a warning
        // rather than failing.
        if (!QTest::qWaitForWindowActive(&dialog))
            qWarning("The dialog did not become active");
    }

    QWidget* focusOn(const QString& name)
    {
        auto* control = dialog.findChild<QWidget*>(name);
        control->setFocus();
        // Composite controls hand focus to an inner widget, so keys must go to the focus proxy,
        // the widget that really holds focus.
        return control->focusProxy() ? control->focusProxy() : control;
    }
};
} // namespace

class tst_DialogKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::messages().clear(); }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome"); // confirm, cancel, newline

        // Six controls times two keys give twelve rows, plus the four special rows below.
        const QStringList singleLine = {"ebName",   "ebMake",        "deNextService",
                                        "leVendor", "leTypedVendor", "chkDone"};
        for (const QString& control : singleLine) {
            QTest::addRow("Enter in %s", qPrintable(control))
                << control << int(Qt::Key_Return) << "confirm";
            QTest::addRow("Esc in %s", qPrintable(control))
                << control << int(Qt::Key_Escape) << "cancel";
        }
        QTest::newRow("keypad Enter") << "ebName" << int(Qt::Key_Enter) << "confirm";
        QTest::newRow("Enter in the notes") << "memNotes" << int(Qt::Key_Return) << "newline";
        QTest::newRow("Esc in the notes") << "memNotes" << int(Qt::Key_Escape) << "cancel";
        QTest::newRow("Enter on the Cancel button")
            << "btnCancel" << int(Qt::Key_Return) << "cancel";
    }

    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        Dialog d;
        auto* notes = d.dialog.findChild<QPlainTextEdit*>(QStringLiteral("memNotes"));
        // Prefilled with the cursor at the end, so a newline shows as a trailing line break and
        // every other outcome leaves the text as it was.
        notes->setPlainText(QStringLiteral("first line"));
        notes->moveCursor(QTextCursor::End);

        QWidget* target = d.focusOn(control);
        QVERIFY(target->hasFocus());
        // Keypad Enter is sent with the keypad modifier, as it arrives from the numeric keypad.
        QTest::keyClick(target, Qt::Key(key),
                        key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        QCOMPARE(d.confirmed, outcome == "confirm" ? 1 : 0);
        QCOMPARE(d.cancelled, outcome == "cancel" ? 1 : 0);
        QCOMPARE(notes->toPlainText(), outcome == "newline" ? QStringLiteral("first line\n")
                                                            : QStringLiteral("first line"));
        // In none of these cases does the policy close the dialog itself; it only calls the
        // callbacks.
        QVERIFY(d.dialog.isVisible());
    }

    void failedConfirmIsShownAndKeepsTheDialog()
    {
        Dialog d;
        d.confirmFails = true;
        QWidget* name = d.focusOn(QStringLiteral("ebName"));
        QTest::keyClicks(name, QStringLiteral("typed"));
        // The confirm callback throws AppError; its text must reach the message list exactly once,
        // and the dialog and the typed text must stay.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral("You must enter a name for the computer")});
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(qobject_cast<QLineEdit*>(name)->text(), QStringLiteral("typed"));
    }
};

CORVANTIS_TEST_MAIN(tst_DialogKeys)
#include "tst_DialogKeys.moc"
