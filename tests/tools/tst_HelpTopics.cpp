/*
 * Checks that help context numbers lead to real topics in the help file, and that requests reach
 * the help service from F1, commands and dialogs. One test collects the numbers from the program
 * sources and from widget properties, then asks HelpWindow for each one's topic. Other tests
 * install a DesktopHelpService to check that a single window is reused and how modal it is. The
 * rest install a RecordingHelp and compare the contexts it was asked for. cleanup removes the
 * installed service after each test, so no test sees another's.
 */
#include "MainWindowFixture.h"
#include "RecordingHelp.h"
#include "TestMain.h"

#include "VX_Dlg_NewVendor.h"
#include "help/HelpWindow.h"
#include "ui/HelpService.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDirIterator>
#include <QHelpEngine>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>

namespace {
// The context numbers the program sources give: help contexts and F1 contexts set in dialog
// descriptions, on widgets, and the topics commands and buttons open.
QSet<int> contextsInSources()
{
    // Group 1 holds the digits after any of four prefixes. For example, "helpContext = 17" matches
    // from "Context" and captures 17, and "setContext(ui->grid, 12)" captures 12; the lazy [^;]*
    // keeps a match inside one statement.
    static const QRegularExpression given(QStringLiteral(
        R"((?:[Cc]ontext\w*\s*=\s*|setContext\([^;]*?,\s*|showContext\(\s*|HelpContext\(\s*)(\d+))"));
    QSet<int> numbers;
    const QString root = QStringLiteral(CORVANTIS_SOURCE_DIR);
    for (const char* folder : {"forms", "dialogs", "sheets", "inventory", "common", "platform",
                               "reports", "templates", "servicefinder"}) {
        QDirIterator files(root + QLatin1Char('/') + QLatin1String(folder),
                           {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            // A file that cannot be opened is skipped without failing the test.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpressionMatch& m : given.globalMatch(text)) {
                // Digits too large for an int convert to 0, so the positive test drops them along
                // with explicit zeros.
                if (const int number = m.captured(1).toInt(); number > 0) // 0: none
                    numbers.insert(number);
            }
        }
    }
    return numbers;
}

// The contexts the widgets of a window carry.
QSet<int> contextsOfWidgets(QWidget* window)
{
    QSet<int> numbers;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // A widget without the property gives an invalid variant, which converts to 0 and is
        // skipped.
        if (const int context = widget->property("helpContext").toInt(); context > 0)
            numbers.insert(context);
    }
    return numbers;
}
} // namespace

class tst_HelpTopics : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cache;

