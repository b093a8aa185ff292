/*
 * Drives the main window's service, software and servicing commands from start to finish. Each
 * test fills a TestDatabase through RecordLibraries, opens the data module and the main window,
 * and triggers a command by its action name. A handler registered beforehand with onNextModal
 * answers the modal dialog the command opens. The test then checks the Service table, the module's
 * list of open jobs and which detail tab is in front. init creates the database and its rows,
 * openWindow must run before any command, and cleanup destroys the objects in the reverse order of
 * creation.
 */
#include "Data.h"
#include "DetailPanel.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "Main.h"
#include "RecordLibraries.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "ui/LookupBox.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

// The main window's service and software commands, through the dialogs and the real record
// libraries, on the data module's lists.
namespace {
// The row is selected and activated is emitted by hand to act as a user's pick, because the
// service dialogs refuse OK without a vendor.
void chooseFirstVendor(QDialog* dialog)
{
    auto* box = dialog->findChild<LookupBox*>(QStringLiteral("leVendor"));
    box->setCurrentIndex(0);
    Q_EMIT box->activated(0);
}

// Double-clicks the centre of a widget, for editors that do receive synthetic mouse events
// offscreen.
void doubleClick(QWidget* target)
{
    QTest::mouseDClick(target, Qt::LeftButton, {}, target->rect().center());
}
} // namespace

