/*
 * Exercises the inventory main window end to end with Qt Test: side-bar page switching, each
 * page's commands, when lists are re-read, detail-panel editing keys, printing, help, stored
 * settings, layout fit and the startup sequence. Each test builds a WindowFixture, usually seeds
 * rows with fill(), then calls open() to build the window and show() to wait until it is exposed.
 * Results are checked against a second connection, `other`, that reads the database directly
 * rather than through the window's datasets. Report output and help are swapped for recording
 * doubles through install(), whose return value is put back before the checks run. Order matters:
 * rows written before open() are loaded at once, while rows written later appear only when their
 * page is brought to the front again.
 */
#include "Data.h"
#include "DetailPanel.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "MainWindowFixture.h"
#include "QuillmoorStartup.h"
#include "RecordingHelp.h"
#include "Splash.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "WindowFit.h"
#include "data/DatasetNavigator.h"
#include "db/DatabaseConnection.h"
#include "db/WriteTransaction.h"
#include "report/ReportOutput.h"
#include "report/ReportTextDump.h"
#include "settings/SettingsStore.h"
#include "ui/DateBox.h"
#include "ui/HelpService.h"
#include "ui/LookupBox.h"
#include "ui/ScreenPlacement.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>

namespace {
// The shared main-window fixture, with what this suite asks of it besides.
class WindowFixture : public MainWindowFixture
{
public:
    // Shows the window and waits until it is exposed. Because QVERIFY inside a helper only returns
    // from the helper, a failed exposure is recorded but the calling test keeps running.
    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // Reads one value through the fixture's second connection. It therefore sees what is committed
    // in the database, not what the window's datasets hold in memory.
    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return other->selectValue(sql, values, QStringLiteral("test"));
    }
    // The database as it lies on disk, with the size of its write-ahead log.
    QByteArray fileBytes()
    {
        // Snapshots the main database file in the fixture's temporary directory.
        QFile file(InventoryDatabase::filePath(dir.path()));
        // An unreadable file gives an empty array.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Adds the decimal size of the "-wal" file after the main file's bytes, so two snapshots
        // also differ when writes are still waiting in the write-ahead log. A missing log file has
        // QFile size 0.
        return file.readAll() + QByteArray::number(QFile(file.fileName() + "-wal").size());
    }
};

// A small inventory with the rows that trip careless bindings: a machine without dates, with a
// status the combo does not offer and with a vendor key no vendor has; spare parts likewise.
struct Inventory
{
    // IDs returned by fx.insert for rows that later tests locate or compare against. Each stays 0
    // until fill() sets it.
    int acme = 0;
    int alpha = 0;
    int bravo = 0;
    int office = 0;
};

// Seeds two vendors, three machines, three components, two products and three service rows, in
// that order. IDs follow insert order, so the first vendor gets ID 1 and the second ID 2. That is
// why the new-record tests expect the next vendor to be ID 3 and the next machine ID 4.
Inventory fill(WindowFixture& fx)
{
    Inventory inv;
    // The first vendor, with contact and e-mail filled in. Alpha, the service rows and the "vendor
    // Esc" key test refer to it.
    inv.acme = fx.insert(
        QStringLiteral("Vendors"),
        {{"Organisation", "Acme Supplies"}, {"Contact", "Ann"}, {"E-mail", "ann@acme.example"}});
    // The second vendor has only an organisation. The "vendor Enter" key test stores its ID, 2,
    // and printAndPreview expects it as the vendor list's second row.
    fx.insert(QStringLiteral("Vendors"), {{"Organisation", "Bolt Trading"}});
    // Alpha has every kind of field filled: a known vendor, both dates, a status and a two-line
    // memo. The key tests edit this row.
    inv.alpha = fx.insert(QStringLiteral("Computers"), {{"Name", "Alpha"},
                                                        {"VendorID", inv.acme},
                                                        {"Purchase Date", "2021-03-04"},
                                                        {"Next Service", "2031-01-01"},
                                                        {"Status", "OK"},
                                                        {"Notes", "first line\nsecond line"}});
    // Bravo has vendor key 999, which no vendor has, a status the combo does not offer, and no
    // dates.
    inv.bravo = fx.insert(QStringLiteral("Computers"),
                          {{"Name", "Bravo"}, {"VendorID", 999}, {"Status", "In Service"}});
    // Charlie carries the same kinds of values the servicing rows of pageChangeRereads insert for
    // the "to be checked" and "due" lists.
    fx.insert(QStringLiteral("Computers"),
              {{"Name", "Charlie"}, {"Status", "Needs Checking"}, {"Next Service", "2001-05-06"}});
    // ComputerID -1 is what the spare-part rows in this suite carry. This one also has the unknown
    // vendor key 999.
    fx.insert(QStringLiteral("Components"),
              {{"ComputerID", -1}, {"Description", "Cable"}, {"VendorID", 999}});
    // Disk comes second among the parts with ComputerID -1, so printAndPreview expects it after
    // one Next.
    fx.insert(QStringLiteral("Components"), {{"ComputerID", -1},
                                             {"Description", "Disk"},
                                             {"VendorID", inv.acme},
                                             {"Purchase Date", "2020-01-02"}});
    // This component points at Alpha rather than -1.
    fx.insert(QStringLiteral("Components"), {{"ComputerID", inv.alpha}, {"Description", "Fitted"}});
    // A product with version and platform set. The second service row refers to it by ID.
    inv.office = fx.insert(QStringLiteral("SoftwareProducts"),
                           {{"ProductName", "Office"}, {"Version", "7"}, {"Platform", "Linux"}});
    // Paint is the second product, the one printAndPreview expects after one Next.
    fx.insert(QStringLiteral("SoftwareProducts"), {{"ProductName", "Paint"}});
    // An open job on Alpha with the unknown vendor key and no service date.
    fx.insert(QStringLiteral("Service"), {{"ComputerID", inv.alpha},
                                          {"ItemID", -1},
                                          {"SoftwareID", -1},
                                          {"VendorID", 999},
                                          {"Technician", "Tom"},
                                          {"Done", 0}});
    // An open job on a product rather than a machine. Its service date, 2024-02-03, is what
    // servicingDatesAsTheDateBoxes locates.
    fx.insert(QStringLiteral("Service"), {{"ComputerID", -1},
                                          {"ItemID", -1},
                                          {"SoftwareID", inv.office},
                                          {"VendorID", inv.acme},
                                          {"Service Date", "2024-02-03"},
                                          {"Done", 0}});
    // A finished job, Done = 1, on Alpha.
    fx.insert(QStringLiteral("Service"),
              {{"ComputerID", inv.alpha}, {"VendorID", inv.acme}, {"Done", 1}});
    return inv;
}

// Brings a page to the front by a real mouse click on its side-bar item, so the change goes the
// same way a user's click does. scrollToItem comes first so the item's rectangle lies inside the
// viewport.
void clickPage(TfrmMain& window, int page)
{
    // Side-bar items are looked up by object name and indexed by page number.
    auto* items = window.findChild<QListWidget*>(QStringLiteral("dxSideBar1Inventory"));
    QVERIFY(items);
    QListWidgetItem* item = items->item(page);
    items->scrollToItem(item);
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualItemRect(item).center());
}