private Q_SLOTS:
    // Set before any help code runs, so whatever it caches goes into m_cache, a folder that lasts
    // as long as the test object.
    void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); }

    void cleanup() { HelpService::install(nullptr); }

    void everyContextInTheCodeHasATopic()
    {
        MainWindowFixture fx;
        fx.open();
        // The window must be opened first, so that its widgets exist and carry their helpContext
        // properties.
        QSet<int> numbers = contextsInSources() + contextsOfWidgets(fx.window.get());
        // The scan must see what it looks for, or it proves nothing.
        for (int known : {5, 10, 12, 17, 20, 22, 80, 130, 200, 250})
            QVERIFY2(numbers.contains(known), qPrintable(QString::number(known)));

        HelpWindow help(HelpService::helpFile());
        QList<int> sorted = numbers.values();
        // Sorting gives a fixed order, so a failure always names the same, lowest failing context.
        std::sort(sorted.begin(), sorted.end());
        for (int context : sorted) {
            const QUrl topic = help.topicFor(context);
            // Unknown contexts fall back to the contents page, so getting that page back means no
            // topic is mapped; hasPage then checks that the mapped page exists in the file.
            QVERIFY2(topic != help.contentsPage(), qPrintable(QString::number(context)));
            QVERIFY2(help.hasPage(topic), qPrintable(topic.toString()));
        }
    }

    void unknownContextOpensTheContents()
    {
        HelpWindow help(HelpService::helpFile());
        // Both an unmapped number and 0 fall back to the contents page.
        QCOMPARE(help.topicFor(9999), help.contentsPage());
        QVERIFY(help.hasPage(help.contentsPage()));
        QCOMPARE(help.topicFor(0), help.contentsPage());
    }

    // The service opens one window and shows the topic in it.
    void serviceShowsTheTopic_data()
    {
        QTest::addColumn<int>("context");
        QTest::addColumn<QString>("title");
        QTest::newRow("machines page") << 17 << "Machines page";
        QTest::newRow("help contents") << 130 << "Quillmoor: the inventory";
        QTest::newRow("vendor dialog F1") << 5 << "Vendor fields";
        // 4711 is unmapped, so the contents page's own title is expected.
        QTest::newRow("no such topic") << 4711 << "Corvantis Lite Help";
    }

    void serviceShowsTheTopic()
    {
        QFETCH(int, context);
        QFETCH(QString, title);
        // The raw pointer is kept after install takes ownership, so window() can be read; it stays
        // valid until cleanup installs nullptr.
        auto* service = new DesktopHelpService;
        HelpService::install(std::unique_ptr<HelpService>(service));
        HelpService::instance().showContext(context);
        HelpWindow* window = service->window();
        QVERIFY(window && window->isVisible());
        auto* browser = window->findChild<QTextBrowser*>(QStringLiteral("helpBrowser"));
        QCOMPARE(browser->documentTitle(), title);
        QCOMPARE(window->currentPage(), window->topicFor(context));
        // A second request must show its topic in the same window, not a new one.
        HelpService::instance().showContext(14);
        QCOMPARE(service->window(), window);
        QCOMPARE(browser->documentTitle(), QStringLiteral("Servicing page"));
    }

    // A modal dialog would block a plain window: help asked for there is modal itself, and
    // plain again once no dialog is open.
    void helpAboveADialogCanBeUsed()
    {
        auto* service = new DesktopHelpService;
        HelpService::install(std::unique_ptr<HelpService>(service));
        QDialog dialog;
        Qt::WindowModality inDialog = Qt::NonModal;
        // The zero timer fires inside dialog.exec()'s event loop while the dialog is modal; the
        // references it captures stay valid until exec returns.
        QTimer::singleShot(0, this, [&] {
            HelpService::instance().showContext(5);
            inDialog = service->window()->windowModality();
            service->window()->close();
            // Closing the help first and then rejecting the dialog ends exec, so the test can go
            // on.
            dialog.reject();
        });
        dialog.exec();
        QCOMPARE(inDialog, Qt::ApplicationModal);
        HelpService::instance().showContext(17);
        QCOMPARE(service->window()->windowModality(), Qt::NonModal);
        QVERIFY(service->window()->isVisible());
    }

    void missingHelpFileIsReported()
    {
        QTemporaryDir empty;
        // HelpWindow is built on a file name that does not exist in an empty folder; the message
        // must name that file.
        const QString message =
            errorOf([&] { HelpWindow(empty.filePath(QStringLiteral("Quillmoor.qch"))); });
        QVERIFY(message.contains(QLatin1String("Quillmoor.qch")));
    }

    // F1 on each page opens its topic; Contents opens 130.
    void f1OnEachPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("context");
        QTest::newRow("machines") << int(TfrmMain::Machines) << "grdComputer" << 17;
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "grdPart" << 12;
        QTest::newRow("software") << int(TfrmMain::Software) << "grdProduct" << 11;
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "grdVendor" << 13;
        QTest::newRow("servicing") << int(TfrmMain::Servicing) << "grdLog" << 14;
    }

    void f1OnEachPage()
    {
        QFETCH(int, page);
        QFETCH(QString, grid);
        QFETCH(int, context);
        MainWindowFixture fx;
        fx.open();
        QList<int> shown;
        // The test expects shown to fill with the requested contexts in order.
        HelpService::install(std::make_unique<RecordingHelp>(&shown));
        fx.window->show();
        fx.window->activateWindow();
        // Key events only reach the focused grid once the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        // Switches the page directly, without a mouse click.
        fx.window->dxSideBar1ItemClick(page);
        auto* list = fx.window->findChild<QTableView*>(grid);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_F1);
        // Triggered after F1, so the page's context comes first and 130 second.
        fx.window->command(QStringLiteral("Contents1"))->trigger();
        QCOMPARE(shown, (QList<int>{context, 130}));
    }

    // F1 right after a page is chosen on the side bar, which then has the focus: the topic of
    // the page showing.
    void f1AfterASideBarClick_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("context");
        QTest::newRow("the page showing") << int(TfrmMain::Machines) << 17;
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << 12;
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << 13;
    }

    void f1AfterASideBarClick()
    {
        QFETCH(int, page);
        QFETCH(int, context);
        MainWindowFixture fx;
        fx.open();
        QList<int> shown;
        HelpService::install(std::make_unique<RecordingHelp>(&shown));
        fx.window->show();
        fx.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx.window.get()));
        auto* items = fx.window->findChild<QListWidget*>(QStringLiteral("dxSideBar1Inventory"));
        QVERIFY(items);
        QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                          items->visualItemRect(items->item(page)).center());
        QCOMPARE(fx.window->currentPage(), page);
        // The side bar keeps the focus, so F1 is handled while no grid is focused.
        QCOMPARE(QApplication::focusWidget(), items);
        QTest::keyClick(items, Qt::Key_F1);
        QCOMPARE(shown, QList<int>{context});
    }

    // In a dialog F1 opens the dialog's topic and its Help button its own.
    void f1InADialog()
    {
        MainWindowFixture fx;
        QList<int> shown;
        HelpService::install(std::make_unique<RecordingHelp>(&shown));
        // ShowNewVendorDialog blocks in its modal loop, so these steps run from a zero timer
        // inside it; if no widget has the focus, F1 goes to the dialog itself.
        QTimer::singleShot(0, this, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QVERIFY(QTest::qWaitForWindowActive(dialog));
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused ? focused : dialog, Qt::Key_F1);
            dialog->findChild<QPushButton*>(QStringLiteral("btnHelp"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        ShowNewVendorDialog(nullptr);
        // F1 asks for 5 and the Help button for 80; Cancel closes the dialog so that
        // ShowNewVendorDialog returns.
        QCOMPARE(shown, (QList<int>{5, 80}));
    }
};

CORVANTIS_TEST_MAIN(tst_HelpTopics)
#include "tst_HelpTopics.moc"
