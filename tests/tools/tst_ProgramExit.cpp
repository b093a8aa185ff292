// Closing a program: each of the four ends when its main window closes, taking its help and find
// windows with it and leaving the users registry; Quillmoor and Mossgrove post a pending edit
// first, and one that cannot be posted is not dropped without asking.
#include "BrackenfoldStartup.h"
#include "CatalogueMain.h"
#include "FennickelStartup.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "MossgroveStartup.h"
#include "QuillmoorStartup.h"
#include "Rummage.h"
#include "Search.h"
#include "Templates.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "data/Dataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseUsers.h"
#include "help/HelpWindow.h"
#include "settings/SettingsStore.h"
#include "ui/HelpService.h"
#include "ui/ProgramExit.h"

#include <QAction>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// One of the four programs, started as its main() starts it.
class RunningProgram
{
public:
    // Nothing starts until start() is called.
    explicit RunningProgram(const QString& name) : m_name(name) {}
    // A failing check ends the test early, so the destructor still destroys whichever program was
    // started.
    ~RunningProgram() { stop(); }

    // Any name other than the first three starts Brackenfold. Only one of the four members is set.
    // The main window is returned only if run() succeeds, otherwise nullptr.
    QMainWindow* start()
    {
        if (m_name == QLatin1String("Quillmoor")) {
            m_quillmoor = std::make_unique<QuillmoorStartup>();
            return m_quillmoor->run() ? m_quillmoor->mainWindow() : nullptr;
        }
        if (m_name == QLatin1String("Mossgrove")) {
            m_mossgrove = std::make_unique<MossgroveStartup>();
            return m_mossgrove->run() ? m_mossgrove->mainWindow() : nullptr;
        }
        if (m_name == QLatin1String("Fennickel")) {
            m_fennickel = std::make_unique<FennickelStartup>();
            return m_fennickel->run() ? m_fennickel->mainWindow() : nullptr;
        }
        m_brackenfold = std::make_unique<BrackenfoldStartup>();
        return m_brackenfold->run() ? m_brackenfold->mainWindow() : nullptr;
    }

    // What main() does after the event loop: the start-up objects go, and with them the forms.
    void stop()
    {
        // Resetting an empty unique_ptr does nothing, so calling stop() in the test and again in
        // the destructor is fine.
        m_quillmoor.reset();
        m_mossgrove.reset();
        m_fennickel.reset();
        m_brackenfold.reset();
    }

private:
    QString m_name;
    std::unique_ptr<QuillmoorStartup> m_quillmoor;
    std::unique_ptr<MossgroveStartup> m_mossgrove;
    std::unique_ptr<FennickelStartup> m_fennickel;
    std::unique_ptr<BrackenfoldStartup> m_brackenfold;
};

// Searches every descendant for an action with that object name and returns null if there is none.
// Some callers trigger the result without checking it.
QAction* commandOf(QWidget* window, const char* name)
{
    return window->findChild<QAction*>(QString::fromLatin1(name));
}

// Each visible top-level widget becomes "objectName ClassName". This names the windows left behind
// when a program fails to end.
QStringList visibleWindows()
{
    QStringList names;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            names << window->objectName() + QLatin1Char(' ') + window->metaObject()->className();
    }
    return names;
}
} // namespace

class tst_ProgramExit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_cache;
    // Replaced in each init() and dropped in cleanup().
    std::unique_ptr<QTemporaryDir> m_dir;
    // Reset before m_dir in cleanup(), so the connection closes before its directory is removed.
    std::unique_ptr<DatabaseConnection> m_db;

    // Valid only between init() and cleanup(), while m_dir is set.
    QString directory() const { return m_dir->path(); }

