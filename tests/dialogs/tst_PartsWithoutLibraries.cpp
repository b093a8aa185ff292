// Runs from a folder of its own that holds the project's libraries but no record library, so
// the loader finds none anywhere.

#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "InventoryObjects.h"
#include "TestMain.h"
#include "VX_dlg_MoveComponent.h"
#include "VX_dlg_NewPart.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "ui/LookupBox.h"

namespace {

// Counts how often the move dialog asked to log a service job; init resets it so each test starts
// at zero.
int logged = 0;

// Installed as the move dialog's service logger, it only counts each call and returns -1, so any
// non-zero count means a job reached the logging step.
int countLog(QWidget*, TServiceLog&)
{
    ++logged;
    return -1;
}

} // namespace

class tst_PartsWithoutLibraries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    // A newly created temporary directory is empty, so using it as the program folder leaves the
    // loader nothing to find.
    QTemporaryDir m_emptyFolder;

    // Exactly one message must have been shown, and it must begin with the loader's failure text;
    // on a mismatch the full message is printed.
    void expectLoadFailure()
    {
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY2(TestEnvironment::messages().last().startsWith(
                     QStringLiteral("[LoadLibrary Fail] GetLastError reports: ")),
                 qPrintable(TestEnvironment::messages().last()));
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::messages().clear();
        // Every test looks for its libraries in the empty folder, so each library load fails.
        ProgramFolder::setPath(m_emptyFolder.path());
        m_data = std::make_unique<TestDatabase>();
        logged = 0;
    }

    void cleanup() { m_data.reset(); }

    // The part library is found before any service job is logged: without it nothing is
    // logged, nothing moves, and the dialog stays open with the choice made.
    void moveWithoutThePartLibraryLogsNothing()
    {
        TfrmMoveComponent::setServiceLogger(&countLog);
        const int alpha = insertRow(m_data->db(), QStringLiteral("Computers"), {{"Name", "Alpha"}});
        const int bravo = insertRow(m_data->db(), QStringLiteral("Computers"), {{"Name", "Bravo"}});
        const int part = insertRow(m_data->db(), QStringLiteral("Components"),
                                   {{"Description", "Disk"}, {"ComputerID", alpha}});
        TfrmMoveComponent dialog(nullptr, part, alpha);
        QVERIFY(showActive(&dialog));
        auto* box = dialog.findChild<LookupBox*>(QStringLiteral("leComputer"));
        // Setting the index from code does not emit activated, so the signal is emitted by hand to
        // make the dialog react as though the user picked Bravo.
        box->setCurrentIndex(box->findText(QStringLiteral("Bravo")));
        Q_EMIT box->activated(box->currentIndex());
        click(&dialog, "btnOK");
        expectLoadFailure();
        QCOMPARE(logged, 0);
        QVERIFY(dialog.isVisible());
        // The failed load leaves the chosen computer in place, while the row still points at Alpha
        // and no Service row exists.
        QCOMPARE(box->id(), bravo);
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"ComputerID\" FROM \"Components\"")).toInt(),
                 alpha);
        QCOMPARE(m_data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 0);
        dialog.cancel();
    }

    // Without the template library New Part does not open.
    void partFromTemplateWithoutTheTemplateLibrary()
    {
        insertRow(m_data->db(), QStringLiteral("DefaultComponents"),
                  {{"Description", "Disk"}, {"ComputerID", -1}});
        int dialogs = 0;
        QPointer<QTimer> watch;
        // The first modal is the template picker: it arms a second watch before pressing Next, so
        // any dialog opened after the picker is counted.
        onNextModal([&](QDialog* picker) {
            watch = onNextModal([&](QDialog*) { ++dialogs; });
            QCOMPARE(textOf(picker, QStringLiteral("PartDescription")), QStringLiteral("Disk"));
            click(picker, "btnNext");
        });
        // The failed template library load ends the call with AppError instead of a New Part
        // dialog.
        QVERIFY_THROWS_EXCEPTION(AppError, NewPartFromTemplate(-1));
        // A short wait gives a late dialog time to appear; the watch is then deleted so it cannot
        // fire in a later test, and QPointer makes the delete harmless if the timer is already
        // gone.
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(dialogs, 0);
    }
};

CORVANTIS_TEST_MAIN(tst_PartsWithoutLibraries)
#include "tst_PartsWithoutLibraries.moc"
