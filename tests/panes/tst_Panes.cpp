// The main window's tab panes "Hardware Components", "Installed Software" and "Media", with the
// media and installation dialogs, against a small database of their own through the real record
// libraries of the program folder.

#include "PanesFixture.h"

#include "DetailsPane.h"
#include "FittedGrid.h"
#include "WindowFit.h"
#include "core/ProgramFolder.h"
#include "data/TableDataset.h"
#include "ui/DateBox.h"
#include "ui/WholeNumberBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>

#include <limits>

namespace {

// What a row of the pane tables names: the pane's tab, its page and the field its memo edits.
struct PaneUse
{
    TfrmMain::Page page;
    const char* tab;
    const char* notesEditor;
    // For installations the command the delete tests trigger is Uninstall, which removes the
    // installation row; the delete-type tests name it through this field.
    const char* deleteCommand;
    // The SQL helpers build their queries from table and key, so SoftwareMedia is read by MediaID
    // and the other two tables by ID; the key value itself is always bound as a parameter.
    const char* table;
    const char* key;
};

// Components and Installs both live on the Machines page and are told apart only by their tab
// name; Media is the one pane on the Software page.
const PaneUse Components{TfrmMain::Machines,  "tabComponents", "ComponentNotes",
                         "dxBarButtonDelete", "Components",    "ID"};
const PaneUse Installs{TfrmMain::Machines,     "tabSoftwareDetails", "InstallNotes",
                       "dxBarButtonUninstall", "InstalledSoftware",  "ID"};
const PaneUse Media{TfrmMain::Software,  "tabMediaDetails", "MediaNotes",
                    "dxBarButtonDelete", "SoftwareMedia",   "MediaID"};

// Maps a test data row's pane name to its PaneUse; any name other than "components" or "installs",
// a misspelt one included, yields Media.
const PaneUse& paneUse(const QString& name)
{
    return name == QLatin1String("components") ? Components
           : name == QLatin1String("installs") ? Installs
                                               : Media;
}

// Reads the display text of every model row in one column, top to bottom; an empty model gives an
// empty list, which compares equal to QStringList{} in the expectations.
QStringList gridTexts(QAbstractItemView* grid, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        texts << grid->model()->index(row, column).data().toString();
    return texts;
}

} // namespace

// Each test function, and each data row of a data-driven one, gets a fresh fixture from init() and
// loses it in cleanup(), so no test sees another's edits.
class tst_Panes : public QObject
{
    Q_OBJECT

private:
    // Created in init() and reset in cleanup(); every helper below dereferences it, so they may
    // only run inside a test.
    std::unique_ptr<PanesFixture> f;
    // Keys returned by the inserts in init(), zero until then; empty is the machine named PC-3,
    // which gets no parts and no installations.
    int acme = 0, alpha = 0, bravo = 0, empty = 0;
    // disk and ram belong to alpha (PC-1), fan to bravo (PC-2).
    int disk = 0, ram = 0, fan = 0;
    int office = 0, zip = 0, mail = 0;
    // cd is the only medium and belongs to office; officeOnAlpha carries the notes "old",
    // zipOnBravo has no notes.
    int cd = 0, officeOnAlpha = 0, zipOnBravo = 0;

    // Opens a window whose tab sheet creates the pane, then fetches that pane from the window by
    // page and tab name.
    DetailsPane* pane(const PaneUse& use)
    {
        f->open(use.page, use.tab);
        // On the Machines page the two panes are told apart only by the tab name.
        QWidget* w = use.page == TfrmMain::Software ? f->window->frmMedia()
                     : QLatin1String(use.tab) == QLatin1String("tabComponents")
                         ? f->window->frmComponents()
                         : f->window->frmInstalls();
        // qobject_cast yields null both when the widget is missing and when it is not a
        // DetailsPane; the check waits until the product cursor is placed.
        auto* p = qobject_cast<DetailsPane*>(w);
        // Products list by name; the one with a medium is the fixture's current product.
        if (use.page == TfrmMain::Software && !f->module->tblProducts->locate("ProductID", office))
            qFatal("No product");
        // qFatal ends the whole run, because QVERIFY's bare return cannot be used in a function
        // that returns a pointer; the message joins every text shown so far, so a pane that fails
        // to open reports why.
        if (!p)
            qFatal("No pane on %s: %s", use.tab,
                   qPrintable(TestEnvironment::messages().texts().join("; ")));
        return p;
    }

    // Finds the action by its object name through the pane's command(); a missing name aborts the
    // run rather than letting the test pass having done nothing. Any modal dialog the action opens
    // must already be answered by a handler queued with onNextModal.
    void trigger(DetailsPane* p, const char* name)
    {
        QAction* action = p->command(QLatin1String(name));
        if (!action)
            qFatal("No command %s", name);
        action->trigger();
    }

    // Types text at the end of the pane's memo, as the user would.
    void typeNotes(DetailsPane* p, const PaneUse& use, const QString& text)
    {
        // A failing QVERIFY here returns only from this helper; QTest still records the failure,
        // and the calling test runs on.
        auto* memo = p->findChild<QPlainTextEdit*>(QLatin1String(use.notesEditor));
        QVERIFY(memo);
        // The cursor goes to the end so the typed text is appended: stored "old" plus " new" gives
        // the "old new" the tests compare.
        memo->moveCursor(QTextCursor::End);
        QTest::keyClicks(memo, text);
        // Typing must open an edit on the pane's dataset; the tests on posting at row changes and
        // before commands depend on that open edit.
        QCOMPARE(p->list()->state(), Dataset::State::Edit);
    }

    // Reads Notes straight from the test database, not through a dataset, so it shows only what
    // was actually posted.
    QString storedNotes(const PaneUse& use, int key)
    {
        return f->data
            ->value(QStringLiteral("SELECT \"Notes\" FROM \"%1\" WHERE \"%2\" = ?")
                        .arg(QLatin1String(use.table), QLatin1String(use.key)),
                    {key})
            .toString();
    }

    // Converts whatever the query yields to int; besides counts it also reads one ComputerID,
    // where -1 marks a spare part. A null result becomes 0 through QVariant::toInt.
    int count(const QString& sql, const QVariantList& values = {})
    {
        return f->data->value(sql, values).toInt();
    }

