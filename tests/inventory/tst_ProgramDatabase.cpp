#include "CatalogueMain.h"
#include "Data.h"
#include "DialogInput.h"
#include "DialogTestSupport.h"
#include "FennickelStartup.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "MainWindowFixture.h"
#include "MossgroveStartup.h"
#include "QuillmoorStartup.h"
#include "Rummage.h"
#include "Templates.h"
#include "TestMain.h"
#include "VX_Dlg_NewVendor.h"
#include "core/ProgramFolder.h"
#include "db/DatabaseConnection.h"
#include "db/ServerAddress.h"
#include "db/ServerSchema.h"
#include "ui/DatabaseLabel.h"
#include "ui/ErrorGuard.h"

#include <QFile>
#include <QMainWindow>
#include <QSaveFile>
#include <QStatusBar>

#include <cstdlib>
#include <functional>

// What the four programs say about the database they opened, and what they do when they cannot
// use the server the database directory names: at start-up and while a dialog is open.
namespace {

// Nothing listens there: a server that is down answers the same way.
const QString DownServer = QStringLiteral("host=127.0.0.1 port=1 dbname=inv user=corvantis_test");

void writeFile(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
                 file.commit(),
             qPrintable(path));
}

QString readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void nameDatabaseDirectory(const QString& directory)
{
    SettingsStore settings;
    settings.writeString(QStringLiteral("Network Directory"), directory);
    settings.sync();
}

QString databaseNote(const QMainWindow* window)
{
    const auto* label = window->findChild<DatabaseLabel*>(QStringLiteral("StatusBarDatabase"));
    return label ? label->fullText() : QStringLiteral("(no database note)");
}

// A program started as main() starts it: whether it came up, and the note its window shows.
struct Started
{
    bool ok = false;
    QString note;
};

using Starter = std::function<Started()>;

Started startQuillmoor()
{
    QuillmoorStartup startup;
    const bool ok = startup.run();
    return {ok, ok ? databaseNote(startup.mainWindow()) : QString()};
}

Started startMossgrove()
{
    MossgroveStartup startup;
    const bool ok = startup.run();
    return {ok, ok ? databaseNote(startup.mainWindow()) : QString()};
}

Started startFennickel()
{
    FennickelStartup startup;
    const bool ok = startup.run();
    return {ok, ok ? databaseNote(startup.mainWindow()) : QString()};
}

// Brackenfold's window opens no database (each report does); it names the one they will read.
Started startBrackenfold()
{
    Brackenfold::TfrmMain window;
    return {true, databaseNote(&window)};
}

struct Program
{
    const char* name;
    Starter start;
    bool opensDatabase; // Brackenfold's window opens none
};

const Program Programs[] = {{"Quillmoor", startQuillmoor, true},
                            {"Mossgrove", startMossgrove, true},
                            {"Fennickel", startFennickel, true},
                            {"Brackenfold", startBrackenfold, false}};

// The server's connection of the test run, to a database of its own (see TestDatabaseServer).
std::unique_ptr<DatabaseConnection> connectTo(const QString& directory)
{
    return std::make_unique<DatabaseConnection>(
        ServerAddress::fromFile(InventoryDatabase::serverFilePath(directory)),
        QStringLiteral("tst_ProgramDatabase"));
}

// The libpq password file for the duration of a test, put back when it ends.
class PasswordFileOverride
{
public:
    explicit PasswordFileOverride(const QString& file)
        : m_had(qEnvironmentVariableIsSet("PGPASSFILE")), m_old(qgetenv("PGPASSFILE"))
    {
        qputenv("PGPASSFILE", QFile::encodeName(file));
    }
    ~PasswordFileOverride()
    {
        if (m_had)
            qputenv("PGPASSFILE", m_old);
        else
            qunsetenv("PGPASSFILE");
    }

private:
    bool m_had;
    QByteArray m_old;
};

// The server as a program sees it once it is down: no new connection is answered and the open
// ones are cut off (all but `survivor`'s, which does the cutting).
void takeServerDown(const QString& directory, DatabaseConnection& survivor)
{
    writeFile(InventoryDatabase::serverFilePath(directory), DownServer.toUtf8() + '\n');
    survivor.execute(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                    "datname = current_database() AND pid <> pg_backend_pid()"),
                     {}, QStringLiteral("test"));
}

} // namespace