class tst_ServiceCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_data;
    std::unique_ptr<TmodMain> m_module;
    std::unique_ptr<TfrmMain> m_window;
    // These keys are set by fill() and stay -1 until it runs. The value -1 is also what job()
    // passes for a key it does not use.
    int m_machine = -1, m_spare = -1, m_product = -1, m_vendor = -1;

    void fill()
    {
        // The vendor is created first so that job() can store it. The machine and the part get no
        // vendor (-1) and no dates (-1.0).
        TVendor v;
        v.Organisation = QStringLiteral("Acme");
        m_vendor = RecordLibraries::NewVendor(v);
        TComputer c;
        c.Name = QStringLiteral("Alpha");
        c.VendorID = -1;
        c.NextService = c.PurchaseDate = -1.0;
        m_machine = RecordLibraries::NewComputer(c);
        TPart p;
        p.Description = QStringLiteral("Spare disk");
        p.ComputerID = p.VendorID = -1;
        p.PurchaseDate = -1.0;
        m_spare = RecordLibraries::NewPart(p);
        TSoftwareProduct s;
        s.ProductName = QStringLiteral("Office");
        m_product = RecordLibraries::NewProduct(s);
    }

    // Stores an open job through the library and returns its key. It uses the given key triple,
    // the fill() vendor and one line of details. The -1.0 dates come back as NULL, as the Cancel
    // case of servicingCompleteClosesTheJob expects.
    int job(int computerId, int itemId, int softwareId)
    {
        TServiceLog log;
        log.ComputerID = computerId;
        log.ItemID = itemId;
        log.SoftwareID = softwareId;
        log.VendorID = m_vendor;
        log.Technician = QStringLiteral("Tom");
        log.Details = QStringList{QStringLiteral("Fan")};
        log.ServiceDate = log.RepairDate = -1.0;
        return RecordLibraries::NewServiceLog(log);
    }

    void openWindow()
    {
        // modMainCreate sets up the module before the window is built on it.
        m_module = std::make_unique<TmodMain>();
        m_module->modMainCreate();
        // The tests say when the lists re-read; no tick may do it for them.
        m_module->RefreshTimer->stop();
        m_window = std::make_unique<TfrmMain>(m_module.get());
        m_window->show();
        // Waits until the window is exposed, so focus and input in the tests reach real widgets.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Fires the main window's action with that object name, as a menu or toolbar click would.
    void trigger(const char* command) { m_window->command(QLatin1String(command))->trigger(); }

    // Returns the open-job IDs as text, so they can be compared with QString::number of the stored
    // keys.
    QStringList openJobs() { return columnValues(*m_module->tblInService, QStringLiteral("ID")); }

private Q_SLOTS:
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        // fill() writes through RecordLibraries, so it must run after the TestDatabase has been
        // created.
        m_data = std::make_unique<TestDatabase>();
        fill();
    }

    void cleanup()
    {
        // The window goes first because it was built on the module, and the database goes last.
        m_window.reset();
        m_module.reset();
        m_data.reset();
    }

    // Service on a page logs a job for its current row with the triple of keys that names
    // that kind of item; the open jobs show it at once, and the page's tab comes forward.
    void serviceFromAPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shown"); // machine box / item box
        QTest::addColumn<QString>("tab");   // the tab brought to the front
        // The value of shown is the text of ebComputer and ebItem joined by a slash. A machine
        // fills only the first box, while a part or a product fills only the second.
        QTest::newRow("machines") << int(TfrmMain::Machines) << "Alpha/"
                                  << "tabComputerDetails";
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "/Spare disk"
                                     << "tabComponents";
        QTest::newRow("software") << int(TfrmMain::Software) << "/Office"
                                  << "tabProductDetails";
    }

    void serviceFromAPage()
    {
        QFETCH(int, page);
        QFETCH(QString, shown);
        QFETCH(QString, tab);
        openWindow();
        // Switching the side bar page decides what the Service command's job is about.
        m_window->dxSideBar1ItemClick(page);
        // The other tab showing before, so the command's own choice shows.
        m_window->computerDetails()->setCurrentIndex(2);
        m_window->softwareDetails()->setCurrentIndex(1);
        QString seen;
        // The handler is registered before trigger, because the command runs its dialog modally
        // and only this handler can answer it.
        onNextModal([&](QDialog* d) {
            seen = textOf(d, QStringLiteral("ebComputer")) + QLatin1Char('/') +
                   textOf(d, QStringLiteral("ebItem"));
            chooseFirstVendor(d);
            click(d, "btnOK");
        });
        trigger("dxBarButtonService");
        QCOMPARE(seen, shown);
        // Each page fills exactly one of the three keys. For example, the software page gives -1,
        // -1, m_product.
        const QList<int> keys = page == TfrmMain::Machines     ? QList<int>{m_machine, -1, -1}
                                : page == TfrmMain::SpareParts ? QList<int>{-1, m_spare, -1}
                                                               : QList<int>{-1, -1, m_product};
        QCOMPARE(m_data->rows(QStringLiteral(
                     "SELECT \"ComputerID\", \"ItemID\", \"SoftwareID\" FROM \"Service\"")),
                 QStringList{QStringLiteral("ComputerID=%1|ItemID=%2|SoftwareID=%3")
                                 .arg(keys[0])
                                 .arg(keys[1])
                                 .arg(keys[2])});
        // One open job appears straight after OK with no refresh, so the command re-reads the list
        // itself.
        QCOMPARE(openJobs().size(), 1);
        QTabWidget* tabs =
            page == TfrmMain::Software ? m_window->softwareDetails() : m_window->computerDetails();
        QCOMPARE(tabs->currentWidget()->objectName(), tab);
    }

    // On an empty list the commands open nothing.
    void emptyListsOpenNothing()
    {
        // This open job keeps the servicing list non-empty until the other user deletes it further
        // down.
        const int open = job(m_machine, -1, -1);
        // The rows are deleted through another connection, so the window's lists open empty.
        for (const char* sql : {"DELETE FROM \"Computers\"", "DELETE FROM \"Components\"",
                                "DELETE FROM \"SoftwareProducts\""})
            m_data->otherUser(QLatin1String(sql), {});
        openWindow();
        bool opened = false;
        // A single watch covers all four commands: if any of them opens a dialog, opened becomes
        // true.
        QPointer<QTimer> watch = onNextModal([&](QDialog*) { opened = true; });
        for (const int page : {TfrmMain::Machines, TfrmMain::SpareParts, TfrmMain::Software}) {
            m_window->dxSideBar1ItemClick(page);
            trigger("dxBarButtonService");
        }
        m_window->dxSideBar1ItemClick(TfrmMain::Servicing);
        // The job is deleted behind the window's back, and Refresh re-reads the list so that it is
        // empty.
        m_data->otherUser(QStringLiteral("DELETE FROM \"Service\" WHERE \"ID\" = ?"), {open});
        m_window->command(QStringLiteral("dxBarBDBNavRefresh"))->trigger();
        QVERIFY(m_module->tblInService->isEmpty());
        trigger("btnServiceComplete");
        // Gives a queued dialog the chance to appear before the watch ends.
        QTest::qWait(50);
        // Deleting the timer ends the watch, so it cannot answer a dialog opened later.
        delete watch.data();
        QVERIFY(!opened);
        // No dialog opened and no message was shown: on an empty list these commands do nothing.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }

    // Servicing Complete on the current job: after OK it is done and leaves the list of open
    // jobs; after Cancel it stays.
    void servicingCompleteClosesTheJob_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void servicingCompleteClosesTheJob()
    {
        QFETCH(bool, ok);
        const int first = job(m_machine, -1, -1);
        // With two jobs, the test can tell that the command acts on the current row and not on the
        // first one.
        const int second = job(-1, -1, m_product);
        openWindow();
        m_window->dxSideBar1ItemClick(TfrmMain::Servicing);
        // Makes the second job current. locate returns false when no row has that ID.
        QVERIFY(m_module->tblInService->locate(QStringLiteral("ID"), second));
        onNextModal([&](QDialog* d) { click(d, ok ? "btnOK" : "btnCancel"); });
        trigger("btnServiceComplete");
        // OK removes only the second job from the open list, while Cancel keeps both.
        QCOMPARE(openJobs(), ok ? QStringList{QString::number(first)}
                                : (QStringList{QString::number(first), QString::number(second)}));
        // OK marks the job done and stores today as its repair date. Cancel leaves Done=0 and the
        // NULL date the job was stored with.
        QCOMPARE(
            m_data->rows(QStringLiteral("SELECT \"Done\", \"Repair Date\" FROM \"Service\" WHERE "
                                        "\"ID\" = ?"),
                         {second}),
            QStringList{ok ? QStringLiteral("Done=1|Repair Date=%1")
                                 .arg(QDate::currentDate().toString(Qt::ISODate))
                           : QStringLiteral("Done=0|Repair Date=NULL")});
    }

    // New Software from the New menu on any page and from New on the software page.
    void newSoftware_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("page");
        QTest::newRow("menu") << "btnNewProduct" << int(TfrmMain::Vendors);
        QTest::newRow("New on software") << "dxBarButtonNew" << int(TfrmMain::Software);
    }

    void newSoftware()
    {
        QFETCH(QString, command);
        QFETCH(int, page);
        openWindow();
        m_window->dxSideBar1ItemClick(page);
        // The second tab is shown first, so the last check proves that New brings tab 0 to the
        // front.
        m_window->softwareDetails()->setCurrentIndex(1);
        const int before = m_module->tblProducts->rowCount();
        QString caption;
        onNextModal([&](QDialog* d) {
            caption = d->windowTitle();
            enter(d, QStringLiteral("ebProduct"), QStringLiteral("Paint"));
            click(d, "btnOK");
        });
        m_window->command(command)->trigger();
        QCOMPARE(caption, QStringLiteral("Product Details"));
        // The product list grows by one without a refresh.
        QCOMPARE(m_module->tblProducts->rowCount(), before + 1);
        QCOMPARE(m_window->softwareDetails()->currentIndex(), 0);
    }

    // A double-click on the product list edits the product; on the list of open jobs, or on
    // any text of the job's details, the job.
    void doubleClickEdits_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("target"); // a grid, or a field of the servicing details
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        // The job-list row and both detail-field rows all expect the Edit Service Log dialog on
        // the job that is made in the test.
        QTest::newRow("product list") << int(TfrmMain::Software) << "grdProduct"
                                      << "Edit Product Details"
                                      << "ebProduct"
                                      << "Office";
        QTest::newRow("job list") << int(TfrmMain::Servicing) << "grdLog"
                                  << "Edit Service Log"
                                  << "ebComputer"
                                  << "Alpha";
        QTest::newRow("job's technician") << int(TfrmMain::Servicing) << "Technician"
                                          << "Edit Service Log"
                                          << "leTechnician"
                                          << "Tom";
        QTest::newRow("job's details") << int(TfrmMain::Servicing) << "Details"
                                       << "Edit Service Log"
                                       << "memDetails"
                                       << "Fan";
    }

    void doubleClickEdits()
    {
        QFETCH(int, page);
        QFETCH(QString, target);
        QFETCH(QString, caption);
        QFETCH(QString, control);
        QFETCH(QString, text);
        // One job exists, so both the servicing list and its detail panel have a row to
        // double-click.
        job(m_machine, -1, -1);
        openWindow();
        m_window->dxSideBar1ItemClick(page);
        QString seenCaption, seenText;
        onNextModal([&](QDialog* d) {
            seenCaption = d->windowTitle();
            seenText = textOf(d, control);
            click(d, "btnCancel");
        });
        // The target is first tried as a grid name. If no grid has that name, it is the name of a
        // field in the servicing detail panel.
        if (auto* grid = m_window->findChild<QTableView*>(target)) {
            // Offscreen, a synthetic double-click does not reach item views; the signal does.
            Q_EMIT grid->doubleClicked(grid->model()->index(0, 0));
        } else {
            auto* details = m_window->findChild<DetailPanel*>(QStringLiteral("tabServiceDetails"));
            QWidget* editor = details->editor(target);
            // A plain text edit takes mouse input on its viewport, so the double-click is sent
            // there.
            if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
                editor = memo->viewport();
            doubleClick(editor);
        }
        // Cancel was clicked in the handler, so only the caption and the shown text are compared
        // and no row is checked.
        QCOMPARE(seenCaption, caption);
        QCOMPARE(seenText, text);
    }
};

CORVANTIS_TEST_MAIN(tst_ServiceCommands)
#include "tst_ServiceCommands.moc"