    // A modal dialog must not open: fails when one does.
    QPointer<QTimer> noDialog()
    {
        // machineWithoutParts deletes the returned timer to end the watch; QPointer becomes null
        // if the timer is destroyed elsewhere, and deleting null is then a no-op.
        return onNextModal(
            [](QDialog* d) { QFAIL(qPrintable(QStringLiteral("opened ") + d->objectName())); });
    }

private Q_SLOTS:
    // Runs before every test function and data row: it clears recorded messages and settings,
    // points the program folder at the build's binary directory so the real record libraries load,
    // and fills a fresh database.
    void init()
    {
        TestEnvironment::messages().clear();
        TestEnvironment::clearSettings();
        // The path comes from the build-time macro CORVANTIS_BIN_DIR.
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        f = std::make_unique<PanesFixture>();
        // Each insert returns the new row's key, which the tests use for locate() calls and for
        // expected SQL rows.
        acme = f->insert(QStringLiteral("Vendors"), {{"Organisation", "Acme"}});
        alpha = f->insert(QStringLiteral("Computers"), {{"Name", "PC-1"}});
        bravo = f->insert(QStringLiteral("Computers"), {{"Name", "PC-2"}});
        // PC-3 is given no parts and no installations; the empty-list cases locate it.
        empty = f->insert(QStringLiteral("Computers"), {{"Name", "PC-3"}});
        // Disk's Notes "old" is the base that the editing tests append to.
        disk = f->insert(QStringLiteral("Components"),
                         {{"Description", "Disk"}, {"ComputerID", alpha}, {"Notes", "old"}});
        ram = f->insert(QStringLiteral("Components"),
                        {{"Description", "RAM"}, {"ComputerID", alpha}});
        fan = f->insert(QStringLiteral("Components"),
                        {{"Description", "Fan"}, {"ComputerID", bravo}});
        // Office is the only product with a Platform, which editInstallation checks in the dialog.
        office = f->insert(QStringLiteral("SoftwareProducts"), {{"ProductName", "Office"},
                                                                {"Publisher", "Penwright"},
                                                                {"Version", "5"},
                                                                {"Platform", "Linux"}});
        zip = f->insert(QStringLiteral("SoftwareProducts"),
                        {{"ProductName", "Zip"}, {"Publisher", "Ark"}, {"Version", "2"}});
        mail = f->insert(QStringLiteral("SoftwareProducts"),
                         {{"ProductName", "Mail"}, {"Publisher", "Corvid"}, {"Version", "1"}});
        // Licenses 5 is the count that paneLicenceCount expects to survive a refused post;
        // VendorID -1 means no vendor.
        cd = f->insert(QStringLiteral("SoftwareMedia"), {{"ProductID", office},
                                                         {"Media", "CD"},
                                                         {"SerialNo", "S1"},
                                                         {"Licenses", 5},
                                                         {"VendorID", -1},
                                                         {"Notes", "old"}});
        // The "old" notes here are what the installation edits append to or replace.
        officeOnAlpha = f->insert(QStringLiteral("InstalledSoftware"),
                                  {{"ComputerID", alpha}, {"ProductID", office}, {"Notes", "old"}});
        zipOnBravo = f->insert(QStringLiteral("InstalledSoftware"),
                               {{"ComputerID", bravo}, {"ProductID", zip}});
    }

    // Destroying the fixture destroys its members in reverse declaration order (window, then
    // module, then data), the same order close() uses.
    void cleanup() { f.reset(); }

    // --- every pane ----------------------------------------------------------------------

    void listFollowsMasterRow_data()
    {
        // master names the row the master is moved to; first is the detail list at opening, second
        // is the list after the move.
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("master");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        // At opening the machines master is on PC-1, so first lists alpha's Disk and RAM; moving
        // to PC-2 leaves bravo's Fan.
        QTest::newRow("parts of a machine")
            << "components"
            << "PC-2" << QStringList{"Disk", "RAM"} << QStringList{"Fan"};
        QTest::newRow("installations of a machine")
            << "installs"
            << "PC-2" << QStringList{"Office"} << QStringList{"Zip"};
        // pane() has already put the products on Office, so first holds its CD; Zip has no medium,
        // so second is empty.
        QTest::newRow("media of a product") << "media"
                                            << "Zip" << QStringList{"CD"} << QStringList{};
    }

    // Checks that the detail grid is refilled whenever the master dataset's cursor moves.
    void listFollowsMasterRow()
    {
        QFETCH(QString, pane);
        QFETCH(QString, master);
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        const PaneUse& use = paneUse(pane);
        DetailsPane* p = this->pane(use);
        // The static_cast gives both arms of the conditional a common Dataset* type.
        Dataset* masterList = use.page == TfrmMain::Software
                                  ? static_cast<Dataset*>(f->module->tblProducts)
                                  : f->module->tblComputers;
        // The field the master row is found by: product name on the Software page, machine name
        // otherwise.
        const QString masterField = use.page == TfrmMain::Software ? "ProductName" : "Name";
        QCOMPARE(gridTexts(p->grid()), first);
        QVERIFY(masterList->locate(masterField, master));
        QCOMPARE(gridTexts(p->grid()), second);
    }

    // Typing in the pane's editors, then moving the master's or the pane's own cursor, posts
    // what was typed.
    void editPostedOnRowChange_data()
    {
        // masterMoves true sends the master to its last row; false moves the pane's own cursor to
        // its next row.
        QTest::addColumn<QString>("pane");
        QTest::addColumn<bool>("masterMoves");
        QTest::newRow("part, machine changes") << "components" << true;
        // Only the components row moves the pane's own cursor, because only alpha's parts give a
        // second row to move to; alpha has one installation and Office one medium.
        QTest::newRow("part, part changes") << "components" << false;
        QTest::newRow("installation, machine changes") << "installs" << true;
        QTest::newRow("medium, product changes") << "media" << true;
    }

