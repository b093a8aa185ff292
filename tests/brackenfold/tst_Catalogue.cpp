// The catalogue: its sixteen reports in three groups with their descriptions, and the window:
// expanded at start with an empty description, a click describes, the keyboard does not, Show
// Report and a double click run the selected report and nothing for a group.
#include "AccessibilityAudit.h"
#include "BrackenfoldFixture.h"
#include "CatalogueMain.h"
#include "InventoryDatabase.h"
#include "ItemDetailReports.h"
#include "RecordingHelp.h"
#include "ReportCatalogue.h"
#include "TestDatabaseServer.h"
#include "TestMain.h"
#include "ui/HelpService.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

using namespace BrackenfoldFixture;

namespace {
// Returns the first item, at any depth, whose first-column text matches exactly, or nullptr when
// none does, so a mistyped title makes the later click or setCurrentItem fail rather than act on
// another node.
QTreeWidgetItem* nodeOf(QTreeWidget* tree, const QString& text)
{
    const QList<QTreeWidgetItem*> found =
        tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// The click goes to the viewport because visualItemRect gives viewport coordinates; the item must
// be shown (its group expanded) for the rect, and so the click, to land on it.
void click(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QRect rect = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
}

// As the system delivers it: a click, then the double click and its release.
void doubleClick(QTreeWidget* tree, QTreeWidgetItem* item)
{
    const QPoint centre = tree->visualItemRect(item).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, centre);
    // The plain click before the double click selects the item first, as a real double click
    // would, so whatever acts on the double click finds the node already current.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre);
}
} // namespace