// The captions of the actions a user can see, in order.
QStringList shownCaptions(const QList<QAction*>& actions)
{
    // Separators and hidden actions are left out. Disabled actions stay, since only visibility is
    // checked.
    QStringList captions;
    for (QAction* action : actions) {
        if (!action->isSeparator() && action->isVisible())
            captions << action->text();
    }
    return captions;
}

QStringList toolBarButtons(TfrmMain& window)
{
    // Looks at the buttons the "Standard" toolbar made, not at the actions alone.
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("Standard"));
    QStringList captions;
    for (QAction* action : bar->actions()) {
        // Visibility comes from the button widget, so an action whose button is hidden, or that
        // has no button (null), is left out.
        QWidget* button = bar->widgetForAction(action);
        if (!action->isSeparator() && button && button->isVisible())
            captions << action->text();
    }
    return captions;
}

QStringList names(Dataset* dataset, const QString& field)
{
    // Reads the field from every row the dataset has loaded so far, which can be fewer than the
    // table holds, as ctrlEndGoesToTheLastRow shows.
    QStringList values;
    for (int row = 0; row < dataset->rowCount(); ++row)
        values << dataset->valueAt(row, field).toString();
    return values;
}

DetailPanel* panel(TfrmMain& window, const char* name)
{
    // Finds a detail panel by object name. The result is null when there is none.
    return window.findChild<DetailPanel*>(QString::fromLatin1(name));
}

// A report output that records each report instead of printing it. Every call adds one entry whose
// first line names the device, "Printer" or "Screen", followed by the text dump of the document.
class RecordingOutput : public ReportOutput
{
public:
    explicit RecordingOutput(QStringList* calls) : m_calls(calls) {}
    void print(const ReportDocument& document) override
    {
        m_calls->append(QStringLiteral("Printer\n") + ReportTextDump::dump(document));
    }
    void preview(const ReportDocument& document) override
    {
        m_calls->append(QStringLiteral("Screen\n") + ReportTextDump::dump(document));
    }

private:
    // Not owned. The list must outlive this object, which is why tests put the previous output
    // back before their local list goes away.
    QStringList* m_calls;
};

// The navigator captions the toolbar shows after each page's own buttons, in this order.
// pageShowsItsCommands appends them to every expected toolbar.
const QStringList Navigator = {"First", "Prior", "Next", "Last", "Post", "Cancel", "Refresh View"};
} // namespace

