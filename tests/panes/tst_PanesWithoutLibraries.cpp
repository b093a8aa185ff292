// The panes' commands when the record libraries are missing: this suite runs from a folder of
// its own that holds the project's libraries but no record library.

#include "PanesFixture.h"

#include "DetailsPane.h"
#include "core/ProgramFolder.h"

class tst_PanesWithoutLibraries : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PanesFixture> f;
    QTemporaryDir m_emptyFolder;

private Q_SLOTS:
    void init()
    {
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(m_emptyFolder.path());
        f = std::make_unique<PanesFixture>();
    }

    void cleanup() { f.reset(); }

    // The part library is found before the removal log is offered: without it no log is
    // offered or written and the part stays in its machine.
    void uninstallWithoutThePartLibraryLogsNothing()
    {
        const int alpha = f->insert(QStringLiteral("Computers"), {{"Name", "PC-1"}});
        f->insert(QStringLiteral("Components"), {{"Description", "Disk"}, {"ComputerID", alpha}});
        f->open(TfrmMain::Machines, "tabComponents");
        auto* pane = qobject_cast<DetailsPane*>(f->window->frmComponents());
        QVERIFY(pane);
        int dialogs = 0;
        const QPointer<QTimer> watch = onNextModal([&](QDialog*) { ++dialogs; });
        pane->command(QStringLiteral("dxBarButtonUninstall"))->trigger();
        QTest::qWait(30);
        delete watch.data();
        QCOMPARE(dialogs, 0);
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY2(TestEnvironment::messages().last().startsWith(
                     QStringLiteral("[LoadLibrary Fail] GetLastError reports: ")),
                 qPrintable(TestEnvironment::messages().last()));
        QCOMPARE(f->data->value(QStringLiteral("SELECT count(*) FROM \"Service\"")).toInt(), 0);
        QCOMPARE(
            f->data->value(QStringLiteral("SELECT \"ComputerID\" FROM \"Components\"")).toInt(),
            alpha);
    }
};

CORVANTIS_TEST_MAIN(tst_PanesWithoutLibraries)
#include "tst_PanesWithoutLibraries.moc"