// The database is made and filled once for all tests, while each test builds its own window;
// report runs are caught by a recorder shared by every test rather than printed or previewed.
class tst_Catalogue : public QObject
{
    Q_OBJECT

private:
    // Holds the inventory that the "Network Directory" setting points at; it lives as long as the
    // test object, so every test reads the same rows.
    QTemporaryDir m_dir;
    // Installed in initTestCase and never cleared, so its list of calls grows across tests; each
    // test takes the count before acting and compares against that.
    RecordingReportOutput* m_output = nullptr;
    // Counts calls to the item picker installed below; shared across tests, so a test that checks
    // it resets it first.
    int m_picked = 0;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDatabaseServer::prepareDirectory(m_dir.path());
        fill(*InventoryDatabase::create(m_dir.path()));
        pointAt(m_dir.path() + "/");
        m_output = recordOutput();
        // The picker picks nothing and only counts; doubleClickPreviewsMachineDetails shows that a
        // report still goes out with an empty pick.
        InstallItemPicker([this](ItemKind) {
            ++m_picked;
            return PickedKeys{};
        });
    }

    // Removes the picker and the output recorder so nothing installed here outlives the test case.
    void cleanupTestCase()
    {
        InstallItemPicker({});
        ReportOutput::install(nullptr);
    }

    // Group titles go into the same list with a trailing colon, so one comparison checks both the
    // order of the groups and which reports sit under each: 7, 4 and 5 reports.
    void groupsAndReports()
    {
        QStringList seen;
        for (const ReportCatalogue::Group& group : ReportCatalogue::groups()) {
            seen.append(group.title + ":");
            for (const ReportCatalogue::Report& report : group.reports)
                seen.append(report.title);
        }
        QCOMPARE(seen,
                 QStringList(
                     {"Service Reports:", "Service Activity Summary", "Service Activity (Detailed)",
                      "Current Servicing", "Machine Service History", "Part Service History",
                      "Software Product Service History", "Vendor Service History",
                      "Item Reports:", "Machine Details", "Part Details", "Vendor Details",
                      "Software Product Details",
                      "Inventory Reports:", "Software Licencing and Legitimacy", "Contact List",
                      "Machine Inventory Summary", "Spare Parts Inventory Summary",
                      "Software Products Inventory Summary"}));
    }

    // Texts stand as written, slips, trailing blanks and missing stops included.
    void descriptions_data()
    {
        // Each row pairs a catalogue title with the exact description lookup must return.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("two paragraphs, a trailing blank")
            << "Service Activity (Detailed)"
            << "Reports the details of all servicing within a certain date range (if one is "
               "specified). \n\nFor each service entry that falls within the date range this "
               "report displays the service ID, the item being serviced, the service vendor and "
               "technician, whether the servicing is completed and the dates of service and "
               "repair, followed by the service details.";
        QTest::newRow("four paragraphs")
            << "Current Servicing"
            << "Reports all service jobs not yet complete, all machines which need checking and "
               "all machines which are due for servicing.\n\nFor each service log this report "
               "displays the service ID, the item being serviced, the service date and "
               "technician and the service vendor's contact details, followed by the service "
               "details.\n\nMachines which need checking are simply itemised along with any "
               "notes on that particular machine.\n\nMachines due for servicing are itemised "
               "similarly.";
        QTest::newRow("slips kept")
            << "Part Service History"
            << "Reports all servicing for a component, or a number of components, within a "
               "certain date range (if specified).\n\nFor each component included in the report "
               "it's details are shown, followed by a detailed listing of all service records, "
               "for that particular componet, within the date range specified.";
        QTest::newRow("no closing stop")
            << "Spare Parts Inventory Summary"
            << "Lists all the spare parts in the inventory, including their make, model and "
               "purchase date";
        QTest::newRow("one paragraph")
            << "Contact List"
            << "Summary list of all vendors and their telephone numbers.";
        // A group title is not a report, so its lookup gives the empty string.
        QTest::newRow("a group has none") << "Item Reports"
                                          << "";
        // The lookup is case-sensitive: "contact list" finds nothing although "Contact List" is a
        // report.
        QTest::newRow("case matters") << "contact list"
                                      << "";
    }

    void descriptions()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QCOMPARE(ReportCatalogue::description(title), text);
    }

    // Each report must carry description paragraphs and an entry to run; the count of 16 matches
    // the 7 + 4 + 5 listed in groupsAndReports.
    void everyReportDescribed()
    {
        int reports = 0;
        for (const ReportCatalogue::Group& group : ReportCatalogue::groups()) {
            for (const ReportCatalogue::Report& report : group.reports) {
                ++reports;
                QVERIFY2(!report.paragraphs.isEmpty(), qPrintable(report.title));
                QVERIFY2(report.entry, qPrintable(report.title));
            }
        }
        QCOMPARE(reports, 16);
    }

    void windowAtStart()
    {
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), "Dunmarrow Lite");
        QTreeWidget* tree = window.findChild<QTreeWidget*>("treeReports");
        QVERIFY(tree);
        // The three top-level items are the three groups, each of which must start expanded so its
        // reports are visible.
        QCOMPARE(tree->topLevelItemCount(), 3);
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            QVERIFY(tree->topLevelItem(i)->isExpanded());
        QVERIFY(window.findChild<QPlainTextEdit*>("memReportDescription")->toPlainText().isEmpty());
        QVERIFY(window.findChild<QPlainTextEdit*>("memReportDescription")->isReadOnly());
        // command() must return an action for each of the four toolbar names the other tests
        // trigger.
        for (const char* name : {"dxBarButtonShowReport", "dxBarButtonClose", "dxBarButtonContents",
                                 "dxBarButtonAbout"})
            QVERIFY2(window.command(name), name);
        // The accessibility audit's list must be empty; any names it returns are joined into the
        // failure message.
        const QStringList unnamed = unnamedControls(&window);
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // A click describes; the keys move the selection without describing; Show Report then
    // runs the report now selected.
    void clickDescribesKeysDoNot()
    {
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget* tree = window.tree();
        QPlainTextEdit* box = window.descriptionBox();

        click(tree, nodeOf(tree, "Contact List"));
        QCOMPARE(box->toPlainText(), ReportCatalogue::description("Contact List"));
        click(tree, nodeOf(tree, "Inventory Reports"));
        QVERIFY(box->toPlainText().isEmpty());

        click(tree, nodeOf(tree, "Contact List"));
        tree->setFocus();
        // Down from "Contact List" moves to the next report in Inventory Reports, "Machine
        // Inventory Summary", while the box keeps the Contact List text because only a click
        // describes.
        QTest::keyClick(tree, Qt::Key_Down);
        QCOMPARE(tree->currentItem()->text(0), "Machine Inventory Summary");
        QCOMPARE(box->toPlainText(), ReportCatalogue::description("Contact List"));

        const qsizetype before = m_output->calls().size();
        window.command("dxBarButtonShowReport")->trigger();
        QCOMPARE(m_output->calls().size(), before + 1);
        // Show Report follows the current item, not the description: it runs Machine Inventory
        // Summary, whose document is titled "Machine Summary".
        QCOMPARE(m_output->calls().last().document.title, "Machine Summary");
    }

    // A click beside the nodes drops the selection, and the description goes with it: what
    // the window shows and what Show Report runs stay in step.
    void clickBesideTheNodesEmptiesTheDescription()
    {
        Brackenfold::TfrmMain window;
        // At 700 by 800 the tree's 19 rows (3 groups and 16 reports) end above the bottom edge,
        // leaving room for a click on no node.
        window.resize(700, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget* tree = window.tree();
        click(tree, nodeOf(tree, "Contact List"));
        QCOMPARE(window.descriptionBox()->toPlainText(),
                 ReportCatalogue::description("Contact List"));
        // Four pixels above the viewport's bottom edge; itemAt confirms no row lies there.
        const QPoint below(tree->viewport()->width() / 2, tree->viewport()->height() - 4);
        QVERIFY(!tree->itemAt(below));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, below);
        QVERIFY(tree->selectedItems().isEmpty());
        QVERIFY(window.descriptionBox()->toPlainText().isEmpty());
        const qsizetype before = m_output->calls().size();
        window.command("dxBarButtonShowReport")->trigger();
        // With nothing selected, Show Report adds no call to the recorder.
        QCOMPARE(m_output->calls().size(), before);
    }

    // A group runs nothing, by Show Report or by a double click (which only folds it).
    void groupRunsNothing()
    {
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTreeWidget* tree = window.tree();
        const qsizetype before = m_output->calls().size();
        // Three attempts follow: Show Report with no selection, Show Report with the group
        // selected, and a double click on the group; none may add a recorded call.
        window.command("dxBarButtonShowReport")->trigger(); // nothing selected
        QTreeWidgetItem* group = nodeOf(tree, "Item Reports");
        click(tree, group);
        window.command("dxBarButtonShowReport")->trigger();
        doubleClick(tree, group);
        // The group started expanded, so the double click folds it.
        QVERIFY(!group->isExpanded());
        QCOMPARE(m_output->calls().size(), before);
    }

    // A double click on "Machine Details" picks machines and previews, with no print dialog.
    void doubleClickPreviewsMachineDetails()
    {
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Reset because the counter is shared with every other test.
        m_picked = 0;
        const qsizetype before = m_output->calls().size();
        doubleClick(window.tree(), nodeOf(window.tree(), "Machine Details"));
        QCOMPARE(m_picked, 1);
        QCOMPARE(m_output->calls().size(), before + 1);
        // "Screen" is the preview device; a print would record another device.
        QCOMPARE(m_output->calls().last().device, "Screen");
        QCOMPARE(m_output->calls().last().document.title, "Machine Details");
    }

    void listAndItemReportsRun_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("document");
        QTest::newRow("part details") << "Part Details"
                                      << "Part Details";
        QTest::newRow("vendor details") << "Vendor Details"
                                        << "Vendor Details";
        QTest::newRow("product details") << "Software Product Details"
                                         << "Product Details";
        QTest::newRow("legitimacy") << "Software Licencing and Legitimacy"
                                    << "Software Legitimacy";
        QTest::newRow("contact list") << "Contact List"
                                      << "Contact List";
        QTest::newRow("spare parts") << "Spare Parts Inventory Summary"
                                     << "Part Summary";
        QTest::newRow("software") << "Software Products Inventory Summary"
                                  << "Software Summary";
    }

    // setCurrentItem selects without a click, so only Show Report is exercised; the document title
    // can differ from the catalogue title, as "Software Product Details" gives "Product Details".
    void listAndItemReportsRun()
    {
        QFETCH(QString, title);
        QFETCH(QString, document);
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.tree()->setCurrentItem(nodeOf(window.tree(), title));
        window.command("dxBarButtonShowReport")->trigger();
        QCOMPARE(m_output->calls().last().document.title, document);
    }

    // The service reports open their options (the history reports their item picker first);
    // cancelling runs no report.
    void serviceReportsOpenTheirOptions_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("caption");
        QTest::newRow("activity summary") << "Service Activity Summary"
                                          << "Service Activity Summary Report";
        QTest::newRow("activity detailed") << "Service Activity (Detailed)"
                                           << "Service Activity Details Report";
        QTest::newRow("current servicing") << "Current Servicing"
                                           << "Current Servicing Report";
        for (const char* history : {"Machine Service History", "Part Service History",
                                    "Software Product Service History", "Vendor Service History"})
            QTest::newRow(history) << history << "Item Selection";
    }

    void serviceReportsOpenTheirOptions()
    {
        QFETCH(QString, title);
        QFETCH(QString, caption);
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList shown;
        // A zero-interval timer keeps firing while the report's modal dialog runs its own event
        // loop; each time a modal is up it records the title and cancels via btnCancel, or closes
        // the modal when there is none.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            shown.append(modal->windowTitle());
            if (auto* cancel = modal->findChild<QAbstractButton*>("btnCancel"))
                cancel->click();
            else
                modal->close();
        });
        closer.start(0);
        const qsizetype before = m_output->calls().size();
        window.tree()->setCurrentItem(nodeOf(window.tree(), title));
        window.command("dxBarButtonShowReport")->trigger();
        // trigger() returns only after every dialog is gone, so the timer can stop here.
        closer.stop();
        // value(0) gives an empty string when no dialog appeared, so that case fails the
        // comparison instead of indexing an empty list.
        QCOMPARE(shown.value(0), caption);
        QCOMPARE(m_output->calls().size(), before);
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }

    // An error in a report is shown, and the window stays as it was.
    void failingReportIsShown()
    {
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The setting points at a directory that does not exist only for this one run and is
        // restored at once, so later tests read the filled inventory again.
        pointAt(m_dir.filePath("nowhere") + "/");
        TestEnvironment::messages().clear();
        window.tree()->setCurrentItem(nodeOf(window.tree(), "Contact List"));
        window.command("dxBarButtonShowReport")->trigger();
        pointAt(m_dir.path() + "/");
        // Exactly one message is shown, and it names the missing directory.
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY(TestEnvironment::messages().last().contains("nowhere"));
        QVERIFY(window.isVisible());
    }

    void helpAndAbout()
    {
        QList<int> contexts;
        // install returns the service it replaces, which is put back after the check so other
        // tests keep the usual help.
        auto previous = HelpService::install(std::make_unique<RecordingHelp>(&contexts));
        Brackenfold::TfrmMain window;
        window.command("dxBarButtonContents")->trigger();
        // Contents asks help for context 140.
        QCOMPARE(contexts, QList<int>{140});
        HelpService::install(std::move(previous));

        QString version;
        // The single shot fires inside the About box's modal loop; it reads the version label and
        // closes the box so trigger() can return.
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            version = box->findChild<QLabel*>("labVersion")->text();
            box->close();
        });
        window.command("dxBarButtonAbout")->trigger();
        // The label text holds a CR LF pair between the two lines.
        QCOMPARE(version, "Dunmarrow\r\nLite Version 1.0");
    }

    void closeEndsWindow()
    {
        Brackenfold::TfrmMain window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Close hides the window; visibility is the only thing checked.
        window.command("dxBarButtonClose")->trigger();
        QVERIFY(!window.isVisible());
    }
};

CORVANTIS_TEST_MAIN(tst_Catalogue)
#include "tst_Catalogue.moc"
