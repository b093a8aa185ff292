// The main window's record commands on every page: Delete with its questions, library calls and
// re-reads, Refresh View, Choose Template, Find on the servicing page, the Edits' re-read and
// the pending edit of a detail panel, against a database of their own through the real record
// libraries.

#include "../dialogs/DialogInput.h"
#include "../dialogs/DialogTestSupport.h"

#include "Data.h"
#include "DetailPanel.h"
#include "Main.h"
#include "Search.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "data/Dataset.h"
#include "report/ReportOutput.h"
#include "ui/LookupBox.h"
#include "ui/MessageService.h"
#include "ui/ShellService.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>

namespace {

using Kind = ScriptedMessageService::Kind;

// Every page's list, the field its rows are told by, and a row another program adds to it.
struct PageList
{
    const char* dataset;
    const char* field;
    const char* table;
    QVariantMap lateRow;
};
const PageList Lists[TfrmMain::PageCount] = {
    {"tblComputers", "Name", "Computers", {{"Name", "Late"}}},
    {"qryParts", "Description", "Components", {{"ComputerID", -1}, {"Description", "Late"}}},
    {"tblProducts", "ProductName", "SoftwareProducts", {{"ProductName", "Late"}}},
    {"tblVendors", "Organisation", "Vendors", {{"Organisation", "Late"}}},
    {"tblInService",
     "Technician",
     "Service",
     {{"ComputerID", -1},
      {"ItemID", -1},
      {"SoftwareID", -1},
      {"VendorID", 1},
      {"Technician", "Late"},
      {"Done", 0}}},
};

// What the tests read back, one line per row, told by names and the keys the fill gives
// (vendors Acme 1, Bolt 2; machines Alpha 1, Bravo 2; products Office 1, Paint 2).
const char* const Snapshot[] = {
    "SELECT 'vendor ' || \"Organisation\" FROM \"Vendors\"",
    "SELECT 'machine ' || \"Name\" || ', vendor ' || \"VendorID\" FROM \"Computers\"",
    "SELECT 'part ' || \"Description\" || ', in ' || \"ComputerID\" || ', vendor ' || \"VendorID\" "
    "FROM \"Components\"",
    "SELECT 'product ' || \"ProductName\" FROM \"SoftwareProducts\"",
    "SELECT 'medium of ' || \"ProductID\" || ', vendor ' || \"VendorID\" FROM \"SoftwareMedia\"",
    "SELECT 'installed ' || \"ProductID\" || ' on ' || \"ComputerID\" FROM \"InstalledSoftware\"",
    "SELECT 'default ' || \"ProductID\" || ' on ' || \"ComputerID\" FROM "
    "\"DefaultInstalledSoftware\"",
    "SELECT 'job ' || \"Technician\" || ', vendor ' || \"VendorID\" FROM \"Service\"",
};

class RecordingShell : public ShellService
{
public:
    explicit RecordingShell(QStringList* opened) : m_opened(opened) {}
    bool open(const QString& target) override
    {
        m_opened->append(target);
        return true;
    }

private:
    QStringList* m_opened;
};

class CountingOutput : public ReportOutput
{
public:
    explicit CountingOutput(int* runs) : m_runs(runs) {}
    void print(const ReportDocument&) override { ++*m_runs; }
    void preview(const ReportDocument&) override { ++*m_runs; }

private:
    int* m_runs;
};

QString shown(const ScriptedMessageService::Shown& message)
{
    const char* kind = message.kind == Kind::Question      ? "question: "
                       : message.kind == Kind::Information ? "message: "
                                                           : "error: ";
    return QLatin1String(kind) + message.text;
}

QStringList shownMessages()
{
    QStringList texts;
    for (const auto& message : TestEnvironment::messages().shown())
        texts << shown(message);
    return texts;
}

QString question(const char* what)
{
    return QStringLiteral("question: This operation cannot be undone. Are you sure you want to "
                          "delete this %1?")
        .arg(QLatin1String(what));
}

} // namespace