// Each private slot is one test. A slot named with "_data" supplies the rows for the slot of the
// same name, read back with QFETCH.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks the static layout right after open(), without showing the window: title, least and
    // default size, status bar, menus, side-bar items, detail tabs and the grids' settings.
    void layout()
    {
        WindowFixture fx;
        fx.open();
        TfrmMain& w = *fx.window;
        QCOMPARE(w.windowTitle(), QStringLiteral("Corvantis Lite"));
        QCOMPARE(w.minimumSize(), ScreenPlacement::SmallestWindow);
        QCOMPARE(w.size(), QSize(640, 480));
        QVERIFY(w.findChild<QStatusBar*>(QStringLiteral("StatusBar")));
        QStringList menus;
        for (QAction* menu : w.menuBar()->actions())
            menus << menu->text();
        QCOMPARE(menus, (QStringList{"&Inventory", "&Tools", "&Help"}));
        auto* items = w.findChild<QListWidget*>(QStringLiteral("dxSideBar1Inventory"));
        QStringList captions;
        // Every side-bar item must have a tooltip equal to its caption and an icon.
        for (int row = 0; row < items->count(); ++row) {
            captions << items->item(row)->text();
            QCOMPARE(items->item(row)->toolTip(), items->item(row)->text());
            QVERIFY(!items->item(row)->icon().isNull());
        }
        QCOMPARE(captions,
                 (QStringList{"Machines", "Spare Parts", "Software", "Vendors", "Servicing"}));
        QCOMPARE(items->iconSize(), QSize(32, 32));
        // These two tabs are searched for by caption, since only their presence is checked, not
        // their position.
        for (const char* tab : {"Hardware Components", "Installed Software"}) {
            bool found = false;
            for (int i = 0; i < w.computerDetails()->count(); ++i)
                found = found || w.computerDetails()->tabText(i) == QLatin1String(tab);
            QVERIFY2(found, qPrintable(tab));
        }
        QCOMPARE(w.softwareDetails()->tabText(1), QStringLiteral("Media"));
        // Every grid is read-only and selects whole rows.
        for (const char* grid : {"grdComputer", "grdPart", "grdProduct", "grdVendor", "grdLog",
                                 "grdDueforService", "grdToBeChecked"}) {
            auto* view = w.findChild<QTableView*>(QString::fromLatin1(grid));
            QVERIFY2(view, grid);
            QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
            QCOMPARE(view->selectionBehavior(), QAbstractItemView::SelectRows);
        }
    }

    // Each page shows its own commands, in the menu, the toolbar and the drop-down alike, and
    // points the navigator at its list. "Choose Template..." keeps on the servicing page the
    // state the page before it left.
    void pageShowsItsCommands_data()
    {
        // "from" is the page shown before the one under test. It matters for the servicing page,
        // whose New drop-down depends on the page the user left.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("toolbar");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<bool>("chooseTemplate");
        QTest::addColumn<QString>("source");
        // The expected index from newPicture() for each page.
        QTest::addColumn<int>("picture");

        // The entries every Inventory menu ends with, after the page's own commands.
        const QStringList menuTail = {"Delete", "&Export", "E&xit"};
        // Starts from Servicing so the click on Machines really changes the page.
        QTest::newRow("machines") << int(TfrmMain::Servicing) << int(TfrmMain::Machines)
                                  << "tabComputers" << QStringList{"New",  "Print",   "Preview",
                                                                   "Find", "Service", "Delete"}
                                  << QStringList{"New", "Print", "Preview", "Find", "Service"} +
                                         menuTail
                                  << true << "srcComputers" << 0;
        QTest::newRow("spare parts")
            << int(TfrmMain::Machines) << int(TfrmMain::SpareParts) << "tabParts"
            << QStringList{"New", "Print", "Preview", "Find", "Service", "Install", "Delete"}
            << QStringList{"New", "Print", "Preview", "Find", "Service", "Install"} + menuTail
            << true << "srcParts" << 1;
        QTest::newRow("software") << int(TfrmMain::Machines) << int(TfrmMain::Software)
                                  << "tabSoftwareRepository"
                                  << QStringList{"New",  "Print",   "Preview",
                                                 "Find", "Service", "Delete"}
                                  << QStringList{"New", "Print", "Preview", "Find", "Service"} +
                                         menuTail
                                  << false << "srcProducts" << 2;
        QTest::newRow("vendors") << int(TfrmMain::SpareParts) << int(TfrmMain::Vendors)
                                 << "tabVendors"
                                 << QStringList{"New", "Print", "Preview", "Find", "Delete"}
                                 << QStringList{"New", "Print", "Preview", "Find"} + menuTail
                                 << false << "srcVendors" << 4;
        // The servicing toolbar has no New, Print, Preview or Service button, while its menu still
        // offers New.
        const QStringList servicingBar = {"Find", "Servicing Complete", "Delete"};
        const QStringList servicingMenu =
            QStringList{"New", "Find", "Servicing Complete"} + menuTail;
        // Same page as the next row. Arriving from Machines keeps "Choose Template..." in the
        // drop-down; arriving from Vendors (next row) drops it.
        QTest::newRow("servicing after machines")
            << int(TfrmMain::Machines) << int(TfrmMain::Servicing) << "tabServicing" << servicingBar
            << servicingMenu << true << "srcService" << 5;
        QTest::newRow("servicing after vendors")
            << int(TfrmMain::Vendors) << int(TfrmMain::Servicing) << "tabServicing" << servicingBar
            << servicingMenu << false << "srcService" << 5;
    }
    // Visits "from" first and confirms it is current, then clicks the page under test and checks
    // the toolbar, the Inventory menu, both New menus and the navigator's binding.
    void pageShowsItsCommands()
    {
        QFETCH(int, from);
        QFETCH(int, page);
        QFETCH(QString, shown);
        QFETCH(QStringList, toolbar);
        QFETCH(QStringList, menu);
        QFETCH(bool, chooseTemplate);
        QFETCH(QString, source);
        QFETCH(int, picture);

        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        clickPage(w, from);
        QCOMPARE(w.currentPage(), from);
        clickPage(w, page);

        QCOMPARE(w.currentPage(), page);
        QCOMPARE(w.pages()->currentWidget()->objectName(), shown);
        // Polled with QTRY_COMPARE, so the toolbar buttons may settle after the click has been
        // handled.
        QTRY_COMPARE(toolBarButtons(w), toolbar + Navigator);
        auto* inventory = w.findChild<QMenu*>(QStringLiteral("mnuInventory"));
        QCOMPARE(shownCaptions(inventory->actions()), menu);
        const QStringList newItems = {"New Machine", "New Part", "New Software", "New Vendor"};
        // For example, the "software" row has chooseTemplate false, so both New menus must show
        // just the four "New ..." entries.
        const QStringList dropDown =
            chooseTemplate ? QStringList{"Choose Template..."} + newItems : newItems;
        // Both New menus, the drop-down and the one inside Inventory, must list the same captions.
        QCOMPARE(shownCaptions(w.findChild<QMenu*>(QStringLiteral("mnuNew"))->actions()), dropDown);
        QCOMPARE(shownCaptions(w.findChild<QMenu*>(QStringLiteral("mnuInventoryNew"))->actions()),
                 dropDown);
        QCOMPARE(w.navigatorSource()->objectName(), source);
        // The navigator must drive the same dataset as the page's source, not only carry a source
        // with the expected name.
        QCOMPARE(w.navigator()->dataset(), w.navigatorSource()->dataset());
        QCOMPARE(w.newPicture(), picture);
    }

    // A page re-reads its lists when the side bar brings it to the front, and only then:
    // clicking the page already showing re-reads nothing.
    void pageChangeRereads_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        // The row written behind the window's back. "expected" is the value of "field" that must
        // turn up in the dataset once the page is re-entered.
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        QTest::newRow("machines") << int(TfrmMain::Machines) << "Computers"
                                  << QVariantMap{{"Name", "Zulu"}} << "tblComputers"
                                  << "Name"
                                  << "Zulu";
        QTest::newRow("spare parts")
            << int(TfrmMain::SpareParts) << "Components"
            << QVariantMap{{"ComputerID", -1}, {"Description", "Zip drive"}} << "qryParts"
            << "Description"
            << "Zip drive";
        QTest::newRow("software") << int(TfrmMain::Software) << "SoftwareProducts"
                                  << QVariantMap{{"ProductName", "Zeta"}} << "tblProducts"
                                  << "ProductName"
                                  << "Zeta";
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "Vendors"
                                 << QVariantMap{{"Organisation", "Zed Ltd"}} << "tblVendors"
                                 << "Organisation"
                                 << "Zed Ltd";
        // The servicing page holds three lists. Each of the next three rows proves that one of
        // them is re-read.
        QTest::newRow("servicing: open jobs")
            << int(TfrmMain::Servicing) << "Service"
            << QVariantMap{{"VendorID", 1}, {"Technician", "Zoe"}, {"Done", 0}} << "tblInService"
            << "Technician"
            << "Zoe";
        QTest::newRow("servicing: to be checked")
            << int(TfrmMain::Servicing) << "Computers"
            << QVariantMap{{"Name", "Zulu"}, {"Status", "Needs Checking"}} << "qryServiceCheck"
            << "Name"
            << "Zulu";
        QTest::newRow("servicing: due")
            << int(TfrmMain::Servicing) << "Computers"
            << QVariantMap{{"Name", "Zulu"}, {"Next Service", "2002-02-02"}} << "qryServiceDue"
            << "Name"
            << "Zulu";
    }
    // Leaves the page, writes a row directly, confirms the dataset does not have it, then returns.
    // After that, a second row is written and the already-current page is clicked again, which
    // must fire no reload signal on any dataset.
    void pageChangeRereads()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(QString, dataset);
        QFETCH(QString, field);
        QFETCH(QString, expected);

        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        // Datasets are found by object name among the data module's children.
        auto* ds = fx.module->findChild<Dataset*>(dataset);
        QVERIFY(ds);
        // Vendors, unless the page under test is Vendors, in which case Machines. This way the
        // first click always changes the page.
        const int away = page == TfrmMain::Vendors ? TfrmMain::Machines : TfrmMain::Vendors;
        clickPage(w, away);

        fx.insert(table, row);
        // The dataset must not pick up the new row by itself. Only the page change below may
        // re-read it.
        QVERIFY(!names(ds, field).contains(expected));
        clickPage(w, page);
        QVERIFY2(names(ds, field).contains(expected), qPrintable(names(ds, field).join('|')));

        // Written behind the window again: the same page clicked again shows nothing new.
        QVariantMap second = row;
        // For example, "Zulu" becomes "Zulu 2", so the second row can be told apart from the
        // first.
        second[field] = expected + QStringLiteral(" 2");
        fx.insert(table, second);
        // The spies are made after the second write and before the click, so they count only what
        // the repeated click causes.
        QList<QSignalSpy*> spies;
        for (Dataset* d : fx.module->datasets()) {
            spies << new QSignalSpy(d, &Dataset::rowsReplaced);
            spies << new QSignalSpy(d, &Dataset::beforeOpen);
        }
        clickPage(w, page);
        // The second row stays unseen because nothing was re-read.
        QVERIFY(!names(ds, field).contains(second[field].toString()));
        for (QSignalSpy* spy : spies)
            QCOMPARE(spy->count(), 0);
        qDeleteAll(spies);
    }

    // Going through every row of every page, tab by tab, writes nothing at all.
    void browsingWritesNothing()
    {
        // Steps through every row of every page and visits every detail tab on each row. Every
        // dataset must stay in Browse throughout, and neither the database files nor Bravo's
        // unusual values may change.
        WindowFixture fx;
        const Inventory inv = fill(fx);
        // coalesce turns a NULL date into 'none'. In SQLite, || with NULL would make the whole
        // string NULL and hide the other two values.
        const QVariant bravoBefore =
            fx.value(QStringLiteral(
                         "SELECT \"Status\" || '|' || \"VendorID\" || '|' || "
                         "coalesce(\"Purchase Date\", 'none') FROM \"Computers\" WHERE \"ID\" = ?"),
                     {inv.bravo});
        // Taken before open(), so anything opening the window writes is caught too.
        const QByteArray before = fx.fileBytes();
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        QAction* next = w.command(QStringLiteral("dxBarDBNavNext"));
        // Machines is visited last, after the other four pages. Page 0 is the one shown at first.
        for (int page : {1, 2, 3, 4, 0}) {
            clickPage(w, page);
            Dataset* ds = w.navigator()->dataset();
            ds->first();
            // The guard caps each page at 100 steps. fill() puts at most three rows in a list.
            for (int guard = 0; guard < 100; ++guard) {
                for (QTabWidget* tabs : {w.computerDetails(), w.softwareDetails()}) {
                    for (int tab = 0; tab < tabs->count(); ++tab)
                        tabs->setCurrentIndex(tab);
                }
                // A control that puts its dataset into Edit just by showing a row would fail here,
                // and the message names that dataset.
                for (Dataset* d : fx.module->datasets())
                    QVERIFY2(d->state() == Dataset::State::Browse, qPrintable(d->objectName()));
                // Tested before Next, so the last row is also inspected before the loop leaves the
                // page.
                if (ds->isLast())
                    break;
                next->trigger();
            }
        }
        // Closed before the second snapshot, so anything written while closing is caught as well.
        w.close();
        QCOMPARE(fx.fileBytes(), before);
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Status\" || '|' || \"VendorID\" || '|' || "
                                         "coalesce(\"Purchase Date\", 'none') FROM \"Computers\" "
                                         "WHERE \"ID\" = ?"),
                          {inv.bravo}),
                 bravoBefore);
    }

    // A machine without dates, with a status the combo lacks and a vendor key no vendor has,
    // shows blank dates, that status and a blank vendor; changing another field and posting
    // writes that field only.
    void unusualValuesAreShownAndKept()
    {
        WindowFixture fx;
        const Inventory inv = fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        // Bravo: no dates, a status the combo lacks and vendor key 999.
        QVERIFY(fx.module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("Bravo")));
        DetailPanel* details = panel(w, "tabComputerDetails");
        auto* status = qobject_cast<QComboBox*>(details->editor(QStringLiteral("Status")));
        auto* vendor = qobject_cast<LookupBox*>(details->editor(QStringLiteral("VendorID")));
        auto* bought = qobject_cast<DateBox*>(details->editor(QStringLiteral("Purchase Date")));
        auto* service = qobject_cast<DateBox*>(details->editor(QStringLiteral("Next Service")));
        QVERIFY(status && vendor && bought && service);
        QCOMPARE(status->currentText(), QStringLiteral("In Service"));
        // The vendor box shows nothing yet keeps 999 as its id, so the key survives being
        // displayed.
        QVERIFY(vendor->isBlank());
        QCOMPARE(vendor->id(), 999);
        QVERIFY(bought->isBlank());
        QVERIFY(service->isBlank());

        auto* description =
            qobject_cast<QLineEdit*>(details->editor(QStringLiteral("Description")));
        description->setFocus();
        // Typing one field puts the dataset into Edit.
        QTest::keyClicks(description, QStringLiteral("Spare desk"));
        QCOMPARE(fx.module->tblComputers->state(), Dataset::State::Edit);
        // Posting must bring up no message, even though the row's other values are unusual.
        w.command(QStringLiteral("dxBarDBNavPost"))->trigger();
        QCOMPARE(fx.module->tblComputers->state(), Dataset::State::Browse);
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        // The two CASE columns join as "11" when both dates are still NULL, so the expected string
        // is "Spare desk|In Service|999|11": only Description changed.
        QCOMPARE(
            fx.value(QStringLiteral(
                         "SELECT \"Description\" || '|' || \"Status\" || '|' || \"VendorID\" "
                         "|| '|' || (CASE WHEN \"Purchase Date\" IS NULL THEN 1 ELSE 0 END) || "
                         "(CASE WHEN \"Next Service\" IS NULL THEN 1 ELSE 0 END) FROM "
                         "\"Computers\" WHERE \"ID\" = ?"),
                     {inv.bravo})
                .toString(),
            QStringLiteral("Spare desk|In Service|999|11"));

        // A known vendor shows its organisation.
        QVERIFY(fx.module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("Alpha")));
        // Moving to Alpha rebinds the same editors. Vendor key 1 now shows that vendor's
        // organisation, and the purchase date shows as a real date.
        QCOMPARE(vendor->currentText(), QStringLiteral("Acme Supplies"));
        QCOMPARE(bought->date(), std::optional<QDate>(QDate(2021, 3, 4)));
    }

    // The first show creates the three panes, once each, in their tabs, and leaves the
    // machines page on its "Details" tab and the software page on "Product Details".
    void panesAreCreatedAtFirstShow()
    {
        WindowFixture fx;
        fx.open();
        TfrmMain& w = *fx.window;
        // The three panes do not exist after open() until the window is first shown.
        QVERIFY(!w.frmComponents() && !w.frmInstalls() && !w.frmMedia());
        fx.show();
        QWidget* components = w.frmComponents();
        QWidget* installs = w.frmInstalls();
        QWidget* media = w.frmMedia();
        QVERIFY(components && installs && media);
        QCOMPARE(components->parentWidget()->objectName(), QStringLiteral("tabComponents"));
        QCOMPARE(installs->parentWidget()->objectName(), QStringLiteral("tabSoftwareDetails"));
        QCOMPARE(media->parentWidget()->objectName(), QStringLiteral("tabMediaDetails"));
        QCOMPARE(w.currentPage(), int(TfrmMain::Machines));
        QCOMPARE(w.computerDetails()->currentIndex(), 0);
        QCOMPARE(w.softwareDetails()->currentIndex(), 0);

        // Visits every tab backwards, ending on index 0, before hiding and showing again. A second
        // show must reuse the three panes rather than build new ones.
        for (QTabWidget* tabs : {w.computerDetails(), w.softwareDetails()}) {
            for (int tab = tabs->count() - 1; tab >= 0; --tab)
                tabs->setCurrentIndex(tab);
        }
        w.hide();
        w.show();
        QCOMPARE(w.frmComponents(), components);
        QCOMPARE(w.frmInstalls(), installs);
        QCOMPARE(w.frmMedia(), media);
        // Exactly one widget with the object name "frmComponents" exists after the second show.
        QCOMPARE(w.findChildren<QWidget*>(QStringLiteral("frmComponents")).size(), 1);
    }

    // Print and Preview run the page's detail sheet for the current row.
    void printAndPreview_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("shows");

        // Each list's second row, after one Next: Bravo, the part Disk, the product Paint and the
        // second vendor.
        QTest::newRow("machine to printer") << int(TfrmMain::Machines) << "dxBarButtonPrint"
                                            << "Printer"
                                            << "Bravo";
        QTest::newRow("part to screen") << int(TfrmMain::SpareParts) << "dxBarButtonPreview"
                                        << "Screen"
                                        << "Disk";
        QTest::newRow("product to screen") << int(TfrmMain::Software) << "dxBarButtonPreview"
                                           << "Screen"
                                           << "Paint";
        QTest::newRow("vendor to printer") << int(TfrmMain::Vendors) << "dxBarButtonPrint"
                                           << "Printer"
                                           << "Bolt Trading";
    }
    void printAndPreview()
    {
        QFETCH(int, page);
        QFETCH(QString, command);
        QFETCH(QString, device);
        QFETCH(QString, shows);

        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        QStringList calls;
        // install() returns the output it replaces. That output is put back right after the
        // command, before any check can return early while `calls` is still referenced.
        auto previous = ReportOutput::install(std::make_unique<RecordingOutput>(&calls));
        clickPage(w, page);
        w.command(QStringLiteral("dxBarDBNavNext"))->trigger(); // the second row
        w.command(command)->trigger();
        ReportOutput::install(std::move(previous));

        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        QCOMPARE(calls.size(), 1);
        // RecordingOutput puts the device name on the first line, which tells print from preview.
        QVERIFY(calls[0].startsWith(device + QLatin1Char('\n')));
        // The current row's name must appear in double quotes within the report's text dump.
        QVERIFY2(calls[0].contains(QLatin1Char('"') + shows + QLatin1Char('"')),
                 qPrintable(calls[0]));
    }

    // No test for an empty list: the sheet runs for key 0, which no row has.
    void printOnEmptyListRunsTheSheet()
    {
        // Without fill() the vendor list is empty. Preview must still produce exactly one report
        // and show no message.
        WindowFixture fx;
        fx.open();
        fx.show();
        QStringList calls;
        auto previous = ReportOutput::install(std::make_unique<RecordingOutput>(&calls));
        clickPage(*fx.window, TfrmMain::Vendors);
        fx.window->command(QStringLiteral("dxBarButtonPreview"))->trigger();
        ReportOutput::install(std::move(previous));
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        QCOMPARE(calls.size(), 1);
        QVERIFY(!calls[0].contains(QStringLiteral("Acme")));
    }

    // F1 shows the topic of the page the focused control is on; the page control's own
    // topic where no page has the focus.
    void f1ShowsThePageTopic_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("context");
        // Each row names the page, the focused widget's object name and the help context the F1
        // press must report.
        QTest::newRow("machine grid") << 0 << "grdComputer" << 17;
        QTest::newRow("machine notes") << 0 << "tabComputerDetails.Notes" << 17;
        QTest::newRow("part serial") << 1 << "tabPartDetails.Serial Number" << 12;
        QTest::newRow("product grid") << 2 << "grdProduct" << 11;
        QTest::newRow("vendor phone") << 3 << "tabVendorDetails.Phone" << 13;
        QTest::newRow("due for servicing") << 4 << "grdDueforService" << 14;
    }
    void f1ShowsThePageTopic()
    {
        QFETCH(int, page);
        QFETCH(QString, focused);
        QFETCH(int, context);

        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        QList<int> shown;
        // RecordingHelp adds each requested context to `shown`. The previous service is restored
        // before the checks run.
        auto previous = HelpService::install(std::make_unique<RecordingHelp>(&shown));
        // Focus only takes effect in the active window, so activation is awaited before the target
        // is focused.
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        clickPage(w, page);
        QWidget* target = w.findChild<QWidget*>(focused);
        QVERIFY(target);
        target->setFocus();
        // The key goes to the window. The context comes from where the focus is, not from the
        // widget that received the key.
        QTest::keyClick(&w, Qt::Key_F1);
        HelpService::install(std::move(previous));
        QCOMPARE(shown, QList<int>{context});
        // The page control itself carries a context different from every page's.
        QCOMPARE(HelpService::contextOf(w.pages()), 20);
    }

    // The placement and the seven grid widths are kept in the section "Main".
    void formStorageKeepsGridWidths()
    {
        WindowFixture fx;
        fx.open();
        fx.show();
        auto* grid = fx.window->findChild<QTableView*>(QStringLiteral("grdComputer"));
        auto* split = qobject_cast<QSplitter*>(grid->parentWidget());
        QVERIFY(split);
        // Gives the machines grid 150 pixels and the other pane the rest, minus the handle, so the
        // sizes add up to the splitter's width.
        split->setSizes({150, split->width() - 150 - split->handleWidth()});
        // Closing writes the placement and the grid widths.
        fx.window->close();

        // Reads back the section "Main".
        const SettingsStore stored(QStringLiteral("Main"));
        for (const char* name : {"grdComputer", "grdDueforService", "grdLog", "grdPart",
                                 "grdProduct", "grdVendor", "grdToBeChecked"})
            QVERIFY2(stored.valueExists(QString::fromLatin1(name) + ".Width"), name);
        QCOMPARE(stored.readInteger(QStringLiteral("grdComputer.Width")), 150);
        QVERIFY(stored.valueExists(QStringLiteral("Left")));

        // The old window is destroyed before a new one is built on the same data module, so only
        // the stored settings carry the width across.
        fx.window.reset();
        fx.window = std::make_unique<TfrmMain>(fx.module.get());
        fx.show();
        grid = fx.window->findChild<QTableView*>(QStringLiteral("grdComputer"));
        // Polled, because the stored width is applied through layout after the window shows.
        QTRY_COMPARE(grid->width(), 150);
    }

    // The "Due for servicing" group takes half the servicing page's width at any size.
    void servicingPageSplitsInHalves()
    {
        WindowFixture fx;
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        clickPage(w, TfrmMain::Servicing);
        auto* due = w.findChild<QGroupBox*>(QStringLiteral("grpDueforService"));
        QWidget* page = w.pages()->currentWidget();
        // Widths chosen so the page width can be odd. For example, a page 881 pixels wide gives
        // qRound(440.5) = 441 for the group.
        for (int width : {640, 901, 1200}) {
            w.resize(width, 600);
            QTRY_COMPARE(due->width(), qRound(page->width() / 2.0));
        }
        // A size below the minimum is raised to ScreenPlacement::SmallestWindow.
        w.resize(300, 200);
        QTRY_COMPARE(w.size(), ScreenPlacement::SmallestWindow);
    }

    // At its least size, which leaves a 640 by 480 screen room for the frame, every page and
    // every detail tab shows whole: no sideways scroll bar, no control past the window's edge
    // (the status bar included), also with a vendor name too long for the boxes.
    void everyPageFitsTheSmallestScreen()
    {
        WindowFixture fx;
        fill(fx);
        // A 50-character vendor name, so boxes showing it must not widen the window.
        fx.insert(QStringLiteral("Vendors"), {{"Organisation", QString(50, QLatin1Char('W'))}});
        fx.open();
        TfrmMain& w = *fx.window;
        // WindowFit::atSmallest must report nothing for the window as opened.
        QCOMPARE(WindowFit::atSmallest(w), QStringList());
        for (int page = 0; page < TfrmMain::PageCount; ++page) {
            clickPage(w, page);
            QCOMPARE(w.currentPage(), page);
            const QList<QTabWidget*> tabs =
                page == TfrmMain::Machines   ? QList<QTabWidget*>{w.computerDetails()}
                : page == TfrmMain::Software ? QList<QTabWidget*>{w.softwareDetails()}
                                             : QList<QTabWidget*>{};
            // Pages without a detail tab widget are checked once, with tab 0 in the message.
            const int tabCount = tabs.isEmpty() ? 1 : tabs.first()->count();
            for (int tab = 0; tab < tabCount; ++tab) {
                if (!tabs.isEmpty())
                    tabs.first()->setCurrentIndex(tab);
                // A short wait lets layout run after the page or tab changes.
                QTest::qWait(20);
                // The message names the page, the tab and every problem WindowFit found.
                const QStringList problems = WindowFit::problems(w);
                QVERIFY2(problems.isEmpty(),
                         qPrintable(QStringLiteral("page %1 tab %2: ").arg(page).arg(tab) +
                                    problems.join(QStringLiteral("; "))));
            }
        }
        QVERIFY(w.statusBar()->isVisible());
        // The status bar must lie wholly inside the window's rectangle.
        QVERIFY(w.rect().contains(w.statusBar()->geometry()));
    }

    // In a detail panel Esc undoes the focused field's edit and Enter posts the row, as the
    // keys of data-aware controls do; in a memo Enter is a new line.
    void detailPanelKeys_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("stored"); // the column afterwards
        QTest::addColumn<QString>("shown");  // the editor's text afterwards
        // The date typed into date boxes, in the format DateBox shows.
        const QString date = QDate(2022, 5, 6).toString(DateBox::standardFormat());
        // Alpha's Description is NULL, which QVariant::toString gives as "". So after Esc both the
        // column and the editor are empty.
        QTest::newRow("text Esc") << "Description"
                                  << "Spare" << int(Qt::Key_Escape) << false << ""
                                  << "";
        QTest::newRow("text Enter") << "Description"
                                    << "Spare" << int(Qt::Key_Return) << false << "Spare"
                                    << "Spare";
        // Key_Enter is the keypad key, checked separately from Key_Return.
        QTest::newRow("keypad Enter") << "Model"
                                      << "X1" << int(Qt::Key_Enter) << false << "X1"
                                      << "X1";
        // Esc restores the stored date in the column and in the box, shown in DateBox's format.
        QTest::newRow("date Esc") << "Purchase Date" << date << int(Qt::Key_Escape) << false
                                  << "2021-03-04"
                                  << QDate(2021, 3, 4).toString(DateBox::standardFormat());
        QTest::newRow("date Enter")
            << "Purchase Date" << date << int(Qt::Key_Return) << false << "2022-05-06" << date;
        // Esc keeps vendor key 1 and shows its organisation again. Enter, in the next row, stores
        // the second vendor's key, 2.
        QTest::newRow("vendor Esc") << "VendorID"
                                    << "Bolt Trading" << int(Qt::Key_Escape) << false << "1"
                                    << "Acme Supplies";
        QTest::newRow("vendor Enter") << "VendorID"
                                      << "Bolt Trading" << int(Qt::Key_Return) << false << "2"
                                      << "Bolt Trading";
        QTest::newRow("status Enter") << "Status"
                                      << "Retired" << int(Qt::Key_Return) << false << "Retired"
                                      << "Retired";
        // In a memo, Esc still undoes the edit and leaves Edit.
        QTest::newRow("memo Esc") << "Notes"
                                  << "more" << int(Qt::Key_Escape) << false
                                  << "first line\nsecond line"
                                  << "first line\nsecond line";
        // Enter adds a line break and the row stays in Edit, unposted. The typed text replaced the
        // selected memo, so the editor reads "more\n".
        QTest::newRow("memo Enter is a new line")
            << "Notes"
            << "more" << int(Qt::Key_Return) << true << "first line\nsecond line"
            << "more\n";
    }

    void detailPanelKeys()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(bool, editing);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        WindowFixture fx;
        const Inventory inv = fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        QVERIFY(fx.module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("Alpha")));
        // Alpha's editor for the field in the computer detail panel.
        QWidget* editor = panel(w, "tabComputerDetails")->editor(field);
        QWidget* typing = editor;
        // For an editable combo, keys go to its line edit, which holds the typed text.
        if (auto* combo = qobject_cast<QComboBox*>(editor); combo && combo->lineEdit())
            typing = combo->lineEdit();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        typing->setFocus();
        // Everything already in the editor is selected, so the typed text replaces it.
        if (auto* line = qobject_cast<QLineEdit*>(typing))
            line->selectAll();
        if (auto* memo = qobject_cast<QPlainTextEdit*>(typing))
            memo->selectAll();
        QTest::keyClicks(typing, typed);
        // The first key press must already have put the dataset into Edit.
        QCOMPARE(fx.module->tblComputers->state(), Dataset::State::Edit);
        QTest::keyClick(typing, Qt::Key(key));

        // No key may bring up a message.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(fx.module->tblComputers->state(),
                 editing ? Dataset::State::Edit : Dataset::State::Browse);
        // The column's stored text, read directly from the database.
        const QVariant inDatabase =
            fx.value(QStringLiteral("SELECT \"%1\" FROM \"Computers\" WHERE \"ID\" = ?").arg(field),
                     {inv.alpha});
        QCOMPARE(inDatabase.toString(), stored);
        QString text;
        if (auto* line = qobject_cast<QLineEdit*>(typing))
            text = line->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(typing))
            text = memo->toPlainText();
        QCOMPARE(text, shown);
        // Cancel abandons a row still in Edit, as in the memo Enter case, rather than leaving it
        // pending.
        w.command(QStringLiteral("dxBarDBNavCancel"))->trigger();
    }

    // Esc undoes only the focused field: another field's edit stays, and Enter then posts it.
    void escapeKeepsOtherFields()
    {
        WindowFixture fx;
        const Inventory inv = fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(fx.module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("Alpha")));
        DetailPanel* details = panel(w, "tabComputerDetails");
        auto* make = qobject_cast<QLineEdit*>(details->editor(QStringLiteral("Make")));
        auto* model = qobject_cast<QLineEdit*>(details->editor(QStringLiteral("Model")));
        make->setFocus();
        QTest::keyClicks(make, QStringLiteral("Vexa"));
        model->setFocus();
        // Both Make and Model now hold typed text. Model was NULL on Alpha, so Esc empties it
        // again.
        QTest::keyClicks(model, QStringLiteral("Q9"));
        QTest::keyClick(model, Qt::Key_Escape);
        QCOMPARE(model->text(), QString());
        QCOMPARE(make->text(), QStringLiteral("Vexa"));
        QCOMPARE(fx.module->tblComputers->state(), Dataset::State::Edit);
        // Enter then posts the edit still held in Make.
        QTest::keyClick(model, Qt::Key_Return);
        QCOMPARE(fx.module->tblComputers->state(), Dataset::State::Browse);
        // COALESCE shows the untouched NULL Model as '-', so the expected result "Vexa|-" means
        // Make was written and Model was not.
        QCOMPARE(
            fx.value(QStringLiteral(
                         "SELECT \"Make\" || '|' || COALESCE(\"Model\", '-') FROM \"Computers\" "
                         "WHERE \"ID\" = ?"),
                     {inv.alpha})
                .toString(),
            QStringLiteral("Vexa|-"));
    }

    // New Machine and New Vendor from the New menu and from the toolbar's New on their page:
    // the dialog opens, the row lands through its library and the list shows it at once.
    void newRecordFromTheWindow_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // Every column of the new row as rowTexts joins them: name=value separated by '|', NULL
        // spelt out.
        QTest::addColumn<QString>("stored"); // every column of the new row
        const QString vendor = QStringLiteral(
            "ID=3|Organisation=Zulu|Postal Address=NULL|Physical Address=NULL|Contact=NULL|"
            "Phone=NULL|Fax=NULL|E-mail=NULL|Notes=NULL");
        // A new machine gets today's date as its purchase date and -1 as its vendor key. The other
        // fields stay NULL.
        const QString machine =
            QStringLiteral("ID=4|Name=Zulu|Description=NULL|Serial Number=NULL|Location=NULL|"
                           "Desk/User=NULL|VendorID=-1|Make=NULL|Model=NULL|Purchase Date=%1|"
                           "Warranty Details=NULL|Next Service=NULL|Notes=NULL|Status=NULL")
                .arg(QDate::currentDate().toString(Qt::ISODate));
        QTest::newRow("New Vendor menu")
            << "btnNewVendor" << int(TfrmMain::Machines) << "ebOrganisation"
            << "Vendors"
            << "Organisation" << vendor;
        QTest::newRow("New on vendors")
            << "dxBarButtonNew" << int(TfrmMain::Vendors) << "ebOrganisation"
            << "Vendors"
            << "Organisation" << vendor;
        // Starts on Servicing, whose toolbar has no New, so this row goes through the New Machine
        // menu command.
        QTest::newRow("New Machine menu")
            << "btnNewComputer" << int(TfrmMain::Servicing) << "ebName"
            << "Computers"
            << "Name" << machine;
        QTest::newRow("New on machines") << "dxBarButtonNew" << int(TfrmMain::Machines) << "ebName"
                                         << "Computers"
                                         << "Name" << machine;
    }

    // Triggers the command, fills the modal dialog's first field with "Zulu" and presses Return.
    // The new row must then exist in the database exactly as expected, and the window's list must
    // have one more row at once.
    void newRecordFromTheWindow()
    {
        QFETCH(QString, command);
        QFETCH(int, page);
        QFETCH(QString, field);
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        // Switches page by calling the side-bar handler directly rather than clicking.
        fx.window->dxSideBar1ItemClick(page);
        Dataset* list =
            table == QLatin1String("Vendors") ? fx.module->tblVendors : fx.module->tblComputers;
        const int before = list->rowCount();

        bool filled = false;
        // The modal dialog runs its own event loop inside trigger() below. This zero-delay timer
        // fires inside that loop and drives the dialog from there.
        QTimer::singleShot(0, [&] {
            // QPointer turns null if the dialog is deleted after Return, so the check further down
            // does not touch a freed widget.
            QPointer<QWidget> dialog = QApplication::activeModalWidget();
            // An inner lambda, so a failing QVERIFY or QCOMPARE returns only from it and the
            // reject below still runs.
            [&] {
                QVERIFY(dialog);
                // As a window manager does; the focus inside is the dialog's own.
                dialog->activateWindow();
                QTRY_VERIFY(QApplication::focusWidget() &&
                            QApplication::focusWidget()->window() == dialog);
                // Typed at once, into whatever has the focus: the first field.
                QWidget* focused = QApplication::focusWidget();
                QCOMPARE(focused->objectName(), field);
                QTest::keyClicks(focused, QStringLiteral("Zulu"));
                // Set only once the typing has happened, so the check after trigger() shows the
                // dialog was really driven.
                filled = true;
                QTest::keyClick(focused, Qt::Key_Return);
            }();
            // A failed check must not leave the test waiting on the dialog.
            if (auto* open = qobject_cast<QDialog*>(dialog.data()); open && open->isVisible())
                open->reject();
        });
        fx.window->command(command)->trigger();
        QVERIFY(filled);
        // After Return the modal dialog must be gone.
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(rowTexts(*fx.other, QStringLiteral("SELECT * FROM \"%1\" WHERE \"%2\" = 'Zulu'")
                                         .arg(table, column)),
                 QStringList{stored});
        // The list shows the new row without a page change.
        QCOMPARE(list->rowCount(), before + 1);
    }

    // Arrow keys in the side bar move the page with the highlight; the two never disagree.
    void sideBarFollowsTheKeys()
    {
        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        auto* items = w.findChild<QListWidget*>(QStringLiteral("dxSideBar1Inventory"));
        items->setFocus();
        // Each step is a key and the page it should lead to. The last Up at row 0 must stay on
        // page 0.
        const QList<QPair<Qt::Key, int>> steps = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2},
                                                  {Qt::Key_Up, 1},   {Qt::Key_End, 4},
                                                  {Qt::Key_Home, 0}, {Qt::Key_Up, 0}};
        // The navigator source expected for each page, indexed by page number.
        const char* sources[] = {"srcComputers", "srcParts", "srcProducts", "srcVendors",
                                 "srcService"};
        for (const auto& [key, page] : steps) {
            QTest::keyClick(items, key);
            QCOMPARE(items->currentRow(), page);
            QCOMPARE(w.currentPage(), page);
            QCOMPARE(w.navigatorSource()->objectName(), QLatin1String(sources[page]));
        }
    }

    // Ctrl+End goes to the list's last row, not the last one read so far.
    void ctrlEndGoesToTheLastRow()
    {
        WindowFixture fx;
        // More rows than the machines dataset loads at first, which the check after open()
        // confirms.
        const int count = 400;
        {
            // All 400 inserts go in one write transaction on the second connection.
            WriteTransaction transaction(*fx.other);
            for (int i = 0; i < count; ++i)
                fx.insert(QStringLiteral("Computers"),
                          {{"Name", QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0'))}});
            transaction.commit();
        }
        fx.open();
        fx.show();
        auto* grid = fx.window->findChild<QTableView*>(QStringLiteral("grdComputer"));
        // A precondition: only part of the table is loaded, so Ctrl+End has to reach past what has
        // been read.
        QVERIFY(fx.module->tblComputers->rowCount() < count);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(fx.module->tblComputers->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("M399"));
        // The grid's current row must follow the dataset's current row, and its first column must
        // show M399.
        QCOMPARE(grid->currentIndex().row(), fx.module->tblComputers->currentRow());
        QCOMPARE(grid->model()->index(grid->currentIndex().row(), 0).data().toString(),
                 QStringLiteral("M399"));
    }

    // A vendor name typed into the machine's Vendor box that names no vendor is refused in
    // the dialogs' words; the edit stays and nothing is written.
    void unknownVendorIsRefused()
    {
        WindowFixture fx;
        const Inventory inv = fill(fx);
        fx.open();
        fx.show();
        TfrmMain& w = *fx.window;
        QVERIFY(fx.module->tblComputers->locate(QStringLiteral("Name"), QStringLiteral("Alpha")));
        auto* vendor = qobject_cast<LookupBox*>(
            panel(w, "tabComputerDetails")->editor(QStringLiteral("VendorID")));
        // Types into the lookup box's line edit with its old text selected, so "zzz" replaces the
        // vendor name.
        vendor->lineEdit()->setFocus();
        vendor->lineEdit()->selectAll();
        QTest::keyClicks(vendor->lineEdit(), QStringLiteral("zzz"));
        w.command(QStringLiteral("dxBarDBNavPost"))->trigger();
        // Posting an unknown name brings up exactly this one message.
        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{
                     QStringLiteral("There is no vendor 'zzz'. Choose a vendor from the list.")});
        // The row stays in Edit with the typed text kept, and the stored vendor key is still the
        // first vendor's.
        QCOMPARE(fx.module->tblComputers->state(), Dataset::State::Edit);
        QCOMPARE(vendor->currentText(), QStringLiteral("zzz"));
        QCOMPARE(fx.value(QStringLiteral("SELECT \"VendorID\" FROM \"Computers\" WHERE \"ID\" = ?"),
                          {inv.alpha})
                     .toInt(),
                 inv.acme);
        // Cancel abandons the refused edit.
        w.command(QStringLiteral("dxBarDBNavCancel"))->trigger();
    }

    // The servicing page shows a date as the date boxes do.
    void servicingDatesAsTheDateBoxes()
    {
        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        clickPage(*fx.window, TfrmMain::Servicing);
        // The second service row, located by its date. The servicing detail shows it as a
        // read-only label.
        QVERIFY(fx.module->tblInService->locate(QStringLiteral("Service Date"), QDate(2024, 2, 3)));
        auto* shown = qobject_cast<QLabel*>(
            panel(*fx.window, "tabServiceDetails")->editor(QStringLiteral("Service Date")));
        QVERIFY(shown);
        QCOMPARE(shown->text(), QDate(2024, 2, 3).toString(DateBox::standardFormat()));
    }

    // A double-click opens the Edit dialog on the current row; an empty list opens nothing.
    void doubleClickEdits_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // Row 0 of each list: Alpha among machines, the first vendor among vendors.
        QTest::newRow("machine") << int(TfrmMain::Machines) << "grdComputer"
                                 << "ebName"
                                 << "Alpha";
        QTest::newRow("vendor") << int(TfrmMain::Vendors) << "grdVendor"
                                << "ebOrganisation"
                                << "Acme Supplies";
    }

    // Opens the Edit dialog with a double-click on the first cell and reads the expected field
    // from it.
    void doubleClickEdits()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        WindowFixture fx;
        fill(fx);
        fx.open();
        fx.show();
        fx.window->dxSideBar1ItemClick(page);
        auto* view = fx.window->findChild<QTableView*>(grid);
        QVERIFY(view);

        QString shown;
        // As in newRecordFromTheWindow, the modal dialog blocks the double-click's handling, so
        // this timer reads the field and clicks Cancel from inside the dialog's loop.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            shown = dialog->findChild<QLineEdit*>(field)->text();
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        // The signal is emitted directly instead of a real double-click on the viewport.
        Q_EMIT view->doubleClicked(view->model()->index(0, 0));
        QCOMPARE(shown, expected);
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }

    // Runs the whole startup with the fixture's seeded database and without fx.open(). The startup
    // must build its own data module and a visible window on Machines, with Alpha as the first
    // machine, and leave no splash widget alive.
    void startupCreatesModuleThenWindow()
    {
        WindowFixture fx;
        fill(fx);
        QuillmoorStartup startup;
        QVERIFY(startup.run());
        QVERIFY(startup.dataModule());
        QVERIFY(startup.mainWindow()->isVisible());
        QCOMPARE(startup.mainWindow()->currentPage(), int(TfrmMain::Machines));
        // The fixture's own module was never made. The window shown belongs to the startup object
        // alone.
        QVERIFY(!fx.module);
        QCOMPARE(startup.dataModule()->tblComputers->value(QStringLiteral("Name")).toString(),
                 QStringLiteral("Alpha"));
        // The splash is gone once the window shows: freed, not merely hidden.
        QVERIFY(QApplication::topLevelWidgets().contains(startup.mainWindow()));
        // No top-level widget may still be a splash, hidden or not.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TfrmSplash*>(top));
    }

    // Points "Network Directory" at a directory that does not exist. Startup must fail with one
    // message naming it, while no splash is visible, and must make neither window nor data module.
    void startupFailsOnUnreachableDirectory()
    {
        WindowFixture fx;
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"),
                             fx.dir.filePath(QStringLiteral("missing")));
        // Synced so the startup reads the new value.
        settings.sync();
        // Starts as a non-empty text, so a message never shown fails the check below just as a
        // visible splash does.
        QString splashAtError = QStringLiteral("not asked");
        // Runs when the message is shown. It clears the text and sets it again only if a splash is
        // visible at that moment.
        TestEnvironment::messages().setOnShow([&](const ScriptedMessageService::Shown&) {
            splashAtError.clear();
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (qobject_cast<TfrmSplash*>(top) && top->isVisible())
                    splashAtError = QStringLiteral("splash visible");
            }
        });
        QuillmoorStartup startup;
        QVERIFY(!startup.run());
        // The hook is removed before the captured local goes away.
        TestEnvironment::messages().setOnShow({});
        QCOMPARE(splashAtError, QString());
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
        QVERIFY(TestEnvironment::messages().last().contains(QStringLiteral("missing")));
        QVERIFY(!startup.mainWindow());
        QVERIFY(!startup.dataModule());
    }
};

// Defines the test program's main for this class. The moc include supplies the meta-object code
// Q_OBJECT needs for a class defined in a .cpp file.
CORVANTIS_TEST_MAIN(tst_MainWindow)
#include "tst_MainWindow.moc"