    void editPostedOnRowChange()
    {
        QFETCH(QString, pane);
        QFETCH(bool, masterMoves);
        const PaneUse& use = paneUse(pane);
        DetailsPane* p = this->pane(use);
        // first() puts the pane on a row whose Notes is "old": Disk, the Office installation or
        // the CD.
        p->list()->first();
        // The key is read before typing so the stored notes can be checked after the cursor has
        // left the row.
        const int key = p->list()->value(QLatin1String(use.key)).toInt();
        typeNotes(p, use, QStringLiteral(" new"));
        // Moving the master's cursor away from the current machine or product must post the open
        // edit before the detail list changes.
        if (masterMoves)
            (use.page == TfrmMain::Software ? static_cast<Dataset*>(f->module->tblProducts)
                                            : f->module->tblComputers)
                ->last();
        else
            p->list()->next();
        // A post that failed would show a message, so an empty list shows the post went through
        // without complaint.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(storedNotes(use, key), QStringLiteral("old new"));
    }

    // Typing, then a command: the edit is posted before the command runs (here a delete that
    // is answered Cancel).
    void editPostedBeforeCommand_data()
    {
        // Each row is named after the command that deleteCommand triggers for that pane.
        QTest::addColumn<QString>("pane");
        QTest::newRow("Delete Component") << "components";
        QTest::newRow("Remove software") << "installs";
        QTest::newRow("Delete Media") << "media";
    }

    void editPostedBeforeCommand()
    {
        QFETCH(QString, pane);
        const PaneUse& use = paneUse(pane);
        DetailsPane* p = this->pane(use);
        const int key = p->list()->value(QLatin1String(use.key)).toInt();
        typeNotes(p, use, QStringLiteral(" new"));
        // Written inside the message hook, so it records the database's state at the moment the
        // confirmation appears.
        bool postedBeforeQuestion = false;
        // The hook runs when the question is shown; it is true only if "old new" was already
        // stored, which proves the post came before the question.
        TestEnvironment::messages().setOnShow(
            [&](const auto&) { postedBeforeQuestion = storedNotes(use, key) == "old new"; });
        // Answering Cancel keeps the row, so its stored notes can still be read afterwards.
        TestEnvironment::messages().answer({MessageService::Cancelled});
        trigger(p, use.deleteCommand);
        // The hook is cleared while the locals it captures by reference still exist.
        TestEnvironment::messages().setOnShow({});
        QVERIFY(postedBeforeQuestion);
        QCOMPARE(storedNotes(use, key), QStringLiteral("old new"));
        // After a successful post and a cancelled delete the dataset must be back in Browse.
        QCOMPARE(p->list()->state(), Dataset::State::Browse);
    }

    // Another user changed the row meanwhile: the post fails, its error is shown, the edit
    // stays, and the command does not run (no question, nothing deleted).
    void failingPostStopsCommand_data() { editPostedBeforeCommand_data(); }