class tst_MainCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TmodMain> m_module;
    std::unique_ptr<TfrmMain> m_window;
    QTemporaryDir m_emptyFolder;

    int insert(const char* table, const QVariantMap& values)
    {
        return insertRow(m_data->db(), QLatin1String(table), values);
    }

    void fill()
    {
        insert("Vendors", {{"Organisation", "Acme"}});
        insert("Vendors", {{"Organisation", "Bolt"}});
        insert("Computers", {{"Name", "Alpha"}, {"VendorID", 2}});
        insert("Computers", {{"Name", "Bravo"}, {"VendorID", 2}});
        insert("Components", {{"ComputerID", 2}, {"Description", "Fitted"}, {"VendorID", -1}});
        insert("Components", {{"ComputerID", -1}, {"Description", "Cable"}, {"VendorID", -1}});
        insert("Components", {{"ComputerID", -1}, {"Description", "Disk"}, {"VendorID", 2}});
        insert("SoftwareProducts", {{"ProductName", "Office"}});
        insert("SoftwareProducts", {{"ProductName", "Paint"}});
        insert("SoftwareMedia",
               {{"ProductID", 2}, {"VendorID", 1}, {"Media", "CD"}, {"Licenses", 5}});
        insert("InstalledSoftware", {{"ComputerID", 1}, {"ProductID", 1}});
        insert("InstalledSoftware", {{"ComputerID", 2}, {"ProductID", 2}});
        insert("DefaultInstalledSoftware", {{"ComputerID", 1}, {"ProductID", 2}});
        const QVariantMap job = {{"ComputerID", 2}, {"ItemID", -1},        {"SoftwareID", -1},
                                 {"VendorID", 2},   {"Technician", "Tom"}, {"Done", 0}};
        insert("Service", job);
        QVariantMap second = job;
        second.insert(
            {{"ComputerID", -1}, {"SoftwareID", 2}, {"VendorID", 1}, {"Technician", "Sue"}});
        insert("Service", second);
        QVariantMap done = job;
        done.insert({{"Technician", "Old"}, {"Done", 1}});
        insert("Service", done);
    }

    void openWindow(int page)
    {
        m_module = std::make_unique<TmodMain>();
        m_module->modMainCreate();
        // The tests say when the lists re-read; no tick may do it for them.
        m_module->RefreshTimer->stop();
        m_window = std::make_unique<TfrmMain>(m_module.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_window->dxSideBar1ItemClick(page);
    }

    Dataset* list(int page) { return m_module->findChild<Dataset*>(Lists[page].dataset); }
    // Every row of the list; moves the cursor to the last.
    QStringList listed(int page)
    {
        return columnValues(*list(page), QLatin1String(Lists[page].field));
    }
    bool select(int page, const QString& value)
    {
        return list(page)->locate(QLatin1String(Lists[page].field), value);
    }
    void addLateRow(int page) { insert(Lists[page].table, Lists[page].lateRow); }
    void trigger(const char* command) { m_window->command(QLatin1String(command))->trigger(); }

    QStringList snapshot()
    {
        QStringList lines;
        for (const char* sql : Snapshot) {
            for (const QString& row : m_data->rows(QLatin1String(sql)))
                lines << row.section(QLatin1Char('='), 1);
        }
        return lines;
    }
    // The lines that went ("-") and came ("+"), sorted.
    static QStringList differences(const QStringList& before, const QStringList& after)
    {
        QStringList result;
        for (const QString& line : before) {
            if (!after.contains(line))
                result << QLatin1Char('-') + line;
        }
        for (const QString& line : after) {
            if (!before.contains(line))
                result << QLatin1Char('+') + line;
        }
        result.sort();
        return result;
    }

    // A detail panel's text box, typed into as the user does.
    void typeInto(const char* panel, const char* field, const QString& text)
    {
        auto* details = m_window->findChild<DetailPanel*>(QLatin1String(panel));
        QWidget* editor = details->editor(QLatin1String(field));
        QLineEdit* box = qobject_cast<QLineEdit*>(editor);
        if (auto* lookup = qobject_cast<LookupBox*>(editor))
            box = lookup->lineEdit();
        QVERIFY(box);
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
    }

    void doubleClickList(const char* grid)
    {
        auto* view = m_window->findChild<QAbstractItemView*>(QLatin1String(grid));
        // Offscreen, a synthetic double-click does not reach item views; the signal does.
        Q_EMIT view->doubleClicked(view->currentIndex());
    }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_data = std::make_unique<TestDatabase>();
        fill();
    }

    void cleanup()
    {
        ShellService::install(nullptr);
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_window.reset();
        m_module.reset();
        m_data.reset();
    }

    // Delete on each page: on an empty list the page's message or nothing; otherwise the
    // page's question, and after OK the library's delete of the current row with what depends
    // on it. The list is re-read in every case: it shows a row another program added.
    void deleteOnEveryPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("situation"); // "empty", "Cancel" or "OK"
        QTest::addColumn<QString>("target");    // the current row
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("changes"); // after OK

        const auto rows = [](int page, const char* name, const QString& target, const QString& ask,
                             const QString& emptyMessage, const QStringList& changes) {
            const QString tag = QLatin1String(name);
            QTest::newRow(qPrintable(tag + QStringLiteral(", empty")))
                << page << "empty" << QString()
                << (emptyMessage.isEmpty() ? QStringList() : QStringList{emptyMessage})
                << QStringList();
            QTest::newRow(qPrintable(tag + QStringLiteral(", Cancel")))
                << page << "Cancel" << target << QStringList{ask} << QStringList();
            QTest::newRow(qPrintable(tag + QStringLiteral(", OK")))
                << page << "OK" << target << QStringList{ask} << changes;
        };
        // A machine's installations go with it; its parts become spare parts; its jobs stay.
        rows(TfrmMain::Machines, "machines", "Bravo", question("computer"), {},
             {"+part Fitted, in -1, vendor -1", "-installed 2 on 2", "-machine Bravo, vendor 2",
              "-part Fitted, in 2, vendor -1"});
        rows(TfrmMain::SpareParts, "spare parts", "Disk", question("component"), {},
             {"-part Disk, in -1, vendor 2"});
        // A product's media, installations and default installations go; its jobs stay.
        rows(TfrmMain::Software, "software", "Paint", question("software product"), {},
             {"-default 2 on 1", "-installed 2 on 2", "-medium of 2, vendor 1", "-product Paint"});
        // Every row that named the vendor names none.
        rows(TfrmMain::Vendors, "vendors", "Bolt", question("vendor"),
             "message: You must select a vendor to delete.",
             {"+job Old, vendor -1", "+job Tom, vendor -1", "+machine Alpha, vendor -1",
              "+machine Bravo, vendor -1", "+part Disk, in -1, vendor -1", "-job Old, vendor 2",
              "-job Tom, vendor 2", "-machine Alpha, vendor 2", "-machine Bravo, vendor 2",
              "-part Disk, in -1, vendor 2", "-vendor Bolt"});
        rows(TfrmMain::Servicing, "servicing", "Tom", question("service log"),
             "message: You must select a service log to delete first.", {"-job Tom, vendor 2"});
    }

    void deleteOnEveryPage()
    {
        QFETCH(int, page);
        QFETCH(QString, situation);
        QFETCH(QString, target);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, changes);
        if (situation == QLatin1String("empty")) {
            const char* empty[] = {"DELETE FROM \"Computers\"",
                                   "DELETE FROM \"Components\" WHERE \"ComputerID\" < 0",
                                   "DELETE FROM \"SoftwareProducts\"", "DELETE FROM \"Vendors\"",
                                   "UPDATE \"Service\" SET \"Done\" = 1"};
            m_data->otherUser(QLatin1String(empty[page]), {});
        }
        openWindow(page);
        // Another tab in front, so the command's own choice shows.
        m_window->computerDetails()->setCurrentIndex(2);
        m_window->softwareDetails()->setCurrentIndex(1);
        if (!target.isEmpty())
            QVERIFY(select(page, target));
        else
            QVERIFY(list(page)->isEmpty());
        addLateRow(page);
        const QStringList before = snapshot();
        if (situation == QLatin1String("Cancel"))
            TestEnvironment::messages().answer({MessageService::Cancelled});

        trigger("dxBarButtonDelete");

        QCOMPARE(shownMessages(), messages);
        QCOMPARE(differences(before, snapshot()), changes);
        QVERIFY2(listed(page).contains(QStringLiteral("Late")), qPrintable(listed(page).join('|')));
        if (page == TfrmMain::Machines)
            QCOMPARE(m_window->computerDetails()->currentWidget()->objectName(),
                     QStringLiteral("tabComputerDetails"));
        if (page == TfrmMain::Software)
            QCOMPARE(m_window->softwareDetails()->currentWidget()->objectName(),
                     QStringLiteral("tabProductDetails"));
    }

    // Without the page's record library Delete says the loader's words after the question,
    // deletes nothing and does not re-read the list.
    void deleteWithoutTheLibrary_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("target");
        QTest::newRow("machines") << int(TfrmMain::Machines) << "Bravo";
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "Disk";
        QTest::newRow("software") << int(TfrmMain::Software) << "Paint";
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "Bolt";
        QTest::newRow("servicing") << int(TfrmMain::Servicing) << "Tom";
    }

    void deleteWithoutTheLibrary()
    {
        QFETCH(int, page);
        QFETCH(QString, target);
        openWindow(page);
        QVERIFY(select(page, target));
        addLateRow(page);
        const QStringList before = snapshot();
        ProgramFolder::setPath(m_emptyFolder.path());
        trigger("dxBarButtonDelete");
        const QStringList messages = shownMessages();
        QCOMPARE(messages.size(), 2);
        QVERIFY(messages[0].startsWith(QStringLiteral("question: ")));
        QVERIFY2(messages[1].startsWith(
                     QStringLiteral("error: [LoadLibrary Fail] GetLastError reports: ")),
                 qPrintable(messages[1]));
        QCOMPARE(snapshot(), before);
        QCOMPARE(list(page)->value(QLatin1String(Lists[page].field)).toString(), target);
        QVERIFY(!listed(page).contains(QStringLiteral("Late")));
    }

    // Refresh View re-reads the page's list and keeps its row; on the servicing page the two
    // lists below are left as they were.
    void refreshViewOnEveryPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("target");
        QTest::newRow("machines") << int(TfrmMain::Machines) << "Bravo";
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "Disk";
        QTest::newRow("software") << int(TfrmMain::Software) << "Paint";
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "Bolt";
        QTest::newRow("servicing") << int(TfrmMain::Servicing) << "Sue";
    }

    void refreshViewOnEveryPage()
    {
        QFETCH(int, page);
        QFETCH(QString, target);
        openWindow(page);
        QVERIFY(select(page, target));
        addLateRow(page);
        insert("Computers",
               {{"Name", "Overdue"}, {"Next Service", "2001-01-01"}, {"Status", "Needs Checking"}});
        trigger("dxBarBDBNavRefresh");
        // The spare parts are reopened, which starts them at their first row.
        if (page != TfrmMain::SpareParts)
            QCOMPARE(list(page)->value(QLatin1String(Lists[page].field)).toString(), target);
        QVERIFY2(listed(page).contains(QStringLiteral("Late")), qPrintable(listed(page).join('|')));
        if (page == TfrmMain::Servicing) {
            for (Dataset* other : {m_module->qryServiceDue, m_module->qryServiceCheck})
                QVERIFY(!columnValues(*other, QStringLiteral("Name"))
                             .contains(QStringLiteral("Overdue")));
        }
        QCOMPARE(shownMessages(), QStringList());
    }

    // An Edit dialog opened by a double-click writes the row; the list shows what it wrote
    // at once and stays on that row, even where the change moves the row in the list's order.
    void editRereadsKeepingTheRow_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("control");
        QTest::newRow("machines") << int(TfrmMain::Machines) << "grdComputer"
                                  << "Alpha"
                                  << "ebName";
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "grdPart"
                                     << "Cable"
                                     << "ebDescription";
        QTest::newRow("software") << int(TfrmMain::Software) << "grdProduct"
                                  << "Office"
                                  << "ebProduct";
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "grdVendor"
                                 << "Acme"
                                 << "ebOrganisation";
        QTest::newRow("servicing") << int(TfrmMain::Servicing) << "grdLog"
                                   << "Sue"
                                   << "leTechnician";
    }

    void editRereadsKeepingTheRow()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(QString, target);
        QFETCH(QString, control);
        openWindow(page);
        QVERIFY(select(page, target));
        const QVariant key = list(page)->value(
            page == TfrmMain::Software ? QStringLiteral("ProductID") : QStringLiteral("ID"));
        QString seen;
        onNextModal([&](QDialog* d) {
            seen = textOf(d, control);
            enter(d, control, QStringLiteral("Zulu"));
            click(d, "btnOK");
        });
        doubleClickList(grid.toLatin1().constData());
        QCOMPARE(shownMessages(), QStringList());
        QCOMPARE(seen, target);
        QCOMPARE(list(page)->value(QLatin1String(Lists[page].field)).toString(),
                 QStringLiteral("Zulu"));
        QCOMPARE(list(page)->value(page == TfrmMain::Software ? QStringLiteral("ProductID")
                                                              : QStringLiteral("ID")),
                 key);
    }

    // A pending edit in the page's detail panel is posted before a command: Delete then
    // deletes the row it was posted to, and an Edit dialog starts from the posted values and
    // keeps its own.
    void pendingEditIsPostedFirst()
    {
        openWindow(TfrmMain::Machines);
        QVERIFY(select(TfrmMain::Machines, QStringLiteral("Alpha")));
        typeInto("tabComputerDetails", "Description", QStringLiteral("Panel text"));
        QCOMPARE(m_module->tblComputers->state(), Dataset::State::Edit);
        QString seen;
        onNextModal([&](QDialog* d) {
            seen = textOf(d, QStringLiteral("ebDescription"));
            enter(d, QStringLiteral("ebModel"), QStringLiteral("Dialog model"));
            click(d, "btnOK");
        });
        doubleClickList("grdComputer");
        QCOMPARE(seen, QStringLiteral("Panel text"));
        QCOMPARE(m_data->rows(
                     QStringLiteral("SELECT \"Description\", \"Model\" FROM \"Computers\" WHERE "
                                    "\"Name\" = 'Alpha'")),
                 QStringList{QStringLiteral("Description=Panel text|Model=Dialog model")});
        QCOMPARE(m_module->tblComputers->state(), Dataset::State::Browse);

        typeInto("tabComputerDetails", "Description", QStringLiteral("Edited again"));
        trigger("dxBarButtonDelete");
        QCOMPARE(shownMessages(), QStringList{question("computer")});
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"Name\" FROM \"Computers\"")),
                 QStringList{QStringLiteral("Name=Bravo")});
        QCOMPARE(listed(TfrmMain::Machines), QStringList{QStringLiteral("Bravo")});
    }

    // A pending edit that cannot be posted is shown, stays pending, and the command does
    // nothing more: no question, no dialog, nothing written.
    void failedPostStopsTheCommand_data()
    {
        QTest::addColumn<QString>("command"); // an action, or a grid's double-click
        QTest::newRow("Delete") << "dxBarButtonDelete";
        QTest::newRow("Service") << "dxBarButtonService";
        QTest::newRow("New Vendor") << "btnNewVendor";
        QTest::newRow("Print") << "dxBarButtonPrint";
        QTest::newRow("Refresh View") << "dxBarBDBNavRefresh";
        QTest::newRow("Edit") << "grdComputer";
    }

    void failedPostStopsTheCommand()
    {
        QFETCH(QString, command);
        openWindow(TfrmMain::Machines);
        QVERIFY(select(TfrmMain::Machines, QStringLiteral("Alpha")));
        typeInto("tabComputerDetails", "VendorID", QStringLiteral("zzz"));
        const QStringList before = snapshot();
        int dialogs = 0, sheets = 0;
        auto previous = ReportOutput::install(std::make_unique<CountingOutput>(&sheets));
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { ++dialogs; });
        if (QAction* action = m_window->command(command))
            action->trigger();
        else
            doubleClickList(command.toLatin1().constData());
        QTest::qWait(50);
        delete watch.data();
        ReportOutput::install(std::move(previous));
        QCOMPARE(shownMessages(),
                 QStringList{QStringLiteral(
                     "error: There is no vendor 'zzz'. Choose a vendor from the list.")});
        QCOMPARE(dialogs, 0);
        QCOMPARE(sheets, 0);
        QCOMPARE(snapshot(), before);
        QCOMPARE(m_module->tblComputers->state(), Dataset::State::Edit);
        m_module->tblComputers->cancel();
    }

    // A click on another machine that the pending edit cannot be posted for (another user
    // changed the row) leaves the highlight on the row the panel and the commands act on:
    // Delete then removes the machine that is highlighted.
    void refusedRowChangeKeepsTheHighlight()
    {
        openWindow(TfrmMain::Machines);
        QVERIFY(select(TfrmMain::Machines, QStringLiteral("Alpha")));
        typeInto("tabComputerDetails", "Description", QStringLiteral("Mine"));
        m_data->otherUser(QStringLiteral("UPDATE \"Computers\" SET \"Description\" = 'Theirs' "
                                         "WHERE \"Name\" = 'Alpha'"),
                          {});
        auto* grid = m_window->findChild<QAbstractItemView*>(QStringLiteral("grdComputer"));
        const QModelIndex bravo = grid->model()->index(1, 0);
        QCOMPARE(bravo.data().toString(), QStringLiteral("Bravo"));

        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(bravo).center());
        QTest::qWait(20);

        const QStringList messages = shownMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("error: Your changes were not saved")),
                 qPrintable(messages[0]));
        QCOMPARE(m_module->tblComputers->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("Alpha"));
        const QModelIndexList highlighted = grid->selectionModel()->selectedRows();
        QCOMPARE(highlighted.size(), 1);
        QCOMPARE(highlighted[0].data().toString(), QStringLiteral("Alpha"));
        QCOMPARE(grid->currentIndex().row(), highlighted[0].row());

        m_module->tblComputers->cancel();
        TestEnvironment::messages().clear();
        trigger("dxBarButtonDelete");
        QCOMPARE(shownMessages(), QStringList{question("computer")});
        QCOMPARE(m_data->rows(QStringLiteral("SELECT \"Name\" FROM \"Computers\"")),
                 QStringList{QStringLiteral("Name=Bravo")});
    }

    // Find on the servicing page starts the service-record finder and leaves the find window
    // closed.
    void findOnServicingStartsTheFinder()
    {
        openWindow(TfrmMain::Servicing);
        auto* search = new TfrmSearch(m_module.get(), m_window.get());
        m_window->setSearchWindow(search);
        QStringList opened;
        ShellService::install(std::make_unique<RecordingShell>(&opened));
        trigger("dxBarButtonFind");
        QCOMPARE(opened, QStringList{QStringLiteral("Fennickel")});
        QVERIFY(!search->isVisible());
        QCOMPARE(shownMessages(), QStringList());
    }

    // Choose Template: the machine-template picker on the machines page, the spare-part
    // template picker on the spare-parts page (the part made is a spare part and the list
    // shows it), nothing elsewhere.
    void chooseTemplateByPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("picker"); // empty: none opens
        QTest::newRow("machines") << int(TfrmMain::Machines) << "Computer template selection";
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "Component template selection";
        QTest::newRow("software") << int(TfrmMain::Software) << "";
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "";
    }

    void chooseTemplateByPage()
    {
        QFETCH(int, page);
        QFETCH(QString, picker);
        insert("DefaultComponents", {{"ComputerID", -1}, {"Description", "Fan"}, {"VendorID", -1}});
        openWindow(page);
        QStringList dialogs;
        QPointer<QTimer> watch = onNextModal([&](QDialog* d) {
            dialogs << d->windowTitle() + QLatin1Char('/') + d->objectName();
            if (page != TfrmMain::SpareParts)
                return; // cancelled
            onNextModal([&](QDialog* newPart) {
                dialogs << newPart->windowTitle();
                click(newPart, "btnOK");
            });
            click(d, "btnNext");
        });
        m_window->command(QStringLiteral("dxBarButtonChooseTemplate"))->trigger();
        QTest::qWait(50);
        delete watch.data();
        QCOMPARE(shownMessages(), QStringList());
        if (picker.isEmpty()) {
            QCOMPARE(dialogs, QStringList());
            return;
        }
        QVERIFY2(dialogs.value(0).startsWith(picker + QLatin1Char('/')),
                 qPrintable(dialogs.join('|')));
        if (page == TfrmMain::SpareParts) {
            QCOMPARE(dialogs.value(1), QStringLiteral("Component Details"));
            QCOMPARE(m_data->rows(QStringLiteral("SELECT \"ComputerID\" FROM \"Components\" WHERE "
                                                 "\"Description\" = 'Fan'")),
                     QStringList{QStringLiteral("ComputerID=-1")});
            QVERIFY(listed(page).contains(QStringLiteral("Fan")));
        }
    }

    // What the servicing page hides does nothing there, even when run; on empty lists
    // Install and the Edits open nothing.
    void nothingToActOn()
    {
        openWindow(TfrmMain::Servicing);
        int dialogs = 0, sheets = 0;
        auto previous = ReportOutput::install(std::make_unique<CountingOutput>(&sheets));
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { ++dialogs; });
        for (const char* command :
             {"dxBarButtonNew", "dxBarButtonService", "dxBarButtonPrint", "dxBarButtonPreview"})
            trigger(command);
        for (const char* sql : {"DELETE FROM \"Computers\"", "DELETE FROM \"Components\"",
                                "DELETE FROM \"SoftwareProducts\"", "DELETE FROM \"Vendors\"",
                                "DELETE FROM \"Service\""})
            m_data->otherUser(QLatin1String(sql), {});
        const char* grids[] = {"grdComputer", "grdPart", "grdProduct", "grdVendor", "grdLog"};
        for (int page = 0; page < TfrmMain::PageCount; ++page) {
            m_window->dxSideBar1ItemClick(page);
            trigger("dxBarBDBNavRefresh");
            QVERIFY(list(page)->isEmpty());
            doubleClickList(grids[page]);
        }
        m_window->dxSideBar1ItemClick(TfrmMain::SpareParts);
        trigger("btnMovePart");
        QTest::qWait(50);
        delete watch.data();
        ReportOutput::install(std::move(previous));
        QCOMPARE(dialogs, 0);
        QCOMPARE(sheets, 0);
        QCOMPARE(shownMessages(), QStringList());
    }
};

CORVANTIS_TEST_MAIN(tst_MainCommands)
#include "tst_MainCommands.moc"
