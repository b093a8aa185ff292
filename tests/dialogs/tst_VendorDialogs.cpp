/*
 * Drives the New Vendor and Edit Vendor dialogs through their widgets, then checks the Vendors
 * table, the recorded message boxes and the recorded help requests. Each test gets a fresh
 * TestDatabase from init and seeds rows through the vendor helper. A dialog is opened either with
 * open, or modally through ShowNewVendorDialog or ShowEditVendorDialog with an onNextModal
 * callback that does the typing. Results are compared as "Column=value|…" strings read with
 * VendorColumns. Help requests are caught by installing a RecordingHelp over a local list and
 * installing null again afterwards.
 */
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "VX_Dlg_EditVendor.h"
#include "VX_Dlg_NewVendor.h"
#include "core/ProgramFolder.h"

namespace {
// Fixed column list shared by the row comparisons; the trailing space lets a WHERE clause be
// appended directly, as the edit test does.
const QString VendorColumns =
    QStringLiteral("SELECT \"Organisation\", \"Contact\", \"Phone\", \"Fax\", \"E-mail\", "
                   "\"Postal Address\", \"Physical Address\", \"Notes\" FROM \"Vendors\" ");
} // namespace

// Qt Test calls init before and cleanup after each test function, so no test sees another's rows
// or messages.
class tst_VendorDialogs : public QObject
{
    Q_OBJECT

private:
    // Created in init and destroyed in cleanup, so each test starts on its own database.
    std::unique_ptr<TestDatabase> m_data;

    // Stores a vendor through the library rather than a dialog and returns its key. The fixed
    // two-line postal address is what the edit test expects back in memPostalAddress.
    int vendor(const QString& organisation, const QString& contact = QString())
    {
        TVendor v;
        v.Organisation = organisation;
        v.Contact = contact;
        v.PostalAddress = QStringList{QStringLiteral("PO Box 7"), QStringLiteral("Harwich")};
        return RecordLibraries::NewVendor(v);
    }

    // Counts every vendor row; tests compare it before and after a dialog to tell whether a row
    // was added.
    int vendorCount()
    {
        return m_data->value(QStringLiteral("SELECT count(*) FROM \"Vendors\"")).toInt();
    }

