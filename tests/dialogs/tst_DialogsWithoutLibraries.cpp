// Runs from a folder of its own that holds the project's libraries but no record library, so
// the loader finds none anywhere (the program folder is on the other suites' loader path).

#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "TestMain.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_Dlg_NewVendor.h"
#include "core/ProgramFolder.h"

// Checks how the New Vendor and New Computer dialogs behave when no record library can be loaded.
// Each test fills in fields and presses OK. It then expects a single error message carrying the
// loader's failure prefix, the dialog still open, the typed text unchanged, and no row in the
// Vendors or Computers table. The computer test also expects the TComputer it passed in, and the
// part in its list, to keep their name, model and purchase dates. init runs before each test to
// clear the message log, point the program folder at the empty folder and make a fresh database;
// cleanup drops the database.
class tst_DialogsWithoutLibraries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    // Stays empty for the whole run; init points the program folder at it before any dialog
    // exists, so each dialog's library lookup searches a folder with nothing in it.
    QTemporaryDir m_emptyFolder;

    // Shared check after OK. Exactly one message must have been shown, of error kind, and the
    // latest text must start with the loader prefix (QVERIFY2 prints the full text if it does
    // not). The dialog must still be visible, so the failure did not close it.
    void expectLoadFailure(RecordDialog* dialog)
    {
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QCOMPARE(TestEnvironment::messages().shown().first().kind,
                 ScriptedMessageService::Kind::Error);
        QVERIFY2(TestEnvironment::messages().last().startsWith(
                     QStringLiteral("[LoadLibrary Fail] GetLastError reports: ")),
                 qPrintable(TestEnvironment::messages().last()));
        QVERIFY(dialog->isVisible());
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::messages().clear();
        // Set before the database and the dialogs are made, so every library lookup in the test
        // uses the empty folder.
        ProgramFolder::setPath(m_emptyFolder.path());
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup() { m_data.reset(); }

    void newVendorKeepsTheDialogAndItsInput()
    {
        TfrmNewVendor dialog;
        QVERIFY(showActive(&dialog));
        enter(&dialog, QStringLiteral("ebOrganisation"), QStringLiteral("Harbour Supplies"));
        enter(&dialog, QStringLiteral("memNotes"), QStringLiteral("call first"));
        click(&dialog, "btnOK");
        expectLoadFailure(&dialog);
        QCOMPARE(textOf(&dialog, QStringLiteral("ebOrganisation")),
                 QStringLiteral("Harbour Supplies"));
        QCOMPARE(textOf(&dialog, QStringLiteral("memNotes")), QStringLiteral("call first"));
        // No vendor row reached the table, so the failed load stored nothing.
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Vendors\"")).toInt(), 0);
    }

    void newMachineKeepsTheDialogAndLeavesTheObjectAsItWas()
    {
        TComputer computer;
        computer.Name = QStringLiteral("From template");
        computer.VendorID = -1;
        computer.NextService = -1.0;
        computer.setPurchaseDate(QDate(2020, 2, 2));
        TPart part;
        part.setPurchaseDate(QDate(2019, 9, 9));
        // The list receives the address of a part on this stack frame, which is read back below to
        // show that the failed OK wrote nothing into it.
        computer.Parts.Add(&part);

        TfrmNewComputer dialog(nullptr, computer);
        QVERIFY(showActive(&dialog));
        enter(&dialog, QStringLiteral("ebName"), QStringLiteral("Typed name"));
        enter(&dialog, QStringLiteral("ebModel"), QStringLiteral("Typed model"));
        // One more change on the form before OK; whatever it sets, the checks below require the
        // passed computer and its part to keep their original values.
        click(&dialog, "SpeedButton2");
        click(&dialog, "btnOK");
        expectLoadFailure(&dialog);
        QCOMPARE(textOf(&dialog, QStringLiteral("ebName")), QStringLiteral("Typed name"));
        QCOMPARE(textOf(&dialog, QStringLiteral("ebModel")), QStringLiteral("Typed model"));
        QCOMPARE(computer.Name, QStringLiteral("From template"));
        QCOMPARE(computer.Model, QString());
        QCOMPARE(computer.purchaseDate(), std::optional<QDate>(QDate(2020, 2, 2)));
        QCOMPARE(part.purchaseDate(), std::optional<QDate>(QDate(2019, 9, 9)));
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Computers\"")).toInt(), 0);
        // Closed by hand, because the failed OK left it open.
        dialog.cancel();
    }
};

CORVANTIS_TEST_MAIN(tst_DialogsWithoutLibraries)
#include "tst_DialogsWithoutLibraries.moc"
