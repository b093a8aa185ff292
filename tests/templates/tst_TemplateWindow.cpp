/*
 * Tests of the templates main window, TfrmTemplates: whether it fits the smallest screen and names
 * its controls, how it starts up and shuts down, its one-second refresh, page switching, the New,
 * Edit and Delete commands, the Default Parts and Default Software panes, and the path from a
 * template to a real machine. Each test starts from cleared settings, cleared messages and a fresh
 * database, then opens the window through open(). open() stops the refresh timer, so lists re-read
 * only when a test calls tick or OnRefreshTimer. Dialogs and questions are answered by script
 * through onNextModal and messages().answer. cleanup destroys the window before the database and
 * removes any installed spare-template picker, so no test sees another's window or picker.
 */
#include "AccessibilityAudit.h"
#include "DetailPanel.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "MossgroveStartup.h"
#include "RecordLibraries.h"
#include "Splash.h"
#include "TemplateComponentsPane.h"
#include "TemplateInstallsPane.h"
#include "Templates.h"
#include "TestDatabaseServer.h"
#include "TestMain.h"
#include "VXCommon.h"
#include "VX_Dlg_NewComputer.h"
#include "VX_dlg_SelectComponentTemplate.h"
#include "WindowFit.h"
#include "core/ProgramFolder.h"
#include "data/DataSource.h"
#include "data/DatasetNavigator.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseUsers.h"
#include "settings/SettingsStore.h"
#include "ui/Application.h"
#include "ui/ErrorGuard.h"
#include "ui/HelpService.h"
#include "ui/LookupBox.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

namespace {

// Answers the next item picker: selects the listed rows whose text holds one of the names, in
// that order, and confirms.
void pickProducts(const QStringList& names)
{
    // Every name must match exactly one listed item by substring, so "Office" finds the entry
    // whatever version text follows it. The selection is cleared first so each Add adds just that
    // one item.
    onNextModal([names](QDialog* d) {
        auto* items = d->findChild<QListWidget*>(QStringLiteral("lstItems"));
        QVERIFY(items);
        for (const QString& name : names) {
            items->clearSelection();
            const auto found = items->findItems(name, Qt::MatchContains);
            QCOMPARE(found.size(), 1);
            found.first()->setSelected(true);
            click(d, "btnAdd");
        }
        click(d, "btnOK");
    });
}

// Drops one trailing slash, so "dir/" becomes "dir". The result is used to count database users by
// directory and to append "/missing" without doubling the slash.
QString directoryOf(const QString& settingsPath)
{
    return settingsPath.endsWith(QLatin1Char('/')) ? settingsPath.chopped(1) : settingsPath;
}

} // namespace

// One tick of the window's refresh timer. On a server the notice of another connection's commit
// reaches the window's connection a moment after the commit; the tick waits that moment first.
static void tick(TfrmTemplates& w)
{
    // Without a server the change is seen at once and no wait is needed.
    if (TestDatabaseServer::onServer())
        QTest::qWait(200);
    w.OnRefreshTimer();
}

class tst_TemplateWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TfrmTemplates> m_window;

    // Replaces any window from earlier in the test. The timer is stopped here, before the test can
    // change any data.
    TfrmTemplates& open()
    {
        m_window = std::make_unique<TfrmTemplates>();
        // The tests say when the lists re-read; no tick may do it for them.
        m_window->RefreshTimer->stop();
        return *m_window;
    }

    int vendor(const QString& organisation)
    {
        TVendor v;
        v.Organisation = organisation;
        return RecordLibraries::NewVendor(v);
    }

    int product(const QString& name, const QString& version = QString())
    {
        TSoftwareProduct p;
        p.ProductName = name;
        p.Version = version;
        return RecordLibraries::NewProduct(p);
    }

    int machineTemplate(const QString& description)
    {
        TComputerTemplate t;
        t.Description = description;
        t.VendorID = -1;
        return RecordLibraries::NewComputerTemplate(t);
    }

    int partTemplate(const QString& description, int computerId)
    {
        TPartTemplate t;
        t.Description = description;
        t.ComputerID = computerId;
        t.VendorID = -1;
        return RecordLibraries::NewPartTemplate(t);
    }

    // Reads the field from row 0 to rowCount()-1, giving the list's values in dataset order; an
    // empty dataset gives an empty list.
    QStringList descriptions(Dataset* dataset, const QString& field = QStringLiteral("Description"))
    {
        QStringList values;
        for (int row = 0; row < dataset->rowCount(); ++row)
            values << dataset->valueAt(row, field).toString();
        return values;
    }

    // Detail editors are found by the object name "panel.field", for example
    // "tabComputerDetails.Description".
    QWidget* editor(const char* panel, const char* field)
    {
        return m_window->findChild<QWidget*>(QLatin1String(panel) + QLatin1Char('.') +
                                             QLatin1String(field));
    }

    // In a line edit the existing text is selected first, so the keys replace it. Other editors,
    // such as a plain text box, get the keys at the cursor.
    void typeInto(const char* panel, const char* field, const QString& text)
    {
        QWidget* box = editor(panel, field);
        QVERIFY(box);
        if (auto* line = qobject_cast<QLineEdit*>(box)) {
            line->selectAll();
            QTest::keyClicks(line, text);
        } else {
            QTest::keyClicks(box, text);
        }
    }

    // Switching the detail tab is what creates a pane on its first visit, so the lookup comes
    // after it; it returns null if no pane of that type exists.
    template <class Pane> Pane* visitPane(int tab)
    {
        m_window->computerDetails()->setCurrentIndex(tab);
        return m_window->findChild<Pane*>();
    }