    // A dialog of either kind, shown; the Edit one on the vendor with key editId.
    std::unique_ptr<RecordDialog> open(bool edit, int editId = -1)
    {
        // The Edit dialog loads its row through locateRecord before it is shown; an unknown key
        // makes open return null.
        std::unique_ptr<RecordDialog> dialog;
        if (edit) {
            auto* e = new TfrmEditVendor;
            dialog.reset(e);
            if (!e->locateRecord(editId))
                return nullptr;
        } else {
            dialog = std::make_unique<TfrmNewVendor>();
        }
        // A dialog that fails to become active only warns, so the later assertions report what
        // actually went wrong.
        if (!showActive(dialog.get()))
            qWarning("The dialog did not become active");
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        // Messages are recorded across the whole run, so clearing them makes each test's message
        // checks see only its own boxes.
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup() { m_data.reset(); }

    // The callback runs once the modal New Vendor dialog is up; it fills every field and presses
    // OK, and the stored row shows what reached the library.
    void newVendorThroughItsEntryLandsAsARow()
    {
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebOrganisation"), QStringLiteral("Harbour Supplies"));
            enter(d, QStringLiteral("ebContact"), QStringLiteral("Ann Pryce"));
            enter(d, QStringLiteral("ebPhone"), QStringLiteral("01 234"));
            enter(d, QStringLiteral("ebFax"), QStringLiteral("01 235"));
            enter(d, QStringLiteral("ebEmail"), QStringLiteral("ann@harbour.test"));
            enter(d, QStringLiteral("memPostalAddress"), QStringLiteral("PO Box 1\nPortsmouth"));
            enter(d, QStringLiteral("memNotes"), QStringLiteral("Net 30\n"));
            click(d, "btnOK");
        });
        // The test expects ShowNewVendorDialog to return QDialog::Rejected here, so the saved row
        // below is what proves the entry.
        QCOMPARE(ShowNewVendorDialog(nullptr), int(QDialog::Rejected));
        // An empty list means the valid entry raised no message box.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // The address reaches the library as two lines; a final line break adds no line.
        QCOMPARE(m_data->rows(VendorColumns),
                 QStringList{QStringLiteral(
                     "Organisation=Harbour Supplies|Contact=Ann Pryce|Phone=01 234|Fax=01 235|"
                     "E-mail=ann@harbour.test|Postal Address=PO Box 1\nPortsmouth|"
                     "Physical Address=NULL|Notes=Net 30")});
    }

    // An empty organisation is refused, with wording that differs between the two dialogs; an
    // organisation of blanks only is accepted, which an empty expected message marks.
    void organisationIsRequired_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("organisation");
        QTest::addColumn<QString>("message");
        QTest::newRow("new, empty")
            << false << QString() << QStringLiteral("You must enter an Organisation");
        QTest::newRow("edit, empty")
            << true << QString()
            << QStringLiteral("You must enter an organisation for the vendor.");
        QTest::newRow("new, blanks only") << false << QStringLiteral("   ") << QString();
        QTest::newRow("edit, blanks only") << true << QStringLiteral("   ") << QString();
    }

    void organisationIsRequired()
    {
        QFETCH(bool, edit);
        QFETCH(QString, organisation);
        QFETCH(QString, message);
        // In edit mode the row starts as "Old name", so a refused save can be told apart from one
        // that overwrote it.
        const int id = edit ? vendor(QStringLiteral("Old name")) : -1;
        const int before = vendorCount();
        auto dialog = open(edit, id);
        enter(dialog.get(), QStringLiteral("ebOrganisation"), organisation);
        enter(dialog.get(), QStringLiteral("ebContact"), QStringLiteral("Typed contact"));
        click(dialog.get(), "btnOK");

        // Reads the organisation of the highest ID, which is the row just added in new mode and
        // the only row in edit mode.
        const QString stored =
            m_data
                ->value(
                    QStringLiteral("SELECT \"Organisation\" FROM \"Vendors\" ORDER BY \"ID\" DESC"))
                .toString();
        // Accepted case: the dialog closes, the blanks are stored exactly as typed, and only the
        // New dialog adds a row.
        if (message.isEmpty()) {
            QVERIFY(!dialog->isVisible());
            QCOMPARE(stored, organisation);
            QCOMPARE(vendorCount(), edit ? before : before + 1);
            return;
        }
        // Exactly one box was shown and it was the expected one.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        QCOMPARE(TestEnvironment::messages().last(), message);
        // On refusal the dialog stays open with the other typed field intact, so the user can
        // correct the organisation without retyping.
        QVERIFY(dialog->isVisible());
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebContact")),
                 QStringLiteral("Typed contact"));
        QCOMPARE(vendorCount(), before);
        if (edit)
            QCOMPARE(stored, QStringLiteral("Old name"));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        // The Help button row uses a fourth outcome, "help", which keeps the dialog open and
        // records a help request.
        QTest::addColumn<QString>("outcome"); // "line", "ok" or "cancel"
        QTest::newRow("Enter in postal address")
            << QStringLiteral("memPostalAddress") << int(Qt::Key_Return) << QStringLiteral("line");
        QTest::newRow("Enter in notes")
            << QStringLiteral("memNotes") << int(Qt::Key_Return) << QStringLiteral("line");
        QTest::newRow("Enter in phone")
            << QStringLiteral("ebPhone") << int(Qt::Key_Return) << QStringLiteral("ok");
        QTest::newRow("keypad Enter in organisation")
            << QStringLiteral("ebOrganisation") << int(Qt::Key_Enter) << QStringLiteral("ok");
        QTest::newRow("Esc in notes")
            << QStringLiteral("memNotes") << int(Qt::Key_Escape) << QStringLiteral("cancel");
        QTest::newRow("Esc in e-mail")
            << QStringLiteral("ebEmail") << int(Qt::Key_Escape) << QStringLiteral("cancel");
        QTest::newRow("Enter on OK")
            << QStringLiteral("btnOK") << int(Qt::Key_Return) << QStringLiteral("ok");
        QTest::newRow("Enter on Cancel")
            << QStringLiteral("btnCancel") << int(Qt::Key_Return) << QStringLiteral("cancel");
        QTest::newRow("Enter on Help")
            << QStringLiteral("btnHelp") << int(Qt::Key_Return) << QStringLiteral("help");
    }

    void keys()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        // RecordingHelp appends each requested help id to this list.
        QList<int> help;
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        auto dialog = open(false);
        // An organisation is typed first, so a key that means OK can actually store a row rather
        // than be refused.
        enter(dialog.get(), QStringLiteral("ebOrganisation"), QStringLiteral("Acme"));
        QWidget* target = dialog->findChild<QWidget*>(control);
        target->setFocus();
        // Memos get text with the cursor at the end, so an Enter that inserts a line break turns
        // "first" into "first\n".
        if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) {
            memo->setPlainText(QStringLiteral("first"));
            memo->moveCursor(QTextCursor::End);
        }
        QTest::keyClick(target, Qt::Key(key));
        // Uninstalled before any assertion can return early, so the service never keeps a pointer
        // to the local list after the test ends.
        HelpService::install(nullptr);

        // A line break in a memo and a Help request both leave the dialog open; OK and Cancel
        // close it.
        const bool staysOpen = outcome == QLatin1String("line") || outcome == QLatin1String("help");
        QCOMPARE(dialog->isVisible(), staysOpen);
        // The database starts with no vendors, so only an OK outcome leaves exactly one row.
        QCOMPARE(vendorCount(), outcome == QLatin1String("ok") ? 1 : 0);
        // Only the Help button row expects a request, with id 80.
        QCOMPARE(help, outcome == QLatin1String("help") ? QList<int>{80} : QList<int>{});
        if (outcome == QLatin1String("line"))
            QCOMPARE(textOf(dialog.get(), control), QStringLiteral("first\n"));
    }

    // Typing into a dialog just opened, with no focus set by anyone, fills "Organisation".
    void typingGoesToTheFirstField()
    {
        auto dialog = open(false);
        // Whatever widget the dialog focused on showing receives the keystrokes, which fails if
        // nothing has focus.
        QWidget* focused = QApplication::focusWidget();
        QVERIFY(focused);
        QTest::keyClicks(focused, QStringLiteral("Acme"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebOrganisation")), QStringLiteral("Acme"));
    }

    void cancelStoresNothing_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::newRow("new") << false;
        QTest::newRow("edit") << true;
    }

    void cancelStoresNothing()
    {
        QFETCH(bool, edit);
        // Edit mode starts from a row with a contact, so both the changed organisation and the
        // cleared contact would show if Cancel stored them.
        const int id = edit ? vendor(QStringLiteral("Acme"), QStringLiteral("Bo")) : -1;
        // Snapshot of the whole table; Cancel must leave every row as it was.
        const QStringList before = m_data->rows(VendorColumns);
        auto dialog = open(edit, id);
        enter(dialog.get(), QStringLiteral("ebOrganisation"), QStringLiteral("Changed"));
        enter(dialog.get(), QStringLiteral("ebContact"), QString());
        click(dialog.get(), "btnCancel");
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data->rows(VendorColumns), before);
    }

    void editShowsTheRowAndStoresTheChanges()
    {
        const int id = vendor(QStringLiteral("Acme"), QStringLiteral("Bo"));
        auto dialog = open(true, id);
        // Checks the loaded row first: the two-line address stored by vendor appears as two lines
        // in the memo.
        QCOMPARE(textOf(dialog.get(), QStringLiteral("ebOrganisation")), QStringLiteral("Acme"));
        QCOMPARE(textOf(dialog.get(), QStringLiteral("memPostalAddress")),
                 QStringLiteral("PO Box 7\nHarwich"));
        // Clears the contact and adds a physical address before OK, so both a removal and an
        // addition are stored.
        enter(dialog.get(), QStringLiteral("ebContact"), QString());
        enter(dialog.get(), QStringLiteral("memPhysicalAddress"),
              QStringLiteral("Unit 4\nDock Road"));
        click(dialog.get(), "btnOK");
        QVERIFY(!dialog->isVisible());
        // A cleared contact is stored empty; an address as one text with its line break.
        QCOMPARE(m_data->rows(VendorColumns + QStringLiteral("WHERE \"ID\" = ?"), {id}),
                 QStringList{QStringLiteral(
                     "Organisation=Acme|Contact=NULL|Phone=NULL|Fax=NULL|E-mail=NULL|"
                     "Postal Address=PO Box 7\nHarwich|Physical Address=Unit 4\nDock Road|"
                     "Notes=NULL")});
    }

    // The other user's SQL runs after the dialog has loaded the row and before OK. A change to
    // another column is kept alongside the dialog's change, OK with nothing typed keeps the other
    // user's value, and a change to the same column or a deletion refuses the save.
    void editAgainstAnotherUser_data()
    {
        QTest::addColumn<QString>("otherSql");
        QTest::addColumn<QString>("contact"); // typed into the dialog; null: left alone
        QTest::addColumn<QString>("message"); // start of the refusal; empty: stored
        QTest::addColumn<QString>("row");     // Contact and Phone afterwards; empty: no row
        QTest::newRow("other column changed meanwhile")
            << QStringLiteral("UPDATE \"Vendors\" SET \"Phone\" = '555'") << QStringLiteral("Cy")
            << QString() << QStringLiteral("Contact=Cy|Phone=555");
        QTest::newRow("nothing changed in the dialog")
            << QStringLiteral("UPDATE \"Vendors\" SET \"Contact\" = 'Zed'") << QString()
            << QString() << QStringLiteral("Contact=Zed|Phone=NULL");
        QTest::newRow("same column changed meanwhile")
            << QStringLiteral("UPDATE \"Vendors\" SET \"Contact\" = 'Zed'") << QStringLiteral("Cy")
            << QStringLiteral("Your changes were not saved: another user has changed or deleted")
            << QStringLiteral("Contact=Zed|Phone=NULL");
        QTest::newRow("deleted meanwhile")
            << QStringLiteral("DELETE FROM \"Vendors\"") << QStringLiteral("Cy")
            << QStringLiteral("Your changes were not saved: another user has changed or deleted")
            << QString();
    }

    void editAgainstAnotherUser()
    {
        QFETCH(QString, otherSql);
        QFETCH(QString, contact);
        QFETCH(QString, message);
        QFETCH(QString, row);
        const int id = vendor(QStringLiteral("Acme"), QStringLiteral("Bo"));
        // Loads Acme/Bo into the dialog before the other user acts.
        auto dialog = open(true, id);
        // The SQL has no WHERE clause; it affects only this vendor because it is the only row.
        m_data->otherUser(otherSql, {});
        // A null contact leaves the field untouched; an empty one would be typed as a clearing.
        if (!contact.isNull())
            enter(dialog.get(), QStringLiteral("ebContact"), contact);
        click(dialog.get(), "btnOK");

        // The dialog stays open only when the save is refused.
        QCOMPARE(dialog->isVisible(), !message.isEmpty());
        if (!message.isEmpty()) {
            // Only the start of the refusal is fixed, so startsWith is used and the full text is
            // printed on failure.
            QVERIFY2(TestEnvironment::messages().last().startsWith(message),
                     qPrintable(TestEnvironment::messages().last()));
            // After a refusal the typed contact is still in the field.
            QCOMPARE(textOf(dialog.get(), QStringLiteral("ebContact")), contact);
        }
        const QStringList rows = m_data->rows(
            QStringLiteral("SELECT \"Contact\", \"Phone\" FROM \"Vendors\" WHERE \"ID\" = ?"),
            {id});
        // An empty expected row means the vendor must be gone.
        QCOMPARE(rows, row.isEmpty() ? QStringList() : QStringList{row});
    }

    void editOfADeletedVendorDoesNotOpen()
    {
        const int id = vendor(QStringLiteral("Acme"));
        // The vendor is deleted before the dialog is asked for, so the Edit dialog has nothing to
        // load.
        m_data->otherUser(QStringLiteral("DELETE FROM \"Vendors\" WHERE \"ID\" = ?"), {id});
        bool opened = false;
        // The watch callback only records whether any modal dialog appeared.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        ShowEditVendorDialog(nullptr, id);
        // Removes the pending timer so it cannot fire in a later test; if the timer is already
        // gone, QPointer yields null and the delete does nothing.
        delete watch.data();
        QVERIFY(!opened);
        // The only feedback is this message; no dialog was opened.
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This vendor no longer exists: another user may have deleted it.")});
    }

    void vendorsOfOneOrganisationKeepTheirOwnRows()
    {
        // Two vendors share an organisation, so a save that picked its row by organisation rather
        // than by key would change the wrong one or both.
        const int first = vendor(QStringLiteral("Acme"), QStringLiteral("First"));
        const int second = vendor(QStringLiteral("Acme"), QStringLiteral("Second"));
        QVERIFY(first != second);
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebContact"), QStringLiteral("Changed"));
            click(d, "btnOK");
        });
        ShowEditVendorDialog(nullptr, second);
        QCOMPARE(m_data->rows(
                     QStringLiteral("SELECT \"ID\", \"Contact\" FROM \"Vendors\" ORDER BY \"ID\"")),
                 (QStringList{QStringLiteral("ID=%1|Contact=First").arg(first),
                              QStringLiteral("ID=%1|Contact=Changed").arg(second)}));
    }

    // Each dialog has its own caption, help id for its Help button and settings section.
    void windows_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("helpButton");
        QTest::addColumn<QString>("section");
        QTest::newRow("new") << false << QStringLiteral("Vendor Details") << 80
                             << QStringLiteral("VX_Dlg_NewVendor");
        QTest::newRow("edit") << true << QStringLiteral("Edit Vendor Details") << 250
                              << QStringLiteral("VX_Dlg_EditVendor");
    }

    void windows()
    {
        QFETCH(bool, edit);
        QFETCH(QString, caption);
        QFETCH(int, helpButton);
        QFETCH(QString, section);
        QList<int> help;
        HelpService::install(std::make_unique<RecordingHelp>(&help));
        // Edit mode needs an existing vendor to open on.
        auto dialog = open(edit, edit ? vendor(QStringLiteral("Acme")) : -1);
        QCOMPARE(dialog->windowTitle(), caption);
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(dialog->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // The Help button and F1 in the phone field each add one request, so the list must hold
        // the button's id followed by 5.
        click(dialog.get(), "btnHelp");
        dialog->findChild<QWidget*>(QStringLiteral("ebPhone"))->setFocus();
        QTest::keyClick(dialog->findChild<QWidget*>(QStringLiteral("ebPhone")), Qt::Key_F1);
        QCOMPARE(help, (QList<int>{helpButton, 5}));
        // The title bar's close discards like Cancel.
        enter(dialog.get(), QStringLiteral("ebOrganisation"), QStringLiteral("Closed"));
        // Closing through the window counts as Cancel, so the typed organisation must not be
        // stored.
        dialog->close();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(m_data
                     ->value(QStringLiteral("SELECT count(*) FROM \"Vendors\" WHERE "
                                            "\"Organisation\" = 'Closed'"))
                     .toInt(),
                 0);
        HelpService::install(nullptr);
        // The form must have written its settings under its own section; the settings file path is
        // printed on failure.
        QVERIFY2(formStored(section), qPrintable(TestEnvironment::settingsFile()));
    }
};

CORVANTIS_TEST_MAIN(tst_VendorDialogs)
#include "tst_VendorDialogs.moc"