private Q_SLOTS:
    // Set once for the whole run, so cache files go into the temporary m_cache folder.
    void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(m_cache.path())); }

    // Each test gets cleared settings and messages and a new database. The "Network Directory"
    // setting is synced before any program starts, so the started program opens this database.
    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        m_dir = std::make_unique<QTemporaryDir>();
        m_db = InventoryDatabase::create(directory());
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), directory());
        settings.sync();
    }

    void cleanup()
    {
        // Removes the desktop help service a test installed, so it does not reach later tests.
        HelpService::install(nullptr);
        m_db.reset();
        m_dir.reset();
    }

    // Exit with the help window open (and Quillmoor's find window): the event loop ends, no
    // window stays, and once the forms are gone the program is no user of the database.
    void exitWithHelpOpenEndsTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        // Fennickel's empty command means main->close() is called, as the title bar's close button
        // would.
        QTest::addColumn<QString>("exitCommand"); // empty: the title bar's close
        QTest::newRow("Quillmoor") << "Quillmoor"
                                   << "Exit1";
        QTest::newRow("Mossgrove") << "Mossgrove"
                                   << "Exit1";
        QTest::newRow("Fennickel") << "Fennickel"
                                   << "";
        QTest::newRow("Brackenfold") << "Brackenfold"
                                     << "dxBarButtonClose";
    }

    void exitWithHelpOpenEndsTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(QString, exitCommand);
        // `help` stays usable after ownership passes to HelpService, so the test can inspect its
        // window.
        auto* help = new DesktopHelpService;
        HelpService::install(std::unique_ptr<HelpService>(help));

        RunningProgram running(program);
        QMainWindow* main = running.start();
        QVERIFY(main && main->isVisible());
        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        if (QAction* contents = commandOf(main, "dxBarButtonContents"))
            contents->trigger(); // Brackenfold has no F1
        else
            QTest::keyClick(main, Qt::Key_F1);
        QVERIFY(help->window() && help->window()->isVisible());
        // Only programs with a find command open a search window. Their main window must be a
        // TfrmMain for the cast.
        if (QAction* find = commandOf(main, "dxBarButtonFind")) {
            main->activateWindow();
            find->trigger();
            QVERIFY(qobject_cast<TfrmMain*>(main)->searchWindow()->isVisible());
        }
        // While running, the program is the one registered user.
        QCOMPARE(DatabaseUsers::count(directory()), 1);

        // `ended` turns false only if the 10-second watchdog fires first. The watchdog then quits
        // the loop itself, and QVERIFY2 reports the windows still visible.
        bool ended = true;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [&ended] {
            ended = false;
            QCoreApplication::quit();
        });
        watchdog.start(10000);
        // Queued with zero delay, so the exit runs inside the event loop started on the next
        // lines.
        QTimer::singleShot(0, main, [main, exitCommand] {
            if (exitCommand.isEmpty())
                main->close();
            else
                commandOf(main, exitCommand.toLatin1().constData())->trigger();
        });
        QApplication::exec();
        QVERIFY2(ended, qPrintable(visibleWindows().join(QLatin1String(", "))));
        QCOMPARE(visibleWindows(), QStringList());
        // The user count reaches 0 only after the startup objects and their forms are destroyed.
        running.stop();
        QCOMPARE(DatabaseUsers::count(directory()), 0);
    }

    // A change typed into a detail box and not posted: closing posts it. Refused (a required
    // field emptied), the user is asked: Cancel keeps the window and the change, OK closes
    // without it.
    void closingPostsThePendingEdit_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("typed");
        // 0 means no question is expected and no answer is queued.
        QTest::addColumn<int>("answer"); // to the question; 0: none asked
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("stored");
        const int ok = MessageService::Ok;
        const int cancel = MessageService::Cancelled;
        // Each program gets three rows: a valid edit that is posted, and an emptied required field
        // answered with Cancel or with OK.
        for (const char* program : {"Quillmoor", "Mossgrove"}) {
            const QByteArray p(program);
            QTest::newRow((p + ": posted").constData())
                << program << "Renamed" << 0 << true << "Renamed";
            QTest::newRow((p + ": refused, stays").constData())
                << program << "" << cancel << false << "Old";
            QTest::newRow((p + ": refused, closes").constData())
                << program << "" << ok << true << "Old";
        }
    }

    void closingPostsThePendingEdit()
    {
        QFETCH(QString, program);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QString, stored);
        // Quillmoor edits Computers.Name and Mossgrove edits DefaultComputers.Description. Both
        // boxes are named "tabComputerDetails." plus the field name.
        const bool quillmoor = program == QLatin1String("Quillmoor");
        const QString table =
            quillmoor ? QStringLiteral("Computers") : QStringLiteral("DefaultComputers");
        const QString field = quillmoor ? QStringLiteral("Name") : QStringLiteral("Description");
        insertRow(*m_db, table, {{field, "Old"}});

        RunningProgram running(program);
        QMainWindow* main = running.start();
        QVERIFY(main);
        auto* box = main->findChild<QLineEdit*>(QStringLiteral("tabComputerDetails.") + field);
        QVERIFY(box);
        // Select all, delete, then type: the box ends up holding `typed`, not posted.
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        if (answer)
            TestEnvironment::messages().answer({answer});

        commandOf(main, "Exit1")->trigger();
        // The window stays visible only when the question is answered with Cancel.
        QCOMPARE(main->isVisible(), !closes);
        QCOMPARE(TestEnvironment::messages().shown().size(), answer ? 1 : 0);
        if (answer)
            QVERIFY(TestEnvironment::messages().last().endsWith(
                ProgramExit::unsavedQuestion(QString())));
        if (!closes)
            QCOMPARE(box->text(), typed);
        // Checked before and after stop(). Destroying a window still holding a refused edit must
        // not post it, so "Old" remains.
        QCOMPARE(m_db->selectValue(QStringLiteral("SELECT %1 FROM %2").arg(field, table), {},
                                   QStringLiteral("test"))
                     .toString(),
                 stored);
        running.stop();
        QCOMPARE(m_db->selectValue(QStringLiteral("SELECT %1 FROM %2").arg(field, table), {},
                                   QStringLiteral("test"))
                     .toString(),
                 stored);
    }
};

CORVANTIS_TEST_MAIN(tst_ProgramExit)
#include "tst_ProgramExit.moc"