private Q_SLOTS:
    // Settings are cleared too, since startup tests read the network directory from them.
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
    }

    void cleanup()
    {
        m_window.reset();
        m_data.reset();
        // The picker is static and outlives the window, so it is reset here after
        // chooseTemplateCopiesASpare installs one.
        TfrmTemplates::setSpareTemplatePicker(nullptr);
    }

    // At its least size, which leaves a 640 by 480 screen room for the frame, every page and
    // detail tab shows whole, with no sideways scroll bar.
    void everyPageFitsTheSmallestScreen()
    {
        // One template with a vendor, so the detail tabs have a row with data to lay out.
        const int acme = vendor(QStringLiteral("Acme"));
        TComputerTemplate t;
        t.Description = QStringLiteral("Desk build");
        t.VendorID = acme;
        RecordLibraries::NewComputerTemplate(t);
        TfrmTemplates& w = open();
        QCOMPARE(w.size(), ScreenPlacement::SmallestScreen);
        QCOMPARE(WindowFit::atSmallest(w), QStringList());
        // Only page 0 has the machine detail tabs; every other page is checked once.
        for (int page = 0; page < w.pages()->count(); ++page) {
            w.pages()->setCurrentIndex(page);
            const int tabs = page == 0 ? w.computerDetails()->count() : 1;
            for (int tab = 0; tab < tabs; ++tab) {
                if (page == 0)
                    w.computerDetails()->setCurrentIndex(tab);
                // The short wait lets the new tab or page be laid out before it is measured.
                QTest::qWait(20);
                const QStringList problems = WindowFit::problems(w);
                QVERIFY2(problems.isEmpty(),
                         qPrintable(QStringLiteral("page %1 tab %2: ").arg(page).arg(tab) +
                                    problems.join(QStringLiteral("; "))));
            }
        }
    }

    // A screen reader has a name for every control, on every page and detail tab.
    void everyControlHasAName()
    {
        RecordLibraries::NewComputerTemplate([] {
            TComputerTemplate t;
            t.Description = QStringLiteral("Desk build");
            t.VendorID = -1;
            return t;
        }());
        TfrmTemplates& w = open();
        // The window is shown and exposed before the audit, which runs over the widgets of each
        // visible page and tab.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QStringList unnamed;
        for (int page = 0; page < w.pages()->count(); ++page) {
            w.pages()->setCurrentIndex(page);
            const int tabs = page == 0 ? w.computerDetails()->count() : 1;
            for (int tab = 0; tab < tabs; ++tab) {
                if (page == 0)
                    w.computerDetails()->setCurrentIndex(tab);
                unnamed << unnamedControls(&w);
            }
        }
        // Controls outside the tabs are found on every pass, so the same name can appear many
        // times.
        unnamed.removeDuplicates();
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }

    // The window opens on the Machines page and its Details tab, makes no pane yet, and is one
    // user of the database for as long as it lives.
    void startsOnTheMachinesPageAsAUserOfTheDatabase()
    {
        // The window registers itself as a user of the database directory: none before it opens,
        // one while it lives, none after it is destroyed.
        const QString directory = directoryOf(GetNetworkDirectory());
        QCOMPARE(DatabaseUsers::count(directory), 0);
        TfrmTemplates& w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Mossgrove Lite"));
        QCOMPARE(w.pages()->currentWidget()->objectName(), QStringLiteral("tabComputerTemplates"));
        QCOMPARE(w.computerDetails()->currentIndex(), 0);
        QCOMPARE(w.navigatorSource(), w.srcDefComputers);
        QVERIFY(!w.frmDetails_Components() && !w.frmDetails_Installs());
        QCOMPARE(DatabaseUsers::count(directory), 1);
        // With no template at all the lists refresh too.
        insertRow(m_data->db(), QStringLiteral("DefaultComponents"),
                  {{"Description", "Spare"}, {"ComputerID", -1}});
        // Even with no machine template the spare list re-reads and shows the row added behind the
        // window's back.
        tick(w);
        QCOMPARE(descriptions(w.tblDefSpare), QStringList{QStringLiteral("Spare")});
        m_window.reset();
        QCOMPARE(DatabaseUsers::count(directory), 0);
    }

    void startupShowsTheWindowAndFreesTheSplash()
    {
        machineTemplate(QStringLiteral("Alpha"));
        MossgroveStartup startup;
        // Runs the full program startup with one template in the database; the first template
        // becomes the current row of the machine list.
        QVERIFY(startup.run());
        QCOMPARE(Application::title(), QStringLiteral("Mossgrove"));
        QVERIFY(startup.mainWindow()->isVisible());
        QCOMPARE(TfrmTemplates::instance(), startup.mainWindow());
        QCOMPARE(startup.mainWindow()->tblDefComputers->value(QStringLiteral("Description")),
                 QVariant(QStringLiteral("Alpha")));
        QVERIFY(startup.aboutBox() && !startup.aboutBox()->isVisible());
        // Startup installs the real spare-template picker, unlike open(), which installs none.
        QVERIFY(TfrmTemplates::spareTemplatePicker() == &ShowComponentTemplateSelection);
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmSplash*>(top));
    }

    // A database directory that is not there: the error is shown once the splash is gone, and
    // no window stays, nor a registration as a user.
    void startupFailsOnAMissingDirectory()
    {
        // Points the stored network directory at a folder under the database directory that does
        // not exist.
        const QString missing = directoryOf(GetNetworkDirectory()) + QStringLiteral("/missing");
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), missing);
        settings.sync();
        bool splashAtError = false;
        // At the moment the error is shown, this hook records whether any splash window is still
        // visible.
        TestEnvironment::messages().setOnShow([&](const ScriptedMessageService::Shown&) {
            for (QWidget* top : QApplication::topLevelWidgets())
                splashAtError |= qobject_cast<TfrmSplash*>(top) && top->isVisible();
        });
        MossgroveStartup startup;
        QVERIFY(!startup.run());
        TestEnvironment::messages().setOnShow(nullptr);
        QVERIFY(!splashAtError);
        // Exactly one message must be shown, and it names the missing directory.
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY(TestEnvironment::messages().last().contains(QStringLiteral("missing")));
        QVERIFY(!startup.mainWindow());
        QCOMPARE(TfrmTemplates::instance(), nullptr);
    }

    // An error inside a New dialog is shown there and keeps it open; once the dialog closes
    // the command still re-reads its list (which shows another program's new row).
    void anErrorInADialogStillRereads()
    {
        TfrmTemplates& w = open();
        QString error;
        bool stayedOpen = false;
        // The other row is inserted while the dialog is modal, so only a re-read after the dialog
        // closes can show it. OK fails for lack of a description, so the only row afterwards is
        // "Other".
        onNextModal([&](QDialog* d) {
            insertRow(m_data->db(), QStringLiteral("DefaultComputers"), {{"Description", "Other"}});
            enter(d, QStringLiteral("ebLocation"), QStringLiteral("typed"));
            click(d, "btnOK"); // no description: the library refuses the row
            error = TestEnvironment::messages().last();
            stayedOpen = d->isVisible() && textOf(d, QStringLiteral("ebLocation")) == "typed";
            click(d, "btnCancel");
        });
        w.btnComputerTemplateClick();
        QVERIFY(!error.isEmpty());
        QVERIFY(stayedOpen);
        QCOMPARE(descriptions(w.tblDefComputers), QStringList{QStringLiteral("Other")});
    }

    // The refresh keeps the grid where the user scrolled it.
    void refreshKeepsTheScrollPosition()
    {
        // Sixty rows, T00 to T59: arg pads i to two digits, so 3 gives "T03". With the window
        // resized to 700 by 400 the grid must scroll.
        for (int i = 0; i < 60; ++i)
            insertRow(m_data->db(), QStringLiteral("DefaultComputers"),
                      {{"Description", QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))}});
        TfrmTemplates& w = open();
        w.resize(700, 400);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = w.findChild<QTableView*>(QStringLiteral("grdMachines"));
        // The current row is near the top; the user scrolled on without choosing another.
        QVERIFY(w.tblDefComputers->locate(QStringLiteral("Description"), QStringLiteral("T03")));
        // The scroll bar is moved well away from the current row T03, so keeping T03 current and
        // keeping the scroll value are separate checks.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum() / 2 + 3);
        const int scrolled = grid->verticalScrollBar()->value();
        QVERIFY(scrolled > 0);
        insertRow(m_data->db(), QStringLiteral("DefaultComputers"), {{"Description", "A00"}});
        tick(w);
        QCOMPARE(w.tblDefComputers->value(QStringLiteral("Description")).toString(),
                 QStringLiteral("T03"));
        QCOMPARE(grid->verticalScrollBar()->value(), scrolled);
    }

    void helpContexts()
    {
        QList<int> shown;
        // RecordingHelp appends each context asked for to shown; the previous service is put back
        // at the end.
        auto previous = HelpService::install(std::make_unique<RecordingHelp>(&shown));
        TfrmTemplates& w = open();
        w.command(QStringLiteral("btnMainHelp"))->trigger();
        QCOMPARE(HelpService::contextOf(w.findChild<QWidget*>(QStringLiteral("grdMachines"))), 19);
        onNextModal([](QDialog* d) {
            click(d, "btnHelp");
            click(d, "btnCancel");
        });
        w.btnPartTemplateClick();
        HelpService::install(std::move(previous));
        // The first context comes from the window's main Help command, the second from the Help
        // button of the New Part Template dialog.
        QCOMPARE(shown, (QList<int>{160, 50}));
    }

    // Every page change, by the user or by a command, puts the New picture, the navigator and
    // Delete on the list of the page shown.
    void pageChangesMoveTheBarsToThePageShown_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("by the user") << QStringLiteral("user");
        QTest::newRow("by New Part Template") << QStringLiteral("new");
        QTest::newRow("by Delete on the Parts page") << QStringLiteral("delete");
    }

    // The single template is a spare part, so the machine list is empty and its Delete starts
    // disabled. In the "delete" case the page is switched to Parts and back to Machines before the
    // part Delete command is called, so the command itself must bring Parts forward. Its question
    // is answered Cancel, so nothing is removed.
    void pageChangesMoveTheBarsToThePageShown()
    {
        QFETCH(QString, how);
        partTemplate(QStringLiteral("Spare fan"), -1); // no machine template
        TfrmTemplates& w = open();
        QVERIFY(!w.command(QStringLiteral("dxBarBDBNavDelete"))->isEnabled());
        if (how == QLatin1String("user")) {
            w.pages()->setCurrentIndex(TfrmTemplates::Parts);
        } else if (how == QLatin1String("new")) {
            onNextModal([](QDialog* d) { click(d, "btnCancel"); });
            w.command(QStringLiteral("btnPartTemplate"))->trigger();
        } else {
            TestEnvironment::messages().answer({MessageService::Cancelled});
            w.pages()->setCurrentIndex(TfrmTemplates::Parts);
            w.pages()->setCurrentIndex(TfrmTemplates::Machines);
            w.btnDeletePartTemplateClick();
        }
        QCOMPARE(w.pages()->currentIndex(), int(TfrmTemplates::Parts));
        // The New picture 1 stands with the Parts page in every case.
        QCOMPARE(w.newPicture(), 1);
        QCOMPARE(w.navigatorSource(), w.srcDefSpare);
        QCOMPARE(w.navigator()->dataset(), w.tblDefSpare);
        QVERIFY(w.command(QStringLiteral("dxBarBDBNavDelete"))->isEnabled());

        // And back: the empty machine list disables Delete.
        onNextModal([](QDialog* d) { click(d, "btnCancel"); });
        // The New Machine Template command switches back to the machine list, which is empty, so
        // Delete is disabled again.
        w.btnComputerTemplateClick();
        QCOMPARE(w.navigatorSource(), w.srcDefComputers);
        QVERIFY(!w.command(QStringLiteral("dxBarBDBNavDelete"))->isEnabled());
    }

    void newTemplatesFromTheCommands()
    {
        TfrmTemplates& w = open();
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Workstation"));
            click(d, "btnOK");
        });
        w.command(QStringLiteral("btnComputerTemplate"))->trigger();
        QCOMPARE(descriptions(w.tblDefComputers), QStringList{QStringLiteral("Workstation")});

        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Spare disk"));
            click(d, "btnOK");
        });
        // The toolbar's New makes a template of the page's kind.
        w.command(QStringLiteral("dxBarButtonNew"))->trigger();
        QCOMPARE(descriptions(w.tblDefComputers).size(), 2);
        QCOMPARE(descriptions(w.tblDefSpare), QStringList());
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Spare disk"));
            click(d, "btnOK");
        });
        w.command(QStringLiteral("btnPartTemplate"))->trigger();
        QCOMPARE(descriptions(w.tblDefSpare), QStringList{QStringLiteral("Spare disk")});
        // A template made by New Part Template is stored as a spare, with ComputerID -1.
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"ComputerID\" FROM \"DefaultComponents\""))
                     .toInt(),
                 -1);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // Lists that opened empty (the details of no template included) still refresh.
        insertRow(m_data->db(), QStringLiteral("DefaultComponents"),
                  {{"Description", "Another spare"}, {"ComputerID", -2}});
        tick(w);
        QCOMPARE(descriptions(w.tblDefSpare).size(), 2);
    }

    // Delete: the list's message when it is empty, nothing on Cancel, the row and (for a
    // machine template) its default parts and software on OK; the list re-reads in each case.
    void deleteAsksFirst_data()
    {
        // machines chooses the machine list or the spare list, answer is the scripted reply to the
        // question, and left is the descriptions expected afterwards.
        QTest::addColumn<bool>("machines");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("machine template, OK")
            << true << int(MessageService::Ok) << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("machine template, Cancel")
            << true << int(MessageService::Cancelled)
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
        QTest::newRow("spare part template, OK")
            << false << int(MessageService::Ok) << QStringList{QStringLiteral("Alpha")};
    }

    void deleteAsksFirst()
    {
        QFETCH(bool, machines);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        const int beta = machineTemplate(QStringLiteral("Beta"));
        machineTemplate(QStringLiteral("Alpha"));
        partTemplate(QStringLiteral("Alpha"), -1);
        partTemplate(QStringLiteral("Beta"), -1);
        // Beta's default part, which must go with Beta when the machine template is deleted.
        partTemplate(QStringLiteral("Fitted"), beta);
        TfrmTemplates& w = open();
        TableDataset* list = machines ? w.tblDefComputers : w.tblDefSpare;
        w.pages()->setCurrentIndex(machines ? 0 : 1);
        // Beta is made current in both lists, since each has a Beta.
        QVERIFY(list->locate(QStringLiteral("Description"), QStringLiteral("Beta")));
        TestEnvironment::messages().answer({answer});
        w.command(QStringLiteral("dxBarBDBNavDelete"))->trigger();
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{machines ? QStringLiteral("This operation cannot be undone. Are you "
                                                       "sure you want to delete this computer "
                                                       "template?")
                                      : QStringLiteral("This operation cannot be undone. Are you "
                                                       "sure you want to delete this spare part "
                                                       "template?")});
        QCOMPARE(descriptions(list), left);
        if (machines && answer == MessageService::Ok)
            QCOMPARE(m_data
                         ->value(QStringLiteral("SELECT count(*) FROM \"DefaultComponents\" "
                                                "WHERE \"ComputerID\" = ?"),
                                 {beta})
                         .toInt(),
                     0);
    }

    void deleteOnAnEmptyListSaysSo()
    {
        TfrmTemplates& w = open();
        w.btnDeleteComputerTemplateClick();
        w.btnDeletePartTemplateClick();
        QCOMPARE(TestEnvironment::messages().texts(),
                 (QStringList{QStringLiteral("You must select a computer template to delete."),
                              QStringLiteral("You must select a spare part template to delete.")}));
    }

    // The delete race: while the question is open another program adds a template that sorts
    // before the one asked about and the refresh re-reads the list; OK still deletes the
    // template the user was asked about.
    void deleteRemovesTheTemplateAskedAbout()
    {
        // Gamma is current at row 1 of two, under Beta. The tick during the question brings in
        // Alpha ahead of both, so Gamma is now row 2 and Beta row 1. Deleting whatever now sits at
        // row 1 would remove Beta; the expected Alpha and Beta show that Gamma was the one
        // removed.
        machineTemplate(QStringLiteral("Beta"));
        const int gamma = machineTemplate(QStringLiteral("Gamma"));
        TfrmTemplates& w = open();
        QVERIFY(w.tblDefComputers->locate(QStringLiteral("ID"), gamma));
        TestEnvironment::messages().setOnShow([&](const ScriptedMessageService::Shown&) {
            insertRow(m_data->db(), QStringLiteral("DefaultComputers"), {{"Description", "Alpha"}});
            tick(w);
            // The refresh kept the row by key, but it is now the second row of three.
            QCOMPARE(w.tblDefComputers->rowCount(), 3);
        });
        w.btnDeleteComputerTemplateClick();
        TestEnvironment::messages().setOnShow(nullptr);
        QCOMPARE(descriptions(w.tblDefComputers),
                 (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    }

    // A pending in-place edit is posted before the Edit dialog reads the row; a post that
    // fails opens no dialog.
    void editPostsThePendingEditFirst_data()
    {
        // typed is what replaces the description; an empty one makes the post fail, so no dialog
        // may open.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("posted") << QStringLiteral("Renamed") << true;
        QTest::newRow("refused") << QString() << false;
    }

    void editPostsThePendingEditFirst()
    {
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        machineTemplate(QStringLiteral("Old"));
        TfrmTemplates& w = open();
        auto* box = qobject_cast<QLineEdit*>(editor("tabComputerDetails", "Description"));
        // Clearing the box puts the dataset into Edit before anything is typed.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        if (!typed.isEmpty())
            QTest::keyClicks(box, typed);
        QCOMPARE(w.tblDefComputers->state(), Dataset::State::Edit);
        QString shown;
        QPointer<QTimer> poller = onNextModal([&shown](QDialog* d) {
            shown = textOf(d, QStringLiteral("ebDescription"));
            click(d, "btnCancel");
        });
        // As a double-click runs it: inside the error guard.
        ErrorGuard::run([&w] { w.EditComputerTemplate(); });
        // On a failed post the watcher is deleted by hand, no dialog text was ever read, one
        // message was shown, and the edit is still pending.
        if (!opens) {
            delete poller.data();
            QVERIFY(shown.isNull());
            QCOMPARE(TestEnvironment::messages().shown().size(), 1);
            QCOMPARE(w.tblDefComputers->state(), Dataset::State::Edit);
            return;
        }
        // The dialog shows the posted text, and that text is already in the database.
        QCOMPARE(shown, typed);
        QCOMPARE(m_data->value(QStringLiteral("SELECT \"Description\" FROM \"DefaultComputers\""))
                     .toString(),
                 typed);
    }

    // The one-second refresh: nothing is read while the database is unchanged; a change made
    // elsewhere is shown with the current row kept; a pending edit holds the refresh off and
    // is neither posted nor dropped.
    void refreshKeepsTheRowAndAPendingEdit()
    {
        for (const char* d : {"Delta", "Echo", "Foxtrot"})
            machineTemplate(QString::fromLatin1(d));
        TfrmTemplates& w = open();
        QVERIFY(w.tblDefComputers->locate(QStringLiteral("Description"), QStringLiteral("Echo")));
        // rowsRead counts rows fetched; a tick with nothing changed must leave it as it was.
        const qint64 read = w.tblDefComputers->rowsRead();
        tick(w);
        QCOMPARE(w.tblDefComputers->rowsRead(), read);

        insertRow(m_data->db(), QStringLiteral("DefaultComputers"), {{"Description", "Alpha"}});
        // A server's notice of the change reaches this connection a moment after the commit:
        // the timer ticks until it has been heard.
        QTRY_VERIFY((w.OnRefreshTimer(),
                     descriptions(w.tblDefComputers).first() == QStringLiteral("Alpha")));
        QCOMPARE(w.tblDefComputers->value(QStringLiteral("Description")).toString(),
                 QStringLiteral("Echo"));
        auto* grid = w.findChild<QTableView*>(QStringLiteral("grdMachines"));
        // After the refresh the grid's current row must follow the dataset's current row, Echo.
        QCOMPARE(grid->currentIndex().row(), w.tblDefComputers->currentRow());

        // Typing into Notes starts an edit, which is expected to stop the refresh timer.
        typeInto("tabComputerDetails", "Notes", QStringLiteral("typed"));
        QCOMPARE(w.tblDefComputers->state(), Dataset::State::Edit);
        QVERIFY(!w.RefreshTimer->isActive());
        insertRow(m_data->db(), QStringLiteral("DefaultComputers"), {{"Description", "Bravo"}});
        // While the edit is pending, a tick must neither post nor drop it, and must not read in
        // Bravo.
        tick(w);
        QCOMPARE(w.tblDefComputers->state(), Dataset::State::Edit);
        QCOMPARE(w.tblDefComputers->value(QStringLiteral("Notes")).toString(),
                 QStringLiteral("typed"));
        QVERIFY(!descriptions(w.tblDefComputers).contains(QStringLiteral("Bravo")));

        // Posting saves the typed notes and restarts the timer; later ticks bring in Bravo with
        // Echo still current.
        w.command(QStringLiteral("dxBarDBNavPost"))->trigger();
        QVERIFY(w.RefreshTimer->isActive());
        QTRY_VERIFY((w.OnRefreshTimer(),
                     descriptions(w.tblDefComputers).contains(QStringLiteral("Bravo"))));
        QCOMPARE(w.tblDefComputers->value(QStringLiteral("Description")).toString(),
                 QStringLiteral("Echo"));
        QCOMPARE(m_data
                     ->value(QStringLiteral("SELECT \"Notes\" FROM \"DefaultComputers\" WHERE "
                                            "\"Description\" = 'Echo'"))
                     .toString(),
                 QStringLiteral("typed"));
    }

    // A drop-down open on a vendor box holds the refresh off, so the list stays open.
    void refreshLeavesAnOpenDropDownAlone()
    {
        vendor(QStringLiteral("Acme"));
        machineTemplate(QStringLiteral("Alpha"));
        TfrmTemplates& w = open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* box = qobject_cast<LookupBox*>(editor("tabComputerDetails", "VendorID"));
        // The drop-down is opened and the test waits until its list is on screen.
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        insertRow(m_data->db(), QStringLiteral("DefaultComputers"), {{"Description", "Bravo"}});
        // While the drop-down is open, a tick must not re-read the list; after it closes, the next
        // tick shows Bravo.
        tick(w);
        QVERIFY(box->view()->isVisible());
        QCOMPARE(w.tblDefComputers->rowCount(), 1);
        box->hidePopup();
        tick(w);
        QCOMPARE(w.tblDefComputers->rowCount(), 2);
    }

    // Default parts: the pane is made on the first visit of its tab; New adds a part template
    // to the current machine template, Delete removes it; without a machine template New says
    // so.
    void defaultPartsAddedAndRemoved()
    {
        // Server is made current before the pane is made, so new parts go to it.
        const int server = machineTemplate(QStringLiteral("Server"));
        machineTemplate(QStringLiteral("Desk"));
        TfrmTemplates& w = open();
        QVERIFY(w.tblDefComputers->locate(QStringLiteral("ID"), server));
        auto* pane = visitPane<TfrmTemplateComponents>(1);
        QVERIFY(pane);
        QCOMPARE(w.frmDetails_Components(), pane);
        // No spare-part-template picker is installed here: nothing to choose from.
        QVERIFY(!pane->command(QStringLiteral("dxBarButtonChooseTemplate"))->isEnabled());
        for (const char* part : {"CPU", "Disk"}) {
            onNextModal([part](QDialog* d) {
                enter(d, QStringLiteral("ebDescription"), QString::fromLatin1(part));
                click(d, "btnOK");
            });
            pane->command(QStringLiteral("dxBarButtonNewComponent"))->trigger();
        }
        QCOMPARE(descriptions(w.tblDefComponents),
                 (QStringList{QStringLiteral("CPU"), QStringLiteral("Disk")}));
        QCOMPARE(m_data
                     ->value(QStringLiteral("SELECT count(*) FROM \"DefaultComponents\" WHERE "
                                            "\"ComputerID\" = ?"),
                             {server})
                     .toInt(),
                 2);
        QVERIFY(w.tblDefComponents->locate(QStringLiteral("Description"), QStringLiteral("CPU")));
        // The Delete question is answered OK; the CPU part goes and only Disk is left.
        TestEnvironment::messages().answer({MessageService::Ok});
        pane->command(QStringLiteral("dxBarBDBNavDelete"))->trigger();
        QCOMPARE(descriptions(w.tblDefComponents), QStringList{QStringLiteral("Disk")});
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral("This operation cannot be undone. Are you sure you "
                                            "want to delete this component template?")});

        // Another visit shows the same pane.
        w.computerDetails()->setCurrentIndex(0);
        // After going back to the first tab, a second visit must return the pane already made, not
        // a new one.
        QCOMPARE(visitPane<TfrmTemplateComponents>(1), pane);
    }

    void newDefaultPartWithoutAMachineTemplateSaysSo()
    {
        open();
        auto* pane = visitPane<TfrmTemplateComponents>(1);
        // The window opens with no machine template, so no current row exists. New on the pane
        // must refuse with a message and store no row.
        pane->dxBarButtonNewClick();
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "You must select a computer template to attach the part template to. If "
                     "you want to make a spare part template, click on the 'Make New Spare' "
                     "button.")});
        QCOMPARE(
            m_data->value(QStringLiteral("SELECT count(*) FROM \"DefaultComponents\"")).toInt(), 0);
    }

    // Choose Template: a copy of the picked spare part template joins the machine template;
    // the spare one stays.
    void chooseTemplateCopiesASpare()
    {
        const int server = machineTemplate(QStringLiteral("Server"));
        // The picker lambda captures nothing, so the spare's key is kept in a static variable that
        // the lambda can read.
        static int spare = 0;
        spare = partTemplate(QStringLiteral("Spare fan"), -1);
        TfrmTemplates::setSpareTemplatePicker([](QWidget*) { return spare; });
        TfrmTemplates& w = open();
        auto* pane = visitPane<TfrmTemplateComponents>(1);
        // The copy dialog opens on the spare's texts. Afterwards the table holds both the spare
        // (ComputerID -1) and the copy under Server, in key order.
        onNextModal([](QDialog* d) {
            QCOMPARE(textOf(d, QStringLiteral("ebDescription")), QStringLiteral("Spare fan"));
            click(d, "btnOK");
        });
        pane->command(QStringLiteral("dxBarButtonChooseTemplate"))->trigger();
        QCOMPARE(descriptions(w.tblDefComponents), QStringList{QStringLiteral("Spare fan")});
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT \"ComputerID\" FROM \"DefaultComponents\" ORDER BY "
                                        "\"ID\"")),
            (QStringList{QStringLiteral("ComputerID=-1"),
                         QStringLiteral("ComputerID=%1").arg(server)}));
    }

    // Default software: one installation template per chosen product, removed again by Delete.
    void defaultSoftwareAddedAndRemoved()
    {
        const int server = machineTemplate(QStringLiteral("Server"));
        const QList<int> chosen = {product(QStringLiteral("Office"), QStringLiteral("7")),
                                   product(QStringLiteral("Browser"), QStringLiteral("120"))};
        TfrmTemplates& w = open();
        auto* pane = visitPane<TfrmTemplateInstalls>(2);
        QVERIFY(pane);
        // Delete is disabled while the software list is empty.
        QVERIFY(!pane->command(QStringLiteral("dxBarBDBNavDelete"))->isEnabled());
        // A picker closed without a choice adds nothing.
        onNextModal([](QDialog* d) { click(d, "btnCancel"); });
        pane->command(QStringLiteral("dxBarButtonNew"))->trigger();
        QCOMPARE(w.tblDefInstalledSoftware->rowCount(), 0);
        // Two products are picked in one picker session, which must give one installation template
        // per product, in the order picked.
        pickProducts({QStringLiteral("Office"), QStringLiteral("Browser")});
        pane->command(QStringLiteral("dxBarButtonNew"))->trigger();
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT \"ComputerID\", \"ProductID\" FROM "
                                        "\"DefaultInstalledSoftware\" ORDER BY \"ID\"")),
            (QStringList{QStringLiteral("ComputerID=%1|ProductID=%2").arg(server).arg(chosen[0]),
                         QStringLiteral("ComputerID=%1|ProductID=%2").arg(server).arg(chosen[1])}));
        QCOMPARE(w.tblDefInstalledSoftware->rowCount(), 2);
        QVERIFY(w.tblDefInstalledSoftware->locate(QStringLiteral("ProductID"), chosen[0]));
        QCOMPARE(w.tblDefInstalledSoftware->value(QStringLiteral("ProductName")).toString(),
                 QStringLiteral("Office"));
        // The product's fields are shown, not edited.
        QVERIFY(qobject_cast<QLineEdit*>(editor("pnlInstallDetails", "ProductName"))->isReadOnly());

        // Two OK answers are queued, one for each of the two deletes.
        TestEnvironment::messages().answer({MessageService::Ok, MessageService::Ok});
        pane->dxBarBDBNavDeleteClick();
        pane->dxBarBDBNavDeleteClick();
        QCOMPARE(w.tblDefInstalledSoftware->rowCount(), 0);
        QVERIFY(!pane->command(QStringLiteral("dxBarBDBNavDelete"))->isEnabled());
        // A third Delete on the now empty list must show the select-first message.
        pane->dxBarBDBNavDeleteClick();
        QCOMPARE(TestEnvironment::messages().last(),
                 QStringLiteral("You must select a software instllation template to delete."));
    }

    // End to end: a template edited here, with two default parts and one default product,
    // becomes a new machine through the machine-template and machine libraries and Quillmoor's
    // New Machine dialog, which carries its parts and software.
    void aMachineMadeFromATemplateCarriesItsDefaults()
    {
        // Paint is never picked; it only makes the picker list more than one product.
        const int office = product(QStringLiteral("Office"));
        product(QStringLiteral("Paint"));
        TfrmTemplates& w = open();
        onNextModal([](QDialog* d) {
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Workstation"));
            enter(d, QStringLiteral("ebMake"), QStringLiteral("Dell"));
            click(d, "btnOK");
        });
        w.btnComputerTemplateClick();
        auto* parts = visitPane<TfrmTemplateComponents>(1);
        for (const char* part : {"CPU", "Disk"}) {
            onNextModal([part](QDialog* d) {
                enter(d, QStringLiteral("ebDescription"), QString::fromLatin1(part));
                click(d, "btnOK");
            });
            parts->dxBarButtonNewClick();
        }
        pickProducts({QStringLiteral("Office")});
        visitPane<TfrmTemplateInstalls>(2)->dxBarButtonNewClick();
        // Edited in place afterwards: the machine gets the template as it now stands.
        w.computerDetails()->setCurrentIndex(0);
        // The model is changed in place after the defaults are added and then posted, so the
        // machine must get "OptiPlex".
        typeInto("tabComputerDetails", "Model", QStringLiteral("OptiPlex"));
        w.command(QStringLiteral("dxBarDBNavPost"))->trigger();
        const int templateId = w.tblDefComputers->value(QStringLiteral("ID")).toInt();
        // The window is destroyed first, and what follows reads the template back through the
        // record library alone.
        m_window.reset();

        // What Quillmoor's Choose Template does with the chosen template.
        auto fetched = RecordLibraries::ComputerTemplateWithID(templateId);
        QVERIFY(fetched);
        // Copies the template's fields onto a new machine, with NextService -1.0 and today's
        // purchase date.
        TComputer machine;
        machine.Description = fetched->Description;
        machine.Make = fetched->Make;
        machine.Model = fetched->Model;
        machine.VendorID = fetched->VendorID;
        machine.NextService = -1.0;
        machine.setPurchaseDate(QDate::currentDate());
        // These vectors own the new parts and installations, while the machine's lists hold only
        // raw pointers, so they must outlive the dialog call.
        std::vector<std::unique_ptr<TPart>> newParts;
        std::vector<std::unique_ptr<TSoftwareInstallation>> installs;
        for (TSoftwareInstallation* t : fetched->InstallationTemplates) {
            installs.push_back(std::make_unique<TSoftwareInstallation>());
            installs.back()->ProductID = t->ProductID;
            machine.Installations.Add(installs.back().get());
        }
        for (TPartTemplate* t : fetched->PartTemplates) {
            newParts.push_back(std::make_unique<TPart>());
            newParts.back()->Description = t->Description;
            newParts.back()->VendorID = t->VendorID;
            machine.Parts.Add(newParts.back().get());
        }
        onNextModal([](QDialog* d) {
            QCOMPARE(textOf(d, QStringLiteral("ebModel")), QStringLiteral("OptiPlex"));
            enter(d, QStringLiteral("ebName"), QStringLiteral("WS-01"));
            click(d, "btnOK");
        });
        // The dialog must open on the edited model, and OK with a name stores the machine.
        ShowNewComputerDialog(nullptr, machine);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        const int id =
            m_data
                ->value(QStringLiteral("SELECT \"ID\" FROM \"Computers\" WHERE \"Name\" = 'WS-01'"))
                .toInt();
        QVERIFY(id > 0);
        // The machine's components and installed software must match the template's two default
        // parts and its one product.
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT \"Description\" FROM \"Components\" WHERE "
                                        "\"ComputerID\" = ? ORDER BY \"Description\""),
                         {id}),
            (QStringList{QStringLiteral("Description=CPU"), QStringLiteral("Description=Disk")}));
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT \"ProductID\" FROM \"InstalledSoftware\" WHERE "
                                        "\"ComputerID\" = ?"),
                         {id}),
            QStringList{QStringLiteral("ProductID=%1").arg(office)});
    }
};

CORVANTIS_TEST_MAIN(tst_TemplateWindow)
#include "tst_TemplateWindow.moc"
