// The help window as a window: where it opens on small and large screens, coming back when
// minimised, what screen readers see, and closing it at once. The suite runs on two screens of its
// own, 640x480 and 1280x900 side by side.
#include "TestEnvironment.h"
#include "help/HelpWindow.h"
#include "ui/Application.h"
#include "ui/HelpService.h"

#include <QAccessible>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {
QScreen* screenNamed(const QString& name)
{
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == name)
            return screen;
    }
    return nullptr;
}

// The window's outer edge, title bar included, as the window manager will draw it.
QRect outerOf(const QWidget& window)
{
    QRect outer = window.frameGeometry();
    if (outer == window.geometry())
        outer.setTop(outer.top() - window.style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return outer;
}
} // namespace

class tst_HelpWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cache;

    DesktopHelpService* installService()
    {
        auto* service = new DesktopHelpService;
        HelpService::install(std::unique_ptr<HelpService>(service));
        return service;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path()));
        QVERIFY(screenNamed(QStringLiteral("small")) && screenNamed(QStringLiteral("large")));
    }

    void cleanup() { HelpService::install(nullptr); }

    // Asked from a window, help opens on that window's screen, wholly on it (its title bar and
    // close button too), and beside the window where the screen has room for it.
    void opensBesideTheWindowThatAsked_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QRect>("asker"); // relative to the screen
        QTest::addColumn<bool>("beside");
        QTest::newRow("640x480, main window filling it")
            << "small" << QRect(0, 30, 640, 450) << false;
        QTest::newRow("640x480, find window in the middle")
            << "small" << QRect(150, 150, 340, 180) << false;
        QTest::newRow("1280x900, find window in the middle")
            << "large" << QRect(470, 360, 340, 180) << true;
        QTest::newRow("1280x900, window on the left") << "large" << QRect(10, 40, 300, 200) << true;
        QTest::newRow("1280x900, window on the right")
            << "large" << QRect(900, 100, 360, 300) << true;
        QTest::newRow("1280x900, 500 wide in the middle")
            << "large" << QRect(390, 250, 500, 400) << false;
    }

    void opensBesideTheWindowThatAsked()
    {
        QFETCH(QString, screen);
        QFETCH(QRect, asker);
        QFETCH(bool, beside);
        QScreen* on = screenNamed(screen);
        const QRect available = on->availableGeometry();
        QWidget window;
        window.setWindowTitle(QStringLiteral("Asking"));
        window.setScreen(on);
        window.setGeometry(asker.translated(on->geometry().topLeft()));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        DesktopHelpService* service = installService();
        HelpService::instance().showContext(90);
        HelpWindow* help = service->window();
        QVERIFY(help->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(help));
        const QRect outer = outerOf(*help);
        QVERIFY2(available.contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                           .arg(outer.x())
                                                           .arg(outer.y())
                                                           .arg(outer.width())
                                                           .arg(outer.height())));
        // Where it cannot be beside, it leaves most of a window that does not fill the screen
        // in view.
        const QRect covered = outer.intersected(window.frameGeometry());
        if (window.frameGeometry().width() * 2 < available.width())
            QVERIFY(covered.width() <= window.frameGeometry().width() / 2);
        if (beside) {
            QVERIFY(!outer.intersects(window.frameGeometry()));
            QVERIFY(help->width() >= 400);
            // Level with it, unless that would take it below the screen's edge.
            QVERIFY(outer.top() == window.frameGeometry().top() ||
                    outer.bottom() == available.bottom());
        }
    }

    // Minimised, the window comes back at the topic asked for, however help is asked for.
    void minimisedWindowComesBackAtTheTopic()
    {
        DesktopHelpService* service = installService();
        HelpService::instance().showContext(17);
        HelpWindow* help = service->window();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        help->showMinimized();
        QTRY_VERIFY(help->isMinimized());
        HelpService::instance().showContext(90);
        QVERIFY(!help->isMinimized());
        QVERIFY(help->isVisible());
        QCOMPARE(help->currentPage(), help->topicFor(90));
    }

    // Screen readers see a window named by its title, not an unnamed pane.
    void aWindowToScreenReaders()
    {
        DesktopHelpService* service = installService();
        HelpService::instance().showContext(130);
        QAccessibleInterface* help = QAccessible::queryAccessibleInterface(service->window());
        QVERIFY(help);
        QCOMPARE(help->role(), QAccessible::Window);
        QCOMPARE(help->text(QAccessible::Name), QStringLiteral("Corvantis Lite Help"));
    }

    // Help opened and the program closed at once: the engine makes its contents and index in
    // threads of its own, which must have ended before the window and its engine go. Closing
    // before the threads start must not wait for them either.
    void closedAtOnceOutlivesTheEngineThreads_data()
    {
        QTest::addColumn<bool>("started");
        QTest::newRow("before the threads start") << false;
        QTest::newRow("just after the threads start") << true;
    }

    void closedAtOnceOutlivesTheEngineThreads()
    {
        QFETCH(bool, started);
        // The threads take a moment: many rounds so that most close while they run.
        for (int round = 0; round < 25; ++round) {
            auto help = std::make_unique<HelpWindow>(HelpService::helpFile());
            QHelpContentModel* contents = help->engine()->contentModel();
            QHelpIndexModel* index = help->engine()->indexModel();
            if (started) {
                // The index's thread starts right after the contents' one.
                QSignalSpy indexStarted(index, &QHelpIndexModel::indexCreationStarted);
                QVERIFY(indexStarted.wait());
            }
            bool running = false;
            connect(help.get(), &QObject::destroyed, this,
                    [&] { running = contents->isCreatingContents() || index->isCreatingIndex(); });
            help.reset();
            QVERIFY2(!running, qPrintable(QStringLiteral("round %1").arg(round)));
        }
    }
};

int main(int argc, char** argv)
{
    // Two screens side by side: the smallest the programs are made for and a common one.
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    QFile json(file);
    if (!json.open(QIODevice::WriteOnly))
        return 2;
    json.write(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 640, "height": 480},
        {"name": "large", "x": 640, "y": 0, "width": 1280, "height": 900}]})");
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file));
    TestEnvironment environment;
    Application app(argc, argv);
    environment.install();
    tst_HelpWindow tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_HelpWindow.moc"
