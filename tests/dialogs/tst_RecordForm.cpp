/*
 * Checks three behaviours of a RecordDialog built from a RecordDialogSpec: a check box that
 * enables a date field together with its label, a text field whose value copies another field
 * until the user types into it, and a lookup box that lists rows of another table by name and
 * turns typed text into a key. Each test creates a TestDatabase and a New-mode dialog from
 * serviceLikeSpec(), drives the controls directly and reads their state back. init clears the
 * recorded messages, so a message from one test cannot satisfy another.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordDialog.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"

#include <QCheckBox>
#include <QLabel>

namespace {
// A form as the coming service dialogs need it: a check box enabling a date, a contact that
// follows the technician until typed over, and a machine looked up by name.
RecordDialogSpec serviceLikeSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmProbe");
    spec.caption = QStringLiteral("Probe");
    spec.table = QStringLiteral("Service");
    // Fields refer to each other by control name: the contact names ebTechnician in defaultFrom
    // and the date names chkDone in enabledBy, and the tests below look controls up by these same
    // names.
    spec.fields = {
        {.control = QStringLiteral("leComputer"),
         .label = QStringLiteral("Machine"),
         .kind = FieldKind::Lookup,
         .column = QStringLiteral("ComputerID"),
         .options = TypingAllowed,
         .lookup = &MachineLookup()},
        {.control = QStringLiteral("ebTechnician"),
         .label = QStringLiteral("Technician"),
         .column = QStringLiteral("Technician")},
        {.control = QStringLiteral("ebContact"),
         .label = QStringLiteral("Contact"),
         .defaultFrom = QStringLiteral("ebTechnician")},
        {.control = QStringLiteral("chkDone"),
         .label = QStringLiteral("Done"),
         .kind = FieldKind::Check},
        {.control = QStringLiteral("deRepairDate"),
         .label = QStringLiteral("Repair Date"),
         .kind = FieldKind::Date,
         .enabledBy = QStringLiteral("chkDone")},
        {.control = QStringLiteral("memDetails"),
         .label = QStringLiteral("Details"),
         .kind = FieldKind::Memo},
    };
    spec.stretchControl = QStringLiteral("memDetails");
    return spec;
}
} // namespace

class tst_RecordForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test, so each test sees only the messages it caused.
    void init() { TestEnvironment::messages().clear(); }

    // One field enables another, label and all.
    void fieldEnablesAnother()
    {
        TestDatabase data;
        // The database must exist before the dialog, because the machine lookup is already filled
        // when the constructor returns, as the count check in lookupOfAnotherTable shows.
        RecordDialog dialog(serviceLikeSpec(), RecordDialog::Mode::New, nullptr);
        auto* done = dialog.control<QCheckBox>(QStringLiteral("chkDone"));
        QWidget* date = dialog.control(QStringLiteral("deRepairDate"));
        // The dialog names each field's label lbl followed by the control name, so the label can
        // be found through the control's name.
        QLabel* label = dialog.findChild<QLabel*>(QStringLiteral("lbldeRepairDate"));
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Repair Date"));
        // The check box starts unticked, so the date and its label both start disabled.
        QVERIFY(!date->isEnabled() && !label->isEnabled());
        done->setChecked(true);
        QVERIFY(date->isEnabled() && label->isEnabled());
        done->setChecked(false);
        // Unticking disables the date again, so the link follows every change of the box and not
        // only the first.
        QVERIFY(!date->isEnabled());
    }

    // A default follows its field until the user types over it.
    void defaultFollowsAnother()
    {
        TestDatabase data;
        RecordDialog dialog(serviceLikeSpec(), RecordDialog::Mode::New, nullptr);
        // The dialog is shown and made active before any typing, because enter and keyClicks act
        // on a live window.
        QVERIFY(showActive(&dialog));
        enter(&dialog, QStringLiteral("ebTechnician"), QStringLiteral("Tom"));
        QCOMPARE(textOf(&dialog, QStringLiteral("ebContact")), QStringLiteral("Tom"));
        auto* contact = dialog.control<QLineEdit>(QStringLiteral("ebContact"));
        contact->setFocus();
        // Selecting all first makes the keystrokes replace the copied default instead of adding to
        // it.
        contact->selectAll();
        QTest::keyClicks(contact, QStringLiteral("Ann"));
        // A later change of the technician must leave the contact as the user typed it.
        enter(&dialog, QStringLiteral("ebTechnician"), QStringLiteral("Tim"));
        QCOMPARE(textOf(&dialog, QStringLiteral("ebContact")), QStringLiteral("Ann"));
    }

    // A lookup names its own table, key and shown column: machines by name, typed or chosen,
    // and an unknown name refused in the lookup's words.
    void lookupOfAnotherTable()
    {
        TestDatabase data;
        // Zulu is inserted before Alpha, so finding Alpha at index 0 shows that the box sorts by
        // name and not by insertion order.
        const int zulu = insertRow(data.db(), QStringLiteral("Computers"), {{"Name", "Zulu"}});
        const int alpha = insertRow(data.db(), QStringLiteral("Computers"), {{"Name", "Alpha"}});
        RecordDialog dialog(serviceLikeSpec(), RecordDialog::Mode::New, nullptr);
        auto* box = dialog.control<LookupBox>(QStringLiteral("leComputer"));
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QStringLiteral("Alpha"));
        box->setId(alpha);
        QCOMPARE(box->currentText(), QStringLiteral("Alpha"));
        box->lineEdit()->setText(QStringLiteral("zulu"));
        // setText does not emit textEdited, so the signal is emitted by hand to stand for typing.
        // The lower-case "zulu" still gives the Zulu key, so name matching ignores case.
        Q_EMIT box->lineEdit()->textEdited(QStringLiteral("zulu"));
        QCOMPARE(box->id(), zulu);
        // The refusal comes from id() and not from the edit, so the only thing that matters here
        // is that "Nowhere" is in the line edit when id() is read.
        Q_EMIT box->lineEdit()->textEdited(QStringLiteral("Nowhere"));
        box->lineEdit()->setText(QStringLiteral("Nowhere"));
        // id() reports an unmatched name by throwing AppError, so a normal return from it is a
        // failure.
        try {
            box->id();
            QFAIL("an unknown machine was taken");
        } catch (const AppError& e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("There is no machine 'Nowhere'. Choose a machine from the list."));
        }
    }
};

CORVANTIS_TEST_MAIN(tst_RecordForm)
#include "tst_RecordForm.moc"