Q_DECLARE_METATYPE(Starter)

class tst_ProgramDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The note shows its whole text where the status bar has room, and loses its middle where
    // it has not.
    void databaseNoteFitsItsRoom()
    {
        QMainWindow window;
        window.resize(1000, 300);
        DatabaseLabel* label = DatabaseLabel::add(window, {});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Texts whose widths end in different fractions of a pixel.
        for (const QString& path :
             {QStringLiteral("/tmp/win/db/Corvantis.sqlite"), QStringLiteral("/srv/a/Corvantis.sqlite"),
              QStringLiteral("/srv/shared/inventory/Corvantis.sqlite"),
              QStringLiteral("inv on db.example.org:5432"), QStringLiteral("/home/it/Corvantis.sqlite")}) {
            label->setDescription(path);
            QTRY_COMPARE(label->text(), QStringLiteral("Database: ") + path);
        }
        window.resize(200, 300);
        QTRY_VERIFY(label->text() != label->fullText());
        QVERIFY2(label->text().contains(QChar(0x2026)), qPrintable(label->text()));
        QVERIFY(label->text().endsWith(QLatin1String("sqlite")));
    }

    void init()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    }

    void cleanup() { TestEnvironment::messages().clear(); }

    // On a server the note names the server database, never the connection file as if it were
    // the database; on SQLite the database file.
    void eachProgramNamesItsDatabase_data()
    {
        QTest::addColumn<Starter>("start");
        for (const Program& p : Programs)
            QTest::newRow(p.name) << p.start;
    }

    void eachProgramNamesItsDatabase()
    {
        QFETCH(Starter, start);
        TestDatabase data;
        nameDatabaseDirectory(data.directory());
        const Started started = start();
        QVERIFY2(started.ok, qPrintable(TestEnvironment::messages().last()));
        if (TestDatabaseServer::onServer()) {
            const QString name =
                ServerAddress::fromFile(InventoryDatabase::serverFilePath(data.directory()))
                    .databaseName();
            QCOMPARE(started.note,
                     QStringLiteral("Database: %1 on 127.0.0.1:%2")
                         .arg(name,
                              QString::number(
                                  data.db()
                                      .selectValue(QStringLiteral("SELECT current_setting('port')"),
                                                   {}, QStringLiteral("test"))
                                      .toInt())));
        } else {
            QCOMPARE(started.note,
                     QStringLiteral("Database: ") +
                         QDir::toNativeSeparators(InventoryDatabase::filePath(data.directory())));
        }
    }

    // A long path or server name loses its middle, never its ends, and the tooltip holds it
    // whole; the note never widens the window.
    void longNoteLosesItsMiddle()
    {
        QMainWindow window;
        window.resize(640, 480);
        const QString path = QStringLiteral("/srv/") + QString(200, u'x') + QStringLiteral("/end");
        DatabaseLabel* label = DatabaseLabel::add(window, path);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 640);
        QCOMPARE(label->toolTip(), QStringLiteral("Database: ") + path);
        QVERIFY(label->text().startsWith(QStringLiteral("Database: /srv/")));
        QVERIFY(label->text().endsWith(QStringLiteral("/end")));
        QVERIFY(label->text().contains(QChar(0x2026)));
        QVERIFY(label->width() < 640);
    }

    // A server that does not answer, a password the server refuses, a database of another
    // schema or of a newer version: the program says so, naming the server and the connection
    // file, and ends; it makes nothing in the database.
    void startupRefusesAServerItCannotUse_data()
    {
        QTest::addColumn<Starter>("start");
        QTest::addColumn<QString>("problem");
        const char* problems[] = {"server down", "wrong password", "other tables", "newer version"};
        for (const char* problem : problems)
            for (const Program& p : Programs)
                if (p.opensDatabase)
                    QTest::addRow("%s, %s", problem, p.name)
                        << p.start << QString::fromLatin1(problem);
    }

    void startupRefusesAServerItCannotUse()
    {
        QFETCH(Starter, start);
        QFETCH(QString, problem);
        QTemporaryDir dir;
        const QString connectionFile = InventoryDatabase::serverFilePath(dir.path());
        nameDatabaseDirectory(dir.path());
        std::unique_ptr<PasswordFileOverride> password;
        QStringList expected; // in the message
        QString secret;       // never in it
        if (problem == QLatin1String("server down")) {
            // Needs no server: libpq finds nothing listening.
            writeFile(connectionFile, DownServer.toUtf8() + '\n');
            expected << QStringLiteral("inv on 127.0.0.1:1") << connectionFile
                     << QStringLiteral("Connection refused");
        } else {
            if (!TestDatabaseServer::onServer())
                QSKIP("Needs a database server (scripts/test-server.sh)");
            TestDatabaseServer::prepareDirectory(dir.path());
            const ServerAddress address = ServerAddress::fromFile(connectionFile);
            expected << address.description() << connectionFile;
            if (problem == QLatin1String("wrong password")) {
                InventoryDatabase::create(dir.path());
                secret = QStringLiteral("not-the-password-4711");
                const QString file = dir.filePath(QStringLiteral("pgpass"));
                writeFile(file, "*:*:*:*:" + secret.toUtf8() + '\n');
                QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
                password = std::make_unique<PasswordFileOverride>(file);
                expected << QStringLiteral("password authentication failed");
            } else if (problem == QLatin1String("other tables")) {
                connectTo(dir.path())
                    ->execute(QStringLiteral("CREATE TABLE \"Ledger\" (\"Entry\" bigint)"), {},
                              QStringLiteral("test"));
                expected << QStringLiteral("cannot be opened");
            } else {
                const auto db = InventoryDatabase::create(dir.path());
                ServerSchema::setVersion(*db, 99, QStringLiteral("test"));
                expected << QStringLiteral("cannot be opened");
            }
        }
        const Started started = start();
        password.reset();
        QVERIFY(!started.ok);
        const QStringList shown = TestEnvironment::messages().texts();
        QCOMPARE(shown.size(), 1);
        for (const QString& part : std::as_const(expected))
            QVERIFY2(shown.first().contains(part), qPrintable(shown.first() + " lacks " + part));
        if (!secret.isEmpty())
            QVERIFY(!shown.first().contains(secret));
        if (problem == QLatin1String("other tables")) {
            // Refused as a foreign file is: none of the programs' tables was made beside.
            const auto db = connectTo(dir.path());
            QCOMPARE(db->selectValue(QStringLiteral("SELECT count(*) FROM pg_class WHERE "
                                                    "relkind = 'r' AND relnamespace = "
                                                    "current_schema()::regnamespace"),
                                     {}, QStringLiteral("test"))
                         .toInt(),
                     1);
        }
        QCOMPARE(readFile(connectionFile).isEmpty(), false); // the file is left as it was
    }

    // A connection file beside a database file: the programs use the server.
    void connectionFileWinsOverADatabaseFileBeside()
    {
        if (!TestDatabaseServer::onServer())
            QSKIP("Needs a database server (scripts/test-server.sh)");
        QTemporaryDir dir;
        {
            const auto file = InventoryDatabase::create(dir.path());
            file->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)"),
                          {QStringLiteral("In the file")}, QStringLiteral("test"));
        }
        TestDatabaseServer::prepareDirectory(dir.path());
        InventoryDatabase::create(dir.path())
            ->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)"),
                      {QStringLiteral("On the server")}, QStringLiteral("test"));
        nameDatabaseDirectory(dir.path());

        FennickelStartup startup;
        QVERIFY2(startup.run(), qPrintable(TestEnvironment::messages().last()));
        QVERIFY(databaseNote(startup.mainWindow()).contains(QStringLiteral(" on 127.0.0.1:")));
        Dataset* vendors = startup.mainWindow()->tblVendor;
        while (vendors->fetchMore()) {
        }
        QCOMPARE(vendors->rowCount(), 1);
        QCOMPARE(vendors->valueAt(0, QStringLiteral("Organisation")).toString(),
                 QStringLiteral("On the server"));
    }

    // The server goes away while a record dialog is open: saving says so, the dialog stays
    // open with what was typed, and nothing was written; once the server is back the same
    // dialog saves.
    void serverGoneWhileADialogIsOpen()
    {
        if (!TestDatabaseServer::onServer())
            QSKIP("Needs a database server (scripts/test-server.sh)");
        TestDatabase data;
        const QString connectionFile = InventoryDatabase::serverFilePath(data.directory());
        const QString reachable = readFile(connectionFile);
        const auto count = [&] {
            return connectTo(data.directory())
                ->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\""), {},
                              QStringLiteral("test"))
                .toInt();
        };

        TfrmNewVendor dialog;
        QVERIFY(showActive(&dialog));
        typeInto(&dialog, QStringLiteral("ebOrganisation"), QStringLiteral("Harbour Supplies"));
        typeInto(&dialog, QStringLiteral("ebContact"), QStringLiteral("Ann Pryce"));
        takeServerDown(data.directory(), data.db());
        click(&dialog, "btnOK");

        const QStringList shown = TestEnvironment::messages().texts();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("inv on 127.0.0.1:1")),
                 qPrintable(shown.first()));
        QVERIFY(dialog.isVisible());
        QCOMPARE(textOf(&dialog, QStringLiteral("ebOrganisation")),
                 QStringLiteral("Harbour Supplies"));
        QCOMPARE(textOf(&dialog, QStringLiteral("ebContact")), QStringLiteral("Ann Pryce"));

        writeFile(connectionFile, reachable.toUtf8());
        QCOMPARE(count(), 0);
        TestEnvironment::messages().clear();
        click(&dialog, "btnOK");
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(count(), 1);
    }

    // The same in Quillmoor, whose own connection is cut too: the Edit dialog keeps what was
    // typed, the row stays as it was, and the window says what went wrong when it re-reads
    // instead of failing later; its idle tick passes quietly.
    void serverGoneUnderQuillmoorsEditDialog()
    {
        if (!TestDatabaseServer::onServer())
            QSKIP("Needs a database server (scripts/test-server.sh)");
        MainWindowFixture fx;
        fx.insert(QStringLiteral("Vendors"), {{QStringLiteral("Organisation"), "Acme"}});
        fx.open();
        fx.window->dxSideBar1ItemClick(TfrmMain::Vendors);
        QString kept;
        bool stayedOpen = false;
        QStringList shownWhileOpen;
        onNextModal([&](QDialog* d) {
            typeInto(d, QStringLiteral("ebContact"), QStringLiteral("Ann Pryce"));
            takeServerDown(fx.dir.path(), *fx.other);
            click(d, "btnOK");
            stayedOpen = d->isVisible();
            kept = textOf(d, QStringLiteral("ebContact"));
            shownWhileOpen = TestEnvironment::messages().texts();
            click(d, "btnCancel");
        });
        // As its command runs it: an error is shown, not thrown.
        ErrorGuard::run([&] { fx.window->EditVendor(); });
        QVERIFY(stayedOpen);
        QCOMPARE(kept, QStringLiteral("Ann Pryce"));
        // The save fails on the connection cut off or on the one refused, whichever it uses.
        QCOMPARE(shownWhileOpen.size(), 1);
        QVERIFY2(shownWhileOpen.first().contains(QStringLiteral("inv on 127.0.0.1:1")) ||
                     shownWhileOpen.first().contains(QStringLiteral("terminating connection")),
                 qPrintable(shownWhileOpen.first()));
        // The re-read after the dialog found the window's connection gone, and said so.
        const QStringList shown = TestEnvironment::messages().texts();
        QCOMPARE(shown.size(), 2);
        QVERIFY2(shown.last().startsWith(QStringLiteral("Reading Vendors failed")),
                 qPrintable(shown.last()));
        fx.module->RefreshTimerTimer();
        QCOMPARE(TestEnvironment::messages().texts().size(), 2);
        QCOMPARE(fx.other
                     ->selectValue(QStringLiteral("SELECT count(*) FROM \"Vendors\" WHERE "
                                                  "\"Contact\" IS NULL"),
                                   {}, QStringLiteral("test"))
                     .toInt(),
                 1);
    }
};

CORVANTIS_TEST_MAIN(tst_ProgramDatabase)
#include "tst_ProgramDatabase.moc"
