/*
 * Tests the new-machine and machine-details dialogs by driving their named controls as a user
 * would, then checking the rows in the database, the caller's TComputer object and the messages
 * the test environment recorded. Before each test, init gives it a fresh database and message
 * list, and the test seeds vendors and machines through RecordLibraries. Some tests open a dialog
 * modelessly through openNew or openEdit and drive it directly. Others call the modal entry
 * functions, with the script queued beforehand through onNextModal. After each test, cleanup drops
 * the database and the lookup setting so no test sees another's data.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "VX_Dlg_EditComputer.h"
#include "VX_Dlg_NewComputer.h"
#include "core/ProgramFolder.h"
#include "data/CharacterLimit.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"
#include "ui/SuggestBox.h"

#include <QPushButton>

namespace {

// A machine as the main window's New command makes it: no next service, bought today.
std::unique_ptr<TComputer> freshComputer()
{
    auto computer = std::make_unique<TComputer>();
    // -1 is the vendor key the tests read back as "no vendor": a blank vendor box stores
    // VendorID=-1 in the row.
    computer->VendorID = -1;
    computer->NextService = -1.0;
    computer->setPurchaseDate(QDate::currentDate());
    return computer;
}

// Picks a row of the lookup as a mouse choice would. setCurrentIndex alone does not emit activated
// in Qt, so the signal is sent by hand for the dialog's handler to see the pick. Row numbers count
// from 0 in the box's list order.
void choose(QWidget* dialog, const QString& box, int row)
{
    auto* lookup = dialog->findChild<LookupBox*>(box);
    lookup->setCurrentIndex(row);
    Q_EMIT lookup->activated(row);
}

// Null if the dialog has no DateBox of that object name.
DateBox* dateBox(QWidget* dialog, const char* name)
{
    return dialog->findChild<DateBox*>(QLatin1String(name));
}

// Writes the date in the box's own display format, so text put in with enter() is what the box
// parses back to the same date, whatever format it uses.
QString shown(QWidget* dialog, const char* name, const QDate& date)
{
    return date.toString(dateBox(dialog, name)->displayFormat());
}

} // namespace

// A fresh TestDatabase per test, made in init and dropped in cleanup, keeps row IDs and counts
// independent of test order. That is why newMachineWithoutVendorStoresNone can expect ID=1.
class tst_ComputerDialogs : public QObject
{
    Q_OBJECT

private:
    // Replaced in init and reset in cleanup; every helper below reads through it, so they are only
    // valid between the two.
    std::unique_ptr<TestDatabase> m_data;

    // Returns what NewVendor returns, which the tests compare with the stored VendorID. Two calls
    // with the same organisation give two distinct vendors.
    int vendor(const QString& organisation)
    {
        TVendor v;
        v.Organisation = organisation;
        return RecordLibraries::NewVendor(v);
    }

    // The seeded values (notes "old notes", next service 2024-06-01, status OK, no vendor) are
    // what editShowsTheRowAndWritesOnlyItsChanges expects the edit dialog to show.
    int machine(const QString& name, const QString& make = QString())
    {
        auto c = freshComputer();
        c->Name = name;
        c->Make = make;
        c->Notes = QStringList{QStringLiteral("old notes")};
        c->setNextService(QDate(2024, 6, 1));
        c->Status = QStringLiteral("OK");
        return RecordLibraries::NewComputer(*c);
    }

    int machineCount()
    {
        return m_data->value(QStringLiteral("SELECT count(*) FROM \"Computers\"")).toInt();
    }

    // The dialog works on the caller's object, so after OK a test can check both the row and what
    // the dialog wrote back into that object. A dialog that did not get the focus only warns, so
    // later checks report the real failure.
    std::unique_ptr<RecordDialog> openNew(TComputer& computer)
    {
        auto dialog = std::make_unique<TfrmNewComputer>(nullptr, computer);
        if (!showActive(dialog.get()))
            qWarning("The dialog did not become active");
        return dialog;
    }

    // Null when locateRecord finds no row with that ID. Callers that may hit that case check the
    // pointer before use.
    std::unique_ptr<RecordDialog> openEdit(int id)
    {
        auto dialog = std::make_unique<TfrmEditComputer>();
        if (!dialog->locateRecord(id))
            return nullptr;
        if (!showActive(dialog.get()))
            qWarning("The dialog did not become active");
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        // Empties the recorded messages so each test compares only the messages its own steps
        // raised.
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        // The database goes before the setting is removed. Removing "Computer Lookups" undoes
        // suggestionsFollowTheLookupSwitch for the tests after it.
        m_data.reset();
        SettingsStore().remove(QStringLiteral("Computer Lookups"));
    }

    void newMachineThroughItsEntryLandsAsARow()
    {
        vendor(QStringLiteral("Acme"));
        // The second vendor shares the first's organisation, so only its ID tells them apart. The
        // row must carry this ID and not the first.
        const int second = vendor(QStringLiteral("Acme"));
        auto computer = freshComputer();
        // ShowNewComputerDialog runs the dialog modally and returns only when the dialog closes,
        // so the input is queued to run once the dialog shows.
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebName"), QStringLiteral("WS-01"));
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Front desk PC"));
            enter(d, QStringLiteral("ebSerialNumber"), QStringLiteral("SN-77"));
            enter(d, QStringLiteral("ebLocation"), QStringLiteral("Reception"));
            enter(d, QStringLiteral("ebUser"), QStringLiteral("Desk 3"));
            enter(d, QStringLiteral("ebMake"), QStringLiteral("Dell"));
            enter(d, QStringLiteral("ebModel"), QStringLiteral("OptiPlex"));
            enter(d, QStringLiteral("ebWarrantyDetails"), QStringLiteral("3 years"));
            enter(d, QStringLiteral("deNextService"), shown(d, "deNextService", QDate(2025, 2, 3)));
            // Two vendors share the organisation: the second row is the second vendor.
            choose(d, QStringLiteral("leVendor"), 1);
            // Index 1 of the status list is the entry stored as "Needs Checking" in the expected
            // row below.
            d->findChild<QComboBox*>(QStringLiteral("cboStatus"))->setCurrentIndex(1);
            // The memo's two lines are stored as one text with a newline, and come back on the
            // object as a list of two lines.
            enter(d, QStringLiteral("memNotes"), QStringLiteral("line one\nline two"));
            click(d, "btnOK");
        });
        QCOMPARE(ShowNewComputerDialog(nullptr, *computer), int(QDialog::Rejected));
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->rows(QStringLiteral(
                     "SELECT \"Name\", \"Description\", \"Serial Number\", \"Location\", "
                     "\"Desk/User\", \"VendorID\", \"Make\", \"Model\", \"Purchase Date\", "
                     "\"Warranty Details\", \"Next Service\", \"Notes\", \"Status\" "
                     "FROM \"Computers\"")),
                 QStringList{
                     QStringLiteral(
                         "Name=WS-01|Description=Front desk PC|Serial Number=SN-77|"
                         "Location=Reception|Desk/User=Desk 3|VendorID=%1|Make=Dell|Model=OptiPlex|"
                         "Purchase Date=%2|Warranty Details=3 years|Next Service=2025-02-03|"
                         "Notes=line one\nline two|Status=Needs Checking")
                         .arg(second)
                         .arg(QDate::currentDate().toString(Qt::ISODate))});
        // The caller's object carries what was stored.
        QCOMPARE(computer->Name, QStringLiteral("WS-01"));
        // The dialog copies the stored values back into the caller's TComputer, including the
        // vendor resolved from the chosen row.
        QCOMPARE(computer->VendorID, second);
        QCOMPARE(computer->Notes,
                 (QStringList{QStringLiteral("line one"), QStringLiteral("line two")}));
    }

    void nameIsRequired_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("message");
        QTest::newRow("new") << false << QStringLiteral("You must enter a name for the computer");
        // The two dialogs word the message differently: only the edit one ends with a full stop.
        QTest::newRow("edit") << true << QStringLiteral("You must enter a name for the computer.");
    }

    void nameIsRequired()
    {
        QFETCH(bool, edit);
        QFETCH(QString, message);
        auto computer = freshComputer();
        const int id = edit ? machine(QStringLiteral("Old")) : -1;
        auto dialog = edit ? openEdit(id) : openNew(*computer);
        enter(dialog.get(), QStringLiteral("ebName"), QString());
        enter(dialog.get(), QStringLiteral("ebSerialNumber"), QStringLiteral("typed serial"));
        // Return in a single-line field reaches the dialog's OK, which must refuse the blank name
        // without closing the dialog.
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("ebSerialNumber")),
                        Qt::Key_Return);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        QVERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebSerialNumber")),
                 QStringLiteral("typed serial"));
        // Nothing is written on refusal: the new dialog adds no row, and the edit dialog leaves
        // the seeded name "Old" as it was.
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"Name\" FROM \"Computers\"")),
                 edit ? QStringList{QStringLiteral("Name=Old")} : QStringList());
    }

    void datesOfTheMachineAndItsParts_data()
    {
        // An invalid date means the box ends blank, so the stored value is no date.
        QTest::addColumn<QDate>("nextService"); // invalid: the box is cleared
        QTest::addColumn<QDate>("purchased");
        QTest::addColumn<bool>("byButton"); // cleared with the clear buttons, else emptied
        QTest::newRow("both dates") << QDate(2025, 5, 1) << QDate(2024, 1, 15) << false;
        // Both dates are blanked with the clear buttons, SpeedButton1 and SpeedButton2.
        QTest::newRow("cleared by the buttons") << QDate() << QDate() << true;
        // The boxes are blanked by clearing the DateBox directly, leaving only the empty input
        // mask.
        QTest::newRow("bare masks") << QDate() << QDate() << false;
        QTest::newRow("only next service") << QDate(2025, 5, 1) << QDate() << true;
    }

    void datesOfTheMachineAndItsParts()
    {
        QFETCH(QDate, nextService);
        QFETCH(QDate, purchased);
        QFETCH(bool, byButton);
        auto computer = freshComputer();
        // Preset so the test can see that the dialog shows the object's next service and that a
        // cleared box overwrites it.
        computer->setNextService(QDate(2030, 1, 1));
        std::vector<std::unique_ptr<TPart>> parts;
        for (int i = 0; i < 3; ++i) {
            parts.push_back(std::make_unique<TPart>());
            parts.back()->Description = QStringLiteral("Part %1").arg(i);
            parts.back()->VendorID = -1;
            // Every part starts with a purchase date (2001-01-01) unlike any the rows enter, so
            // the checks below prove the machine's date was copied to each part.
            parts.back()->setPurchaseDate(QDate(2001, 1, 1));
            computer->Parts.Add(parts.back().get());
        }
        auto dialog = openNew(*computer);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("deNextService")),
                 shown(dialog.get(), "deNextService", QDate(2030, 1, 1)));
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-02"));
        // The date is entered as text for a valid date. For an invalid one, the box is blanked by
        // its clear button or directly, depending on byButton.
        const auto set = [&](const char* box, const char* button, const QDate& date) {
            if (date.isValid())
                enter(dialog.get(), QLatin1String(box), shown(dialog.get(), box, date));
            else if (byButton)
                click(dialog.get(), button);
            else
                dateBox(dialog.get(), box)->clear();
            // Checks the box reads as blank before OK, so a failure is caught at the box and not
            // only in the stored row.
            if (!date.isValid())
                QVERIFY(dateBox(dialog.get(), box)->isBlank());
        };
        set("deNextService", "SpeedButton1", nextService);
        set("deDatePurchased", "SpeedButton2", purchased);
        click(dialog.get(), "btnOK");
        QVERIFY(!dialog->isVisible());

        // The object keeps dates as doubles. DateToDouble of nullopt is the number the dialog
        // writes for a blank purchase date, here for each part as well as for the machine.
        const double expectedPurchase =
            DateToDouble(purchased.isValid() ? std::optional<QDate>(purchased) : std::nullopt);
        QCOMPARE(computer->nextService(),
                 nextService.isValid() ? std::optional<QDate>(nextService) : std::nullopt);
        QCOMPARE(computer->PurchaseDate, expectedPurchase);
        for (const auto& part : parts)
            QCOMPARE(part->PurchaseDate, expectedPurchase);
        const QString stored =
            purchased.isValid() ? purchased.toString(Qt::ISODate) : QStringLiteral("NULL");
        // DISTINCT must give exactly one row: all three parts share the machine's purchase date,
        // or NULL when the box was blanked.
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT DISTINCT \"Purchase Date\" FROM \"Components\"")),
            QStringList{QStringLiteral("Purchase Date=") + stored});
    }

    void invalidInputIsRefused_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a date")
            << QStringLiteral("deDatePurchased") << QStringLiteral("99/99/9999")
            << QStringLiteral("Date Purchased: '99/99/9999' is not a valid date.");
        // A two-digit year is refused and not widened to a full year.
        QTest::newRow("two-digit year")
            << QStringLiteral("deNextService") << QStringLiteral("01/02/25")
            << QStringLiteral("Next Service: '01/02/25' is not a valid date.");
        // Text that matches no vendor in the list is refused. It is not saved as free text.
        QTest::newRow("vendor not in the list")
            << QStringLiteral("leVendor") << QStringLiteral("Nobody Ltd")
            << QStringLiteral("Vendor: There is no vendor 'Nobody Ltd'. Choose a vendor from "
                              "the list, or add one with the button beside the box.");
    }

    void invalidInputIsRefused()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, message);
        // One vendor exists so the vendor box has a list, and "Nobody Ltd" fails for not matching
        // it, not for an empty list.
        vendor(QStringLiteral("Acme Ltd"));
        auto computer = freshComputer();
        // Kept to prove a refused OK does not copy the purchase date, or anything else, into the
        // caller's object.
        const double purchase = computer->PurchaseDate;
        auto dialog = openNew(*computer);
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-03"));
        QWidget* box = dialog->findChild<QWidget*>(control);
        // The vendor box is typed into with real key presses on its line edit, so the text arrives
        // as user input. Other controls take their text through enter().
        if (auto* lookup = qobject_cast<LookupBox*>(box)) {
            lookup->setFocus();
            QTest::keyClicks(lookup->lineEdit(), text);
        } else {
            enter(dialog.get(), control, text);
        }
        click(dialog.get(), "btnOK");

        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        QVERIFY(dialog->isVisible());
        // The refused text stays in the control so the user can correct it.
        QCOMPARE(textOf(dialog.get(), control), text);
        QCOMPARE(machineCount(), 0);
        // Nothing reached the caller's object.
        QCOMPARE(computer->Name, QString());
        QCOMPARE(computer->PurchaseDate, purchase);
    }

    void typedVendor_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // whose ID is stored; empty: none (-1)
        QTest::newRow("exact") << QStringLiteral("Acme Ltd") << QStringLiteral("Acme Ltd");
        QTest::newRow("other letter case")
            << QStringLiteral("aCME ltd") << QStringLiteral("Acme Ltd");
        QTest::newRow("blank") << QString() << QString();
    }

    void typedVendor()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Added first and sharing the words of "Acme Ltd" in another letter case, so a vendor
        // matched by prefix alone would pick this one and fail the check.
        vendor(QStringLiteral("ACME LTD Holdings"));
        const int acme = vendor(QStringLiteral("Acme Ltd"));
        auto computer = freshComputer();
        auto dialog = openNew(*computer);
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-04"));
        auto* box = dialog->findChild<LookupBox*>(QStringLiteral("leVendor"));
        box->setFocus();
        QTest::keyClicks(box->lineEdit(), typed);
        click(dialog.get(), "btnOK");
        // A blank vendor box raises no message: it stores -1 as the vendor.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"VendorID\" FROM \"Computers\"")).toInt(),
                 expected.isEmpty() ? -1 : acme);
    }

    void suggestionsFollowTheLookupSwitch_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void suggestionsFollowTheLookupSwitch()
    {
        QFETCH(bool, on);
        {
            SettingsStore settings;
            // The store is scoped so it is finished with before any dialog is made and reads the
            // switch.
            settings.writeInteger(QStringLiteral("Computer Lookups"), on ? 1 : 0);
        }
        vendor(QStringLiteral("Acme"));
        machine(QStringLiteral("A"), QStringLiteral("HP"));
        machine(QStringLiteral("B"), QStringLiteral("Dell"));
        machine(QStringLiteral("C"), QStringLiteral("HP"));
        // D has no make. With A–C, the makes are HP, Dell, HP, so the suggestions when on are the
        // two distinct makes, Dell before HP, with no blank entry.
        const int id = machine(QStringLiteral("D"));
        auto computer = freshComputer();
        auto created = openNew(*computer);
        auto edited = openEdit(id);
        for (RecordDialog* dialog : {created.get(), edited.get()}) {
            QCOMPARE(dialog->findChild<SuggestBox*>(QStringLiteral("ebMake"))->suggestions(),
                     on ? (QStringList{QStringLiteral("Dell"), QStringLiteral("HP")})
                        : QStringList());
            // The name field takes no suggestions whatever the switch says, and the vendor box
            // lists the one vendor either way.
            QCOMPARE(dialog->findChild<SuggestBox*>(QStringLiteral("ebName")), nullptr);
            QCOMPARE(dialog->findChild<LookupBox*>(QStringLiteral("leVendor"))->count(), 1);
        }
        // Free text is stored as typed, letter case and all.
        enter(created.get(), QStringLiteral("ebName"), QStringLiteral("E"));
        // "hp" differs only in letter case from the suggested HP, and must be stored as typed.
        enter(created.get(), QStringLiteral("ebMake"), QStringLiteral("hp"));
        click(created.get(), "btnOK");
        QCOMPARE(m_data->value(
                     QStringLiteral("SELECT \"Make\" FROM \"Computers\" WHERE \"Name\" = 'E'")),
                 QVariant(QStringLiteral("hp")));
    }

    void editShowsTheRowAndWritesOnlyItsChanges()
    {
        const int id = machine(QStringLiteral("WS-05"), QStringLiteral("HP"));
        auto dialog = openEdit(id);
        QCOMPARE(textOf(dialog.get(), QStringLiteral("deNextService")),
                 shown(dialog.get(), "deNextService", QDate(2024, 6, 1)));
        // The machine was seeded with today's purchase date (from freshComputer), so this box is
        // filled. The vendor box is blank because the machine was seeded with VendorID -1.
        QVERIFY(dateBox(dialog.get(), "deDatePurchased")->date().has_value());
        QVERIFY(dialog->findChild<LookupBox*>(QStringLiteral("leVendor"))->isBlank());
        QCOMPARE(textOf(dialog.get(), QStringLiteral("cboStatus")), QStringLiteral("OK"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memNotes")), QStringLiteral("old notes"));

        // Another user changes the notes meanwhile; the dialog leaves them alone.
        m_data->otherUser(
            QStringLiteral("UPDATE \"Computers\" SET \"Notes\" = 'theirs' WHERE \"ID\" = ?"), {id});
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-05b"));
        // SpeedButton1 clears the next service, which the row must then hold as NULL.
        click(dialog.get(), "SpeedButton1");
        click(dialog.get(), "btnOK");
        QVERIFY(!dialog->isVisible());
        // Notes must read "theirs": the dialog writes only the columns changed in it (name and
        // next service), so the other user's write to Notes survives.
        QCOMPARE(m_data->rows(
                     QStringLiteral("SELECT \"Name\", \"Make\", \"Next Service\", \"VendorID\", "
                                    "\"Notes\", \"Status\" FROM \"Computers\" WHERE \"ID\" = ?"),
                     {id}),
                 QStringList{QStringLiteral("Name=WS-05b|Make=HP|Next Service=NULL|"
                                            "VendorID=-1|Notes=theirs|Status=OK")});
    }

    void editOfADeletedMachineDoesNotOpen()
    {
        const int id = machine(QStringLiteral("Gone"));
        // Deleted so that the edit dialog finds no row and must report it.
        RecordLibraries::DeleteComputer(id);
        bool opened = false;
        // Detects any modal dialog opening; opened turns true only if one does.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        ShowEditComputerDialog(nullptr, id);
        // No dialog opened, so the poller still exists and is deleted here. If it had run, it
        // would already be gone and the QPointer would be null, which delete takes as a no-op.
        delete watch.data();
        QVERIFY(!opened);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This machine no longer exists: another user may have deleted it.")});
    }

    void cancelStoresNothing()
    {
        const int id = machine(QStringLiteral("Kept"));
        const QString all = QStringLiteral("SELECT * FROM \"Computers\"");
        // A snapshot of every column of every row, compared after both dialogs are cancelled.
        const QStringList before = m_data->rows(all);
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebName"), QStringLiteral("Changed"));
            click(d, "btnCancel");
        });
        ShowEditComputerDialog(nullptr, id);
        auto computer = freshComputer();
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebName"), QStringLiteral("New one"));
            // Esc pressed inside the memo must still cancel the whole dialog.
            QTest::keyClick(d->findChild<QWidget*>(QStringLiteral("memNotes")), Qt::Key_Escape);
        });
        // The caller's object must stay untouched by a cancelled new dialog, as checked below.
        ShowNewComputerDialog(nullptr, *computer);
        QCOMPARE(m_data->rows(all), before);
        QCOMPARE(computer->Name, QString());
    }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        // "line": the key inserts a line break and the dialog stays open. "help": help opens with
        // the dialog still showing.
        QTest::addColumn<QString>("outcome"); // "line", "ok", "cancel" or "help"
        const auto row = [](const char* name, const char* control, Qt::Key key,
                            const char* outcome) {
            QTest::newRow(name) << QString::fromLatin1(control) << int(key)
                                << QString::fromLatin1(outcome);
        };
        row("Enter in notes", "memNotes", Qt::Key_Return, "line");
        row("Enter in status", "cboStatus", Qt::Key_Return, "ok");
        row("Enter in a date box", "deNextService", Qt::Key_Return, "ok");
        row("Enter in the vendor box", "leVendor", Qt::Key_Return, "ok");
        row("Enter in a suggestion box", "ebMake", Qt::Key_Return, "ok");
        row("Esc in the vendor box", "leVendor", Qt::Key_Escape, "cancel");
        row("Esc in notes", "memNotes", Qt::Key_Escape, "cancel");
        // A focused button is pressed by Enter, whichever it is.
        row("Enter on OK", "btnOK", Qt::Key_Return, "ok");
        // Enter on a focused Cancel cancels instead of triggering the default OK. The keypad Enter
        // row below checks the same.
        row("Enter on Cancel", "btnCancel", Qt::Key_Return, "cancel");
        row("keypad Enter on Cancel", "btnCancel", Qt::Key_Enter, "cancel");
        row("Enter on Help", "btnHelp", Qt::Key_Return, "help");
    }

    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        QList<int> help;
        // Each help context the dialog asks for is recorded in help, so the test can check that
        // only Enter on Help asked and with which number.
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto computer = freshComputer();
        auto dialog = openNew(*computer);
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-06"));
        QWidget* target = dialog->findChild<QWidget*>(control);
        target->setFocus();
        // Lookup and date boxes may pass focus on to an inner widget. The key is sent to the
        // widget that holds the focus, and that widget is checked to be the control or its proxy.
        QWidget* receiver = QApplication::focusWidget();
        QCOMPARE(receiver, target->focusProxy() ? target->focusProxy() : target);
        QTest::keyClick(receiver, Qt::Key(key));
        // Uninstalled before the checks: a failing QCOMPARE returns early and would otherwise
        // leave the recorder pointing at this function's local list.
        HelpService::install(nullptr);
        // Every outcome other than "line" and "help" must close the dialog. Only "ok" adds the one
        // row.
        const bool staysOpen = outcome == QLatin1String("line") || outcome == QLatin1String("help");
        QCOMPARE(dialog->isVisible(), staysOpen);
        QCOMPARE(machineCount(), outcome == QLatin1String("ok") ? 1 : 0);
        // 10 is the same context windows_data gives for the new dialog's Help button.
        QCOMPARE(help, outcome == QLatin1String("help") ? QList<int>{10} : QList<int>{});
        // The memo starts empty, so one Return leaves exactly a newline in it.
        if (outcome == QLatin1String("line"))
            QCOMPARE(textOf(dialog.get(), control), QStringLiteral("\n"));
    }

    // Typing into a dialog just opened, with no focus set by anyone, fills its first field.
    void typingGoesToTheFirstField_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new") << false;
        QTest::newRow("edit") << true;
    }
    void typingGoesToTheFirstField()
    {
        QFETCH(bool, edit);
        auto computer = freshComputer();
        auto dialog = edit ? openEdit(machine(QStringLiteral("Old"))) : openNew(*computer);
        QVERIFY(dialog);
        // The test itself sets no focus: whichever widget the dialog focused on showing must be
        // the name field, or inside it.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QStringLiteral("WS-09"));
        // On failure, the message names the widget that had the focus instead.
        QVERIFY2(textOf(dialog.get(), QStringLiteral("ebName")).contains(QStringLiteral("WS-09")),
                 qPrintable(focused->objectName()));
    }

    // An object whose vendor key names no vendor (a caller that never set it) shows a blank
    // box, and a blank box stores no vendor: every column of the row is as entered.
    void newMachineWithoutVendorStoresNone()
    {
        vendor(QStringLiteral("Acme"));
        // Only the dates are set, to -1.0, so the vendor key stays at the default of a freshly
        // made object.
        TComputer computer; // VendorID as a fresh object has it
        computer.NextService = -1.0;
        computer.PurchaseDate = -1.0;
        auto dialog = openNew(computer);
        QVERIFY(dialog->findChild<LookupBox*>(QStringLiteral("leVendor"))->isBlank());
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-10"));
        click(dialog.get(), "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // The fresh database gives the row ID 1. Fields left untouched store NULL, not empty text,
        // and the blank vendor box stores -1.
        QCOMPARE(m_data->rows(QStringLiteral("SELECT * FROM \"Computers\"")),
                 QStringList{QStringLiteral(
                     "ID=1|Name=WS-10|Description=NULL|Serial Number=NULL|Location=NULL|"
                     "Desk/User=NULL|VendorID=-1|Make=NULL|Model=NULL|Purchase Date=NULL|"
                     "Warranty Details=NULL|Next Service=NULL|Notes=NULL|Status=NULL")});
    }

    // At the least width all three buttons show whole.
    void buttonsFitTheLeastWidth()
    {
        auto computer = freshComputer();
        auto dialog = openNew(*computer);
        // The dialog is shrunk to its minimum width. QTRY_COMPARE waits for the resize to settle
        // at the 200 pixels that windows checks as the minimum.
        dialog->resize(dialog->minimumWidth(), dialog->height());
        QTRY_COMPARE(dialog->width(), 200);
        for (const char* name : {"btnOK", "btnCancel", "btnHelp"}) {
            auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
            // The button's rectangle in dialog coordinates must lie wholly inside the dialog.
            const QRect shown = QRect(button->mapTo(dialog.get(), QPoint(0, 0)), button->size());
            QVERIFY2(dialog->rect().contains(shown), name);
            // Each button's width must be at least its text width in its own font, plus 8 pixels
            // of margin.
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()) + 8,
                     name);
        }
    }

    // The vendor typed or chosen before stays; the new one is listed to choose.
    void addingAVendorKeepsTheVendorBox()
    {
        vendor(QStringLiteral("Acme"));
        auto computer = freshComputer();
        auto dialog = openNew(*computer);
        enter(dialog.get(), QStringLiteral("ebName"), QStringLiteral("WS-07"));
        // Row 0 is the only vendor, Acme, chosen before the new-vendor dialog opens.
        choose(dialog.get(), QStringLiteral("leVendor"), 0);
        onNextModal([](QDialog* d) {
            QCOMPARE(d->objectName(), QStringLiteral("frmNewVendor"));
            enter(d, QStringLiteral("ebOrganisation"), QStringLiteral("Brand New Ltd"));
            click(d, "btnOK");
        });
        // btnNewvendor opens the new-vendor dialog modally; the queued script fills it in and
        // saves the new vendor.
        click(dialog.get(), "btnNewvendor");
        auto* box = dialog->findChild<LookupBox*>(QStringLiteral("leVendor"));
        QCOMPARE(box->currentText(), QStringLiteral("Acme"));
        // The list is reloaded with the new vendor, but the earlier choice of Acme stays selected
        // and is the one stored.
        QCOMPARE(box->count(), 2);
        QVERIFY(box->findText(QStringLiteral("Brand New Ltd")) >= 0);
        click(dialog.get(), "btnOK");
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"Organisation\" FROM \"Computers\" JOIN "
                                              "\"Vendors\" ON \"Vendors\".\"ID\" = \"VendorID\"")),
                 QVariant(QStringLiteral("Acme")));
    }

    void windows_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("helpButton");
        QTest::addColumn<QString>("section");
        // The new dialog asks for help context 10 and the edit dialog for 200. Each keeps its size
        // and place under its own settings section.
        QTest::newRow("new") << false << QStringLiteral("New Machine") << 10
                             << QStringLiteral("VX_Dlg_NewComputer");
        QTest::newRow("edit") << true << QStringLiteral("Machine Details") << 200
                              << QStringLiteral("VX_Dlg_EditComputer");
    }

    void windows()
    {
        QFETCH(bool, edit);
        QFETCH(QString, caption);
        QFETCH(int, helpButton);
        QFETCH(QString, section);
        QList<int> help;
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto computer = freshComputer();
        // The edit case seeds a machine first, so openEdit has a row to load.
        auto dialog = edit ? openEdit(machine(QStringLiteral("WS-08"))) : openNew(*computer);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!dialog->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
        QCOMPARE(dialog->minimumWidth(), 200);
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("btnNewvendor"))->toolTip(),
                 QStringLiteral("Add a new vendor to databases"));
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("SpeedButton1"))->toolTip(),
                 QStringLiteral("Clear Service Schedule"));
        QCOMPARE(dialog->findChild<QWidget*>(QStringLiteral("SpeedButton2"))->toolTip(),
                 QStringLiteral("Clear Purchase Date"));
        // CharacterLimit::of gives the name field's limit of 50 characters.
        QCOMPARE(CharacterLimit::of(dialog->findChild<QLineEdit*>(QStringLiteral("ebName"))), 50);
        click(dialog.get(), "btnHelp");
        QWidget* make = dialog->findChild<QWidget*>(QStringLiteral("ebMake"));
        make->setFocus();
        QTest::keyClick(make, Qt::Key_F1);
        // The Help button gives the dialog's own context. F1 in the make field gives 22, the same
        // in both dialogs, recorded in that order.
        QCOMPARE(help, (QList<int>{helpButton, 22}));
        HelpService::install(nullptr);
        click(dialog.get(), "btnCancel");
        // Closing by Cancel still saves the form's size and place to the settings file.
        QVERIFY(formStored(section));
    }
};

CORVANTIS_TEST_MAIN(tst_ComputerDialogs)
#include "tst_ComputerDialogs.moc"