    // Same three panes and commands as editPostedBeforeCommand, through its data function.
    void failingPostStopsCommand()
    {
        QFETCH(QString, pane);
        const PaneUse& use = paneUse(pane);
        DetailsPane* p = this->pane(use);
        const int key = p->list()->value(QLatin1String(use.key)).toInt();
        typeNotes(p, use, QStringLiteral(" mine"));
        // otherUser writes behind the datasets' backs, so the pane still holds "old mine" over a
        // stored "theirs" when the command tries to post.
        f->data->otherUser(QStringLiteral("UPDATE \"%1\" SET \"Notes\" = 'theirs' WHERE \"%2\" = ?")
                               .arg(QLatin1String(use.table), QLatin1String(use.key)),
                           {key});
        trigger(p, use.deleteCommand);
        const auto& shown = TestEnvironment::messages().shown();
        // Exactly one message, the error: the delete question never follows it.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().kind, ScriptedMessageService::Kind::Error);
        // The edit stays open with the typed text, the other user's notes stay stored, and the row
        // still exists, counted as 1.
        QCOMPARE(p->list()->state(), Dataset::State::Edit);
        QCOMPARE(p->list()->value(QStringLiteral("Notes")).toString(), QStringLiteral("old mine"));
        QCOMPARE(storedNotes(use, key), QStringLiteral("theirs"));
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"%2\" = ?")
                           .arg(QLatin1String(use.table), QLatin1String(use.key)),
                       {key}),
                 1);
        // Discards the open edit before cleanup destroys the fixture.
        p->list()->cancel();
    }

    // --- Hardware Components -------------------------------------------------------------

    void newComponentForTheMachine()
    {
        // The new part must land on bravo, the machine made current next, not on the first one.
        DetailsPane* p = pane(Components);
        QVERIFY(f->module->tblComputers->locate("ID", bravo));
        // The handler is queued before the trigger, because the dialog is modal and trigger()
        // returns only after it closes.
        onNextModal([&](QDialog* d) {
            // The purchase date defaults to today.
            QCOMPARE(d->findChild<DateBox*>("ebPurchaseDate")->date(), QDate::currentDate());
            enter(d, QStringLiteral("ebDescription"), QStringLiteral("Cable"));
            click(d, "btnOK");
        });
        trigger(p, "dxBarButtonNewComponent");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // rows() renders each row as name=value pairs joined by "|", with the date in ISO form.
        QCOMPARE(f->data->rows("SELECT \"ComputerID\", \"Purchase Date\" FROM \"Components\" "
                               "WHERE \"Description\" = 'Cable'"),
                 QStringList{QStringLiteral("ComputerID=%1|Purchase Date=%2")
                                 .arg(bravo)
                                 .arg(QDate::currentDate().toString(Qt::ISODate))});
        // The grid is refilled with the new part after bravo's Fan.
        QCOMPARE(gridTexts(p->grid()), QStringList({"Fan", "Cable"}));
    }

    // Another program deletes the machine (or the part) while the dialog is open: OK is
    // refused with the usual words, the dialog stays open, and nothing is stored that points
    // at the row that went.
    void newRowsForDeletedRowsAreRefused_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("deleted"); // the table whose current row goes
        QTest::addColumn<QString>("stored");  // counts what must not be stored
        QTest::addColumn<QString>("message");
        // The %1 is filled with "machine" for the two new-part rows and with "part" for the
        // service row.
        const QString gone =
            QStringLiteral("This %1 no longer exists: another user may have deleted it.");
        // Counts both possible new parts: Cable from the dialog and PSU from the DefaultComponents
        // row inserted by the test.
        const QString newParts = QStringLiteral(
            "SELECT count(*) FROM \"Components\" WHERE \"Description\" IN ('Cable', 'PSU')");
        QTest::newRow("New Component")
            << "dxBarButtonNewComponent"
            << "Computers" << newParts << gone.arg(QLatin1String("machine"));
        QTest::newRow("Choose Template")
            << "dxBarButtonChooseTemplate"
            << "Computers" << newParts << gone.arg(QLatin1String("machine"));
        // The Service dialog belongs to the current part, so that part is deleted, and Service
        // must stay empty.
        QTest::newRow("Service Component")
            << "dxBarButtonService"
            << "Components"
            << "SELECT count(*) FROM \"Service\"" << gone.arg(QLatin1String("part"));
    }

    void newRowsForDeletedRowsAreRefused()
    {
        QFETCH(QString, command);
        QFETCH(QString, deleted);
        QFETCH(QString, stored);
        QFETCH(QString, message);
        // Inserted for every data row; its description PSU is one that newParts counts, so a
        // stored copy of it would be caught.
        f->insert(QStringLiteral("DefaultComponents"),
                  {{"ComputerID", -1}, {"Description", "PSU"}, {"VendorID", -1}});
        DetailsPane* p = pane(Components);
        QVERIFY(f->module->tblComputers->locate("ID", alpha));
        // The machine case deletes alpha; the part case deletes the current part, which is Disk,
        // the first of alpha's parts.
        const int key =
            deleted == QLatin1String("Computers") ? alpha : p->list()->value("ID").toInt();
        bool stayedOpen = false;
        // Fills the dialog (a vendor for the service dialog, a description otherwise), deletes the
        // row as another program between filling in and OK, then records whether OK left the
        // dialog open.
        const auto fillIn = [&](QDialog* d) {
            if (d->objectName() == QLatin1String("frmNewService"))
                PanesFixture::choose(d, "leVendor", "Acme");
            else
                enter(d, QStringLiteral("ebDescription"), QStringLiteral("Cable"));
            f->data->otherUser(QStringLiteral("DELETE FROM \"%1\" WHERE \"ID\" = ?").arg(deleted),
                               {key});
            click(d, "btnOK");
            // The dialog still being visible after OK is what shows the refusal.
            stayedOpen = d->isVisible();
        };
        // Choose Template opens a picker first; its handler queues fillIn before clicking Next,
        // since Next opens the next dialog modally from inside this handler.
        if (command == QLatin1String("dxBarButtonChooseTemplate"))
            onNextModal([&](QDialog* picker) {
                onNextModal(fillIn);
                click(picker, "btnNext");
            });
        else
            onNextModal(fillIn);
        // trigger() takes a C string, hence the Latin-1 conversion of the data column.
        trigger(p, command.toLatin1().constData());
        // Only the refusal is shown: no second error follows it.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        QVERIFY(stayedOpen);
        QCOMPARE(count(stored), 0);
    }

    // The part goes after its removal log was saved: the uninstall fails and takes the log
    // back, so no job tells of a removal that did not happen.
    void failedUninstallTakesItsLogBack()
    {
        DetailsPane* p = pane(Components);
        // RAM is one of alpha's parts, and the removal log is written for it.
        QVERIFY(p->list()->locate("ID", ram));
        onNextModal([&](QDialog* d) {
            PanesFixture::choose(d, "leVendor", "Acme");
            click(d, "btnOK");
            // Once the log is saved there is one Service row; the part is then deleted before the
            // uninstall finishes.
            QCOMPARE(count("SELECT count(*) FROM \"Service\""), 1);
            f->data->otherUser(QStringLiteral("DELETE FROM \"Components\" WHERE \"ID\" = ?"),
                               {ram});
        });
        trigger(p, "dxBarButtonUninstall");
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "This part no longer exists: another user may have deleted it.")});
        // The failed uninstall removed the log row it had saved.
        QCOMPARE(count("SELECT count(*) FROM \"Service\""), 0);
    }

    // The removal log is offered with the part, no product, the machine and its name; the part
    // becomes a spare whether the log is saved or cancelled.
    void uninstallComponent_data()
    {
        QTest::addColumn<bool>("saveLog");
        QTest::newRow("log saved") << true;
        QTest::newRow("log cancelled") << false;
    }

    void uninstallComponent()
    {
        QFETCH(bool, saveLog);
        DetailsPane* p = pane(Components);
        // RAM on PC-1 is the part being uninstalled.
        QVERIFY(p->list()->locate("ID", ram));
        onNextModal([&](QDialog* d) {
            // The log's details are filled in beforehand, naming the machine the part leaves.
            QCOMPARE(textOf(d, "memDetails"), QStringLiteral("Removed component from PC-1"));
            QCOMPARE(textOf(d, "ebComputer"), QStringLiteral("PC-1"));
            // Only the start is compared, so text after the description does not matter.
            QVERIFY(textOf(d, "ebItem").startsWith("RAM"));
            if (saveLog) {
                PanesFixture::choose(d, "leVendor", "Acme");
                click(d, "btnOK");
            } else {
                click(d, "btnCancel");
            }
        });
        trigger(p, "dxBarButtonUninstall");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // count() reads the part's ComputerID here: -1 marks a spare, in both the saved and the
        // cancelled case.
        QCOMPARE(count("SELECT \"ComputerID\" FROM \"Components\" WHERE \"ID\" = ?", {ram}), -1);
        // A saved log names the machine and the part, with SoftwareID -1 for no product; a
        // cancelled one leaves Service empty.
        QCOMPARE(
            f->data->rows(
                "SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\", \"Details\" FROM \"Service\""),
            saveLog ? QStringList{QStringLiteral("ComputerID=%1|ItemID=%2|SoftwareID=-1|"
                                                 "Details=Removed component from PC-1")
                                      .arg(alpha)
                                      .arg(ram)}
                    : QStringList());
        // RAM has left alpha's grid, leaving only Disk.
        QCOMPARE(gridTexts(p->grid()), QStringList{"Disk"});
    }

    // A machine without parts: Uninstall says so; Move, Service and Delete do nothing visible.
    void machineWithoutParts()
    {
        DetailsPane* p = pane(Components);
        QVERIFY(f->module->tblComputers->locate("ID", empty));
        // While the watch runs, any modal dialog fails the test with the dialog's name.
        const QPointer<QTimer> watch = noDialog();
        // All three commands meet an empty part list and must neither show a message nor open a
        // dialog.
        for (const char* command : {"dxBarButtonMove", "dxBarButtonService", "dxBarButtonDelete"})
            trigger(p, command);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        trigger(p, "dxBarButtonUninstall");
        // Lets events run for a moment, so a dialog opened late would still meet the watch before
        // it ends.
        QTest::qWait(30);
        // Deleting the timer ends the watch.
        delete watch.data();
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{"You must select a component to uninstall"});
        // All three parts inserted in init() are still there.
        QCOMPARE(count("SELECT count(*) FROM \"Components\""), 3);
    }

    void deleteComponent_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        // OK deletes RAM and leaves Disk; Cancel leaves both.
        QTest::newRow("OK") << int(MessageService::Ok) << QStringList{"Disk"};
        QTest::newRow("Cancel") << int(MessageService::Cancelled) << QStringList{"Disk", "RAM"};
    }

    void deleteComponent()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        DetailsPane* p = pane(Components);
        QVERIFY(p->list()->locate("ID", ram));
        // The queued answer is given to the confirmation question.
        TestEnvironment::messages().answer({answer});
        trigger(p, "dxBarButtonDelete");
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{"This operation cannot be undone. Are you sure you want to delete "
                             "this component?"});
        QCOMPARE(gridTexts(p->grid()), left);
        // The database count matches the grid: 1 after OK, 2 after Cancel.
        QCOMPARE(count("SELECT count(*) FROM \"Components\" WHERE \"ComputerID\" = ?", {alpha}),
                 int(left.size()));
    }

    void moveComponent()
    {
        DetailsPane* p = pane(Components);
        // Disk starts on alpha and is moved to PC-2.
        QVERIFY(p->list()->locate("ID", disk));
        onNextModal([&](QDialog* d) {
            PanesFixture::choose(d, "leComputer", "PC-2");
            // The removal log is switched off; the one queued handler answers only this dialog.
            d->findChild<QCheckBox*>("chkLogRemoval")->setChecked(false);
            click(d, "btnOK");
        });
        trigger(p, "dxBarButtonMove");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // count() reads the part's ComputerID, which must now be bravo's key.
        QCOMPARE(count("SELECT \"ComputerID\" FROM \"Components\" WHERE \"ID\" = ?", {disk}),
                 bravo);
        // Disk has left alpha's grid, leaving only RAM.
        QCOMPARE(gridTexts(p->grid()), QStringList{"RAM"});
    }

    void serviceComponent()
    {
        DetailsPane* p = pane(Components);
        QVERIFY(p->list()->locate("ID", ram));
        onNextModal([&](QDialog* d) {
            PanesFixture::choose(d, "leVendor", "Acme");
            click(d, "btnOK");
        });
        trigger(p, "dxBarButtonService");
        // A part's service row carries its machine and part, with SoftwareID -1.
        QCOMPARE(
            f->data->rows("SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\" FROM \"Service\""),
            QStringList{
                QStringLiteral("ComputerID=%1|ItemID=%2|SoftwareID=-1").arg(alpha).arg(ram)});
        // The module's in-service list shows the new row at once.
        QCOMPARE(f->module->tblInService->rowCount(), 1);
    }

    // The double-click posts what was typed first, so Edit Part shows it.
    void doubleClickEditsTheTypedPart()
    {
        DetailsPane* p = pane(Components);
        QVERIFY(p->list()->locate("ID", disk));
        // Typing into the pane's make field opens an edit that is not posted yet.
        QTest::keyClicks(p->findChild<QLineEdit*>("ComponentMake"), QStringLiteral("Seag"));
        QString shown;
        onNextModal([&](QDialog* d) { shown = textOf(d, "ebMake"); });
        // The signal is emitted directly on the current index instead of sending a mouse event.
        Q_EMIT p->grid()->doubleClicked(p->grid()->currentIndex());
        QCOMPARE(shown, QStringLiteral("Seag"));
        // The post also reached the database, not just the dialog.
        QCOMPARE(f->data->value("SELECT \"Make\" FROM \"Components\" WHERE \"ID\" = ?", {disk})
                     .toString(),
                 QStringLiteral("Seag"));
    }

    // --- Media ---------------------------------------------------------------------------

    // The licence count takes the column's whole range; no vendor is -1.
    void newMedia()
    {
        DetailsPane* p = pane(Media);
        // Zip has no medium, so the new one becomes its only row.
        QVERIFY(f->module->tblProducts->locate("ProductID", zip));
        onNextModal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Media Details"));
            auto* licences = d->findChild<WholeNumberBox*>("ebLicenses");
            // The box starts at 1, with a range from 1 to the int32 maximum, 2147483647.
            QCOMPARE(licences->text(), QStringLiteral("1"));
            QCOMPARE(licences->minimum(), 1);
            QCOMPARE(licences->maximum(), std::numeric_limits<int32_t>::max());
            // OK with an empty Media field is refused with a message; the dialog stays open and
            // the handler goes on.
            click(d, "btnOK");
            QCOMPARE(TestEnvironment::messages().texts(),
                     QStringList{"You must enter a value for Media"});
            enter(d, "ebMedia", "DVD");
            // The largest count is stored to show that the whole range reaches the database.
            licences->setValue(licences->maximum());
            click(d, "btnOK");
        });
        trigger(p, "dxBarButtonNew");
        QCOMPARE(f->data->rows("SELECT \"ProductID\", \"Media\", \"Licenses\", \"VendorID\" FROM "
                               "\"SoftwareMedia\" "
                               "WHERE \"Media\" = 'DVD'"),
                 QStringList{QStringLiteral("ProductID=%1|Media=DVD|Licenses=2147483647|"
                                            "VendorID=-1")
                                 .arg(zip)});
        // The grid shows only the new DVD for Zip.
        QCOMPARE(gridTexts(p->grid()), QStringList{"DVD"});
    }

    // Edit Media shows the stored count as it is. A count within the range stays when only
    // another field changes; one outside it is named when OK is pressed, nothing is written and
    // what was typed stays, until the count is corrected.
    void editMediaStoredCount_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("refused");
        // 0 and -1 lie below the minimum of 1 and are refused; 5000000 and 2147483647 lie inside
        // the range and are kept.
        QTest::newRow("no licences") << 0 << true;
        QTest::newRow("below zero") << -1 << true;
        QTest::newRow("above the old bound") << 5000000 << false;
        QTest::newRow("the column's largest") << std::numeric_limits<int32_t>::max() << false;
    }

    void editMediaStoredCount()
    {
        QFETCH(int, stored);
        QFETCH(bool, refused);
        // The count is written before the pane opens, so the dataset loads it as stored.
        f->data->otherUser("UPDATE \"SoftwareMedia\" SET \"Licenses\" = ? WHERE \"MediaID\" = ?",
                           {stored, cd});
        DetailsPane* p = pane(Media);
        QStringList whileOpen;
        // counted starts as the stored value; the refused path replaces it with the corrected 3.
        int counted = stored;
        onNextModal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Media Details"));
            auto* licences = d->findChild<WholeNumberBox*>("ebLicenses");
            // The box shows the stored count as it is, even when it lies outside the range.
            QCOMPARE(licences->text(), QString::number(stored));
            // A VendorID of -1 shows as an empty vendor box.
            QCOMPARE(textOf(d, "leVendor"), QString());
            enter(d, "ebSerialNumber", "S2");
            click(d, "btnOK");
            // With an in-range count, OK closes the dialog and nothing more is done.
            if (!refused)
                return;
            // A snapshot taken while the dialog is still open after the refused OK: the serial
            // must still be S1.
            whileOpen = f->data->rows("SELECT \"SerialNo\", \"Licenses\" FROM \"SoftwareMedia\"");
            QVERIFY(d->isVisible());
            QCOMPARE(textOf(d, "ebSerialNumber"), QStringLiteral("S2"));
            // The refusal moves the focus to the licence box.
            QCOMPARE(d->focusWidget(), licences);
            // Selecting all makes the typed 3 replace the bad count.
            licences->selectAll();
            QTest::keyClicks(licences, QStringLiteral("3"));
            counted = 3;
            click(d, "btnOK");
        });
        Q_EMIT p->grid()->doubleClicked(p->grid()->currentIndex());
        // The refusal names the stored value; for example, 0 gives "... 0 is beyond them."
        QCOMPARE(TestEnvironment::messages().texts(),
                 refused ? QStringList{QStringLiteral("\"Licenses\" takes numbers from 1 to "
                                                      "2147483647; %1 is beyond them.")
                                           .arg(stored)}
                         : QStringList());
        if (refused)
            QCOMPARE(whileOpen, QStringList{QStringLiteral("SerialNo=S1|Licenses=%1").arg(stored)});
        // Either way the row ends with serial S2, the kept or corrected count, and no vendor.
        QCOMPARE(
            f->data->rows("SELECT \"SerialNo\", \"Licenses\", \"VendorID\" FROM \"SoftwareMedia\""),
            QStringList{QStringLiteral("SerialNo=S2|Licenses=%1|VendorID=-1").arg(counted)});
    }

    // The pane's licence count takes what the media dialogs take: a count outside their range,
    // or none, is refused with their message when the row is posted; the typed text and the
    // edit stay, and nothing is written.
    void paneLicenceCount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // "" when stored
        const QString range = QStringLiteral("\"Licenses\" takes numbers from 1 to 2147483647; ");
        // "12" and the largest value are stored; 0, 2147483648 (one past the maximum), 99999999999
        // and an empty box are refused.
        QTest::newRow("a count") << "12"
                                 << "";
        QTest::newRow("the largest") << "2147483647"
                                     << "";
        QTest::newRow("none") << "0" << range + "0 is beyond them.";
        QTest::newRow("one too many") << "2147483648" << range + "2147483648 is beyond them.";
        QTest::newRow("far too many") << "99999999999" << range + "99999999999 is beyond them.";
        QTest::newRow("empty") << "" << range + "the box is empty.";
    }

    void paneLicenceCount()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        DetailsPane* p = pane(Media);
        // The object name is looked up exactly as the pane spells it.
        auto* box = p->findChild<QWidget*>(QStringLiteral("MediaLisences"));
        QVERIFY(box);
        // The window must be shown and active so that the key events reach the box.
        QVERIFY(showActive(f->window.get()));
        box->setFocus();
        // Ctrl+A then Delete clears the stored "5" before typing.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QCOMPARE(p->list()->state(), Dataset::State::Edit);
        // Return posts the row.
        QTest::keyClick(box, Qt::Key_Return);
        // The stored value as text, compared with the typed text on success, for example "12".
        const QString stored =
            f->data->value("SELECT \"Licenses\" FROM \"SoftwareMedia\" WHERE \"MediaID\" = ?", {cd})
                .toString();
        if (refusal.isEmpty()) {
            QCOMPARE(TestEnvironment::messages().texts(), QStringList());
            QCOMPARE(stored, typed);
            return;
        }
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{refusal});
        // The refused post left the stored count of 5 unchanged.
        QCOMPARE(stored, QStringLiteral("5"));
        // The box keeps what was typed, and the edit stays open.
        QCOMPARE(box->property("text").toString(), typed);
        QCOMPARE(p->list()->state(), Dataset::State::Edit);
        // The cancel discards the refused edit.
        p->list()->cancel();
    }

    // A row stored with a count outside the range is not posted again unseen when another of
    // its fields is edited in the pane: the count is named.
    void paneNamesAStoredCountOutsideTheRange()
    {
        // A count below the range is stored behind the application.
        f->data->otherUser("UPDATE \"SoftwareMedia\" SET \"Licenses\" = -1 WHERE \"MediaID\" = ?",
                           {cd});
        DetailsPane* p = pane(Media);
        // The pane shows the stored -1 as it is.
        QCOMPARE(p->findChild<QWidget*>(QStringLiteral("MediaLisences"))->property("text"),
                 QVariant(QStringLiteral("-1")));
        // Only the notes are edited; the bad count is left untouched.
        typeNotes(p, Media, QStringLiteral(" new"));
        // The delete first posts the edit, and that post is refused because of the count.
        trigger(p, "dxBarButtonDelete");
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral(
                     "\"Licenses\" takes numbers from 1 to 2147483647; -1 is beyond them.")});
        // The typed notes were not written.
        QCOMPARE(storedNotes(Media, cd), QStringLiteral("old"));
        QCOMPARE(p->list()->state(), Dataset::State::Edit);
        p->list()->cancel();
    }

    void deleteMedia_data()
    {
        QTest::addColumn<int>("product");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("left");
        const QString question = QStringLiteral("This operation cannot be undone. Are you sure you "
                                                "want to delete this software media?");
        // Product 1 is Office, which has the CD; product 2 is Zip, which has none. The answer only
        // matters when a question is asked.
        QTest::newRow("OK") << 1 << int(MessageService::Ok) << QStringList{question} << 0;
        QTest::newRow("Cancel") << 1 << int(MessageService::Cancelled) << QStringList{question}
                                << 1;
        // Without a medium no question is asked; a message is shown instead, and the CD stays.
        QTest::newRow("no media") << 2 << int(MessageService::Ok)
                                  << QStringList{"You must select a software media to delete."}
                                  << 1;
    }

    void deleteMedia()
    {
        QFETCH(int, product);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(int, left);
        DetailsPane* p = pane(Media);
        QVERIFY(f->module->tblProducts->locate("ProductID", product == 1 ? office : zip));
        TestEnvironment::messages().answer({answer});
        trigger(p, "dxBarButtonDelete");
        QCOMPARE(TestEnvironment::messages().texts(), messages);
        QCOMPARE(count("SELECT count(*) FROM \"SoftwareMedia\""), left);
        // Office's list shows what is left; Zip's list is always empty.
        QCOMPARE(p->list()->rowCount(), product == 1 ? left : 0);
    }

    // --- Installed Software --------------------------------------------------------------

    // One installation per chosen product, in the order chosen; cancelling or closing the
    // picker installs nothing.
    void newInstallations_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QList<int>>("rows");   // picker rows chosen, in order
        QTest::addColumn<QStringList>("added"); // product names installed, in order
        // The picker lists by publisher: Ark Zip, Corvid Mail, Penwright Office.
        QTest::newRow("three chosen")
            << "ok" << QList<int>{2, 0, 1} << QStringList{"Office", "Zip", "Mail"};
        // A product is added to the choice, yet cancelling or closing installs nothing.
        QTest::newRow("cancelled") << "cancel" << QList<int>{0} << QStringList{};
        QTest::newRow("closed") << "close" << QList<int>{0} << QStringList{};
    }

    void newInstallations()
    {
        QFETCH(QString, ending);
        QFETCH(QList<int>, rows);
        QFETCH(QStringList, added);
        DetailsPane* p = pane(Installs);
        // PC-3 has no installations, so every row found later was added here.
        QVERIFY(f->module->tblComputers->locate("ID", empty));
        onNextModal([&](QDialog* d) {
            auto* items = d->findChild<QListWidget*>("lstItems");
            // Picker items read publisher, product and version.
            QCOMPARE(items->item(0)->text(), QStringLiteral("Ark Zip 2"));
            for (int row : rows) {
                // Clearing the selection makes each Add take exactly one item.
                items->clearSelection();
                items->item(row)->setSelected(true);
                click(d, "btnAdd");
            }
            // close() ends the dialog as the title bar's close button would, without OK or Cancel.
            if (ending == "close")
                d->close();
            else
                click(d, ending == "ok" ? "btnOK" : "btnCancel");
        });
        trigger(p, "dxBarButtonNew");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QStringList installed;
        // Rows are read in key order, which follows the order chosen; section('=', 1) turns
        // "ProductName=Office" into "Office".
        for (
            const QString& row : f->data->rows(
                "SELECT p.\"ProductName\" FROM \"InstalledSoftware\" i JOIN \"SoftwareProducts\" p "
                "ON p.\"ProductID\" = i.\"ProductID\" WHERE i.\"ComputerID\" = ? ORDER BY i.\"ID\"",
                {empty}))
            installed << row.section('=', 1);
        QCOMPARE(installed, added);
        // The pane lists as many installations as were stored.
        QCOMPARE(p->list()->rowCount(), int(added.size()));
    }

    // Installing many products shows a progress window between the calls: its Cancel stops
    // before the next call, the installations made stay, and the user is told how many.
    void stoppedInstallKeepsWhatWasInstalled()
    {
        // Six more products make 3 + 6 = 9 in all, the total the final message states.
        for (int i = 1; i <= 6; ++i)
            f->insert(QStringLiteral("SoftwareProducts"),
                      {{"ProductName", QStringLiteral("Tool %1").arg(i)}, {"Publisher", "Zeta"}});
        DetailsPane* p = pane(Installs);
        QVERIFY(f->module->tblComputers->locate("ID", empty));
        onNextModal([&](QDialog* d) {
            // Add All chooses all nine products.
            click(d, "btnAddAll");
            click(d, "btnOK");
        });
        // Cancel once four calls are made: the window answers between two calls.
        constexpr int StopAfter = 4;
        // An interval of 0 fires whenever the event loop runs, including while the progress window
        // processes events between install calls.
        QTimer canceller;
        canceller.setInterval(0);
        connect(&canceller, &QTimer::timeout, &canceller, [&] {
            auto* progress = f->window->findChild<QProgressDialog*>("dlgInstallProgress");
            // Cancels once the progress value reaches four, and only once.
            if (progress && progress->value() >= StopAfter && !progress->wasCanceled())
                progress->cancel();
        });
        canceller.start();
        trigger(p, "dxBarButtonNew");
        // Stopped as soon as the trigger returns, so it cannot touch a later test.
        canceller.stop();
        // The four installations made before the stop are kept.
        QCOMPARE(
            count("SELECT count(*) FROM \"InstalledSoftware\" WHERE \"ComputerID\" = ?", {empty}),
            StopAfter);
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{"Stopped: 4 of 9 software products were installed."});
        QCOMPARE(p->list()->rowCount(), StopAfter);
        // No override cursor is left set after the stop.
        QVERIFY(!QApplication::overrideCursor());
    }

    // The product's values are shown, not edited; only the notes are.
    void onlyNotesEditedInPlace()
    {
        DetailsPane* p = pane(Installs);
        // Each product field must be a QLabel, so it displays and cannot be edited.
        for (const char* name :
             {"InstallProduct", "InstallPublisher", "InstallVersion", "InstallPlatform"})
            QVERIFY2(qobject_cast<QLabel*>(p->findChild<QWidget*>(name)), name);
        QCOMPARE(p->findChild<QLabel*>("InstallPublisher")->text(), QStringLiteral("Penwright"));
        // The notes memo is the one editable field.
        QVERIFY(!p->findChild<QPlainTextEdit*>("InstallNotes")->isReadOnly());
        // Column 1 of the grid shows Office's version, 5.
        QCOMPARE(gridTexts(p->grid(), 1), QStringList{"5"});
    }

    void removeSoftware_data()
    {
        QTest::addColumn<bool>("onEmptyMachine");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("left");
        // OK removes one of the two installations; Cancel leaves both; on PC-3 nothing is shown
        // and nothing goes.
        QTest::newRow("OK") << false << int(MessageService::Ok) << 1 << 1;
        QTest::newRow("Cancel") << false << int(MessageService::Cancelled) << 1 << 2;
        QTest::newRow("no installation: nothing shown")
            << true << int(MessageService::Ok) << 0 << 2;
    }

    void removeSoftware()
    {
        QFETCH(bool, onEmptyMachine);
        QFETCH(int, answer);
        QFETCH(int, asked);
        QFETCH(int, left);
        DetailsPane* p = pane(Installs);
        // PC-3 has no installation to remove.
        if (onEmptyMachine)
            QVERIFY(f->module->tblComputers->locate("ID", empty));
        TestEnvironment::messages().answer({answer});
        trigger(p, "dxBarButtonUninstall");
        // Counts every message shown, the question included.
        QCOMPARE(int(TestEnvironment::messages().shown().size()), asked);
        // init() inserted two installations.
        QCOMPARE(count("SELECT count(*) FROM \"InstalledSoftware\""), left);
    }

    void serviceInstallation()
    {
        // The current installation is Office on alpha.
        DetailsPane* p = pane(Installs);
        onNextModal([&](QDialog* d) {
            PanesFixture::choose(d, "leVendor", "Acme");
            click(d, "btnOK");
        });
        trigger(p, "dxBarButtonService");
        // An installation's service row carries the machine and the product key, with ItemID -1.
        QCOMPARE(
            f->data->rows("SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\" FROM \"Service\""),
            QStringList{
                QStringLiteral("ComputerID=%1|ItemID=-1|SoftwareID=%2").arg(alpha).arg(office)});
    }

    // The Edit installation dialog puts its long notes label above the memo, so the product's
    // values and the notes take the dialog's width; it shows whole as it opens and at its
    // least size, which leaves a 640 by 480 screen room for the frame.
    void editInstallationFitsTheSmallestScreen()
    {
        DetailsPane* p = pane(Installs);
        onNextModal([&](QDialog* d) {
            QCOMPARE(WindowFit::problems(*d), QStringList());
            auto* notes = d->findChild<QPlainTextEdit*>("memNotes");
            auto* product = d->findChild<QWidget*>("txtProduct");
            QVERIFY(notes && product);
            // The label is looked for among the memo parent's children.
            QWidget* label = notes->parentWidget()->findChild<QLabel*>("lblmemNotes");
            QVERIFY(label);
            // The label's bottom edge, in dialog coordinates, lies at or above the memo's top, so
            // it sits above the memo.
            QVERIFY(label->mapTo(d, QPoint(0, label->height())).y() <=
                    notes->mapTo(d, QPoint(0, 0)).y());
            // The memo takes more than three quarters of the dialog's width, and the product field
            // more than half.
            QVERIFY(notes->width() > d->width() * 3 / 4);
            QVERIFY(product->width() > d->width() / 2);
            QCOMPARE(WindowFit::atSmallest(*d), QStringList());
            click(d, "btnCancel");
        });
        Q_EMIT p->grid()->doubleClicked(p->grid()->currentIndex());
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }

    // Edit installation shows the product and changes only the notes; Cancel changes nothing.
    void editInstallation_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("notes");
        QTest::newRow("OK") << true << "licence key in drawer";
        QTest::newRow("Cancel") << false << "old";
    }

    void editInstallation()
    {
        QFETCH(bool, ok);
        QFETCH(QString, notes);
        DetailsPane* p = pane(Installs);
        // Taken before the edit, so the test can show that only the notes changed.
        const QStringList before =
            f->data->rows("SELECT \"ComputerID\", \"ProductID\" FROM \"InstalledSoftware\" "
                          "ORDER BY \"ID\"");
        onNextModal([&](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Edit Software Installation Details"));
            QCOMPARE(textOf(d, "txtProduct"), QStringLiteral("Office"));
            QCOMPARE(textOf(d, "txtPublisher"), QStringLiteral("Penwright"));
            QCOMPARE(textOf(d, "txtVersion"), QStringLiteral("5"));
            QCOMPARE(textOf(d, "txtPlatform"), QStringLiteral("Linux"));
            QCOMPARE(textOf(d, "memNotes"), QStringLiteral("old"));
            // Replaces the memo's text with the new notes.
            enter(d, "memNotes", "licence key in drawer");
            click(d, ok ? "btnOK" : "btnCancel");
        });
        Q_EMIT p->grid()->doubleClicked(p->grid()->currentIndex());
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        // OK stores the typed notes; Cancel keeps "old".
        QCOMPARE(storedNotes(Installs, officeOnAlpha), notes);
        QCOMPARE(f->data->rows("SELECT \"ComputerID\", \"ProductID\" FROM \"InstalledSoftware\" "
                               "ORDER BY \"ID\""),
                 before);
    }
};

CORVANTIS_TEST_MAIN(tst_Panes)
#include "tst_Panes.moc"
