/*
 * Tests the main window's tool commands: building mailto addresses, the vendor e-mail button, the
 * commands that start companion programs, the maker's web page and the export command. Most tests
 * put a RecordingShell in place through ShellService::install so that each shell request is
 * recorded instead of carried out. The program-start tests point ProgramFolder at a temporary
 * folder and use the real shell instead. Messages go to TestEnvironment::messages(), which records
 * them and gives scripted answers to questions. cleanup() puts the shell and program folder back
 * after each test, because both are process-wide settings.
 */
#include "MainWindowFixture.h"
#include "TestMain.h"

#include "DetailPanel.h"
#include "core/ProgramFolder.h"
#include "ui/ErrorGuard.h"
#include "ui/ShellService.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>
#include <QUrl>

namespace {
// Records what the shell is asked to open and answers with `result`.
class RecordingShell : public ShellService
{
public:
    // `opened` is not owned: each request is appended to the caller's list, which must outlive the
    // installed shell.
    RecordingShell(QStringList* list, bool answer) : opened(list), result(answer) {}
    bool open(const QString& target) override
    {
        opened->append(target);
        return result;
    }
    QStringList* opened;
    bool result;
};

const QString ExportQuestion = QStringLiteral(
    "The export function in Network Corvantis Lite uses OLE to export your inventory "
    "information to a Microsoft Excel 97 spreadsheet. To use this function, you must have "
    "Microsoft Excel 97 or later installed on your computer.\n\n"
    "Click OK if you wish to continue.");

// The handler is a command name, or a name with no command (here RunServiceLookup). That name
// calls the servicing page's handler directly, wrapped in ErrorGuard::run.
void runLauncher(TfrmMain& window, const QString& handler)
{
    if (QAction* action = window.command(handler))
        action->trigger();
    else
        ErrorGuard::run([&] { window.RunServiceLookup(); });
}

// A failed QVERIFY here returns only from this helper, not from the calling test.
void writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // Adds owner-execute to the existing permission bits so the "#!/bin/sh" line lets the shell
    // run the file directly.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
}
} // namespace

class tst_MainTools : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and data row. It removes any recording shell and points the
    // program folder back at the build's binary directory, which missingProgramIsNamed and
    // presentProgramStarts change.
    void cleanup()
    {
        ShellService::install(nullptr);
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    }

    // The rows pin the encoding. Only '@' stays as it is. '?', '=', '/', '&', '#', '%', blanks,
    // '<', '>' and ',' are percent-encoded, and non-ASCII characters become their UTF-8 bytes, so
    // 'ü' becomes %C3%BC. Empty input gives a bare "mailto:".
    void mailto_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("address");
        QTest::newRow("empty") << ""
                               << "mailto:";
        QTest::newRow("plain") << "sales@acme.example"
                               << "mailto:sales@acme.example";
        // The '?' and '&' are escaped, so a mail client sees one address and no attach or cc
        // header fields.
        QTest::newRow("header fields stay in the address")
            << "a@b.example?attach=/etc/passwd&cc=x@y.example"
            << "mailto:a@b.example%3Fattach%3D%2Fetc%2Fpasswd%26cc%3Dx@y.example";
        QTest::newRow("fragment") << "a@b.example#top"
                                  << "mailto:a@b.example%23top";
        // The '%' itself is encoded as %25, so "%41" is passed through literally, not decoded to
        // 'A'.
        QTest::newRow("percent is not an escape") << "a%41@b.example"
                                                  << "mailto:a%2541@b.example";
        QTest::newRow("blanks and a name") << "Ann <ann@b.example>"
                                           << "mailto:Ann%20%3Cann@b.example%3E";
        QTest::newRow("two addresses") << "a@b.example, c@d.example"
                                       << "mailto:a@b.example%2C%20c@d.example";
        QTest::newRow("non-Latin")
            << QStringLiteral(u"jürgen@b.example") << "mailto:j%C3%BCrgen@b.example";
    }

    void mailto()
    {
        QFETCH(QString, email);
        QFETCH(QString, address);
        QCOMPARE(TfrmMain::mailtoAddress(email), address);
    }

    // Line feed, carriage return, tab, NUL and DEL must each be refused, not encoded.
    void mailtoRefusesControlCharacters_data()
    {
        QTest::addColumn<QString>("email");
        QTest::newRow("line feed") << "a@b.example\nBcc: c@d.example";
        QTest::newRow("carriage return") << "a@b.example\r";
        QTest::newRow("tab") << "a\t@b.example";
        QTest::newRow("nul") << QStringLiteral("a@b") + QChar(0);
        QTest::newRow("delete") << QStringLiteral("a@b") + QChar(0x7f);
    }

    void mailtoRefusesControlCharacters()
    {
        QFETCH(QString, email);
        // A non-empty error text from errorOf counts as a refusal.
        QVERIFY(!errorOf([&] { TfrmMain::mailtoAddress(email); }).isEmpty());
    }

    // The button mails what the box shows, posted or not; a refused address opens nothing.
    void emailButtonMailsTheShownAddress()
    {
        MainWindowFixture fx;
        fx.insert(QStringLiteral("Vendors"),
                  {{"Organisation", "Acme"}, {"E-mail", "old@acme.example"}});
        fx.open();
        QStringList opened;
        ShellService::install(std::make_unique<RecordingShell>(&opened, true));
        fx.window->dxSideBar1ItemClick(TfrmMain::Vendors);
        auto* details = fx.window->findChild<DetailPanel*>(QStringLiteral("tabVendorDetails"));
        auto* box = qobject_cast<QLineEdit*>(details->editor(QStringLiteral("E-mail")));
        auto* button = fx.window->findChild<QToolButton*>(QStringLiteral("btnEmailVendor"));
        QVERIFY(box && button);

        box->setText(QStringLiteral("new@acme.example?cc=boss@acme.example"));
        button->click();
        // The line feed makes this address refused. It adds one message and no shell request.
        box->setText(QStringLiteral("x@acme.example\nBcc: y@acme.example"));
        button->click();

        // Only the first click reached the shell, and its "?cc=" is escaped into the address.
        QCOMPARE(opened, QStringList{"mailto:new@acme.example%3Fcc%3Dboss@acme.example"});
        QCOMPARE(TestEnvironment::messages().shown().size(), 1);
    }

    void launchers_data()
    {
        QTest::addColumn<QString>("handler"); // a command's name, or the servicing page's Find
        QTest::addColumn<QString>("program");
        QTest::newRow("Tools, Mossgrove") << "SetdefaultPCs1"
                                          << "Mossgrove";
        QTest::newRow("Tools, report program") << "Brackenfold1"
                                               << "Brackenfold";
        QTest::newRow("servicing page Find") << "RunServiceLookup"
                                             << "Fennickel";
    }

    // With the recording shell, the shell is asked with just the program's name, and no message is
    // shown.
    void launchers()
    {
        QFETCH(QString, handler);
        QFETCH(QString, program);
        MainWindowFixture fx;
        fx.open();
        QStringList opened;
        ShellService::install(std::make_unique<RecordingShell>(&opened, true));
        runLauncher(*fx.window, handler);
        QCOMPARE(opened, QStringList{program});
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }

    // With the real shell: a program missing from the program folder is named in a message,
    // and a program of that name elsewhere on PATH is not started instead.
    void missingProgramIsNamed_data() { launchers_data(); }

    // The program folder is an empty temporary folder. A script with the program's name is placed
    // at the front of PATH and would create `marker` if it were run.
    void missingProgramIsNamed()
    {
        QFETCH(QString, handler);
        QFETCH(QString, program);
        MainWindowFixture fx;
        fx.open();
        QTemporaryDir folder;
        QTemporaryDir onPath;
        ProgramFolder::setPath(folder.path());
        const QString marker = onPath.filePath(QStringLiteral("started"));
        writeScript(onPath.filePath(program), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        const QByteArray path = qgetenv("PATH");
        // ':' is the PATH separator on Unix.
        qputenv("PATH", QFile::encodeName(onPath.path()) + ':' + path);

        runLauncher(*fx.window, handler);
        // PATH is restored before any check, so a failing comparison cannot leave the altered PATH
        // for later tests.
        qputenv("PATH", path);

        QCOMPARE(TestEnvironment::messages().texts(),
                 QStringList{QStringLiteral("%1 could not be started. It should be the program "
                                            "file \"%2\".")
                                 .arg(program, folder.filePath(program))});
        // Gives a wrongly started script time to create the marker before its absence is checked.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(marker));
    }

    // The script writes its working directory into a relative file "started". The file appearing
    // inside the program folder therefore shows the program started with that folder as its
    // working directory.
    void presentProgramStarts()
    {
        MainWindowFixture fx;
        fx.open();
        QTemporaryDir folder;
        ProgramFolder::setPath(folder.path());
        writeScript(folder.filePath(QStringLiteral("Brackenfold")), "#!/bin/sh\npwd > started\n");
        fx.window->command(QStringLiteral("Brackenfold1"))->trigger();
        // The process runs on its own, so the check polls. A size above zero means pwd's output
        // has been written.
        QTRY_VERIFY(QFileInfo(folder.filePath(QStringLiteral("started"))).size() > 0);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }

    void webButtonOpensTheMakersPage()
    {
        MainWindowFixture fx;
        fx.open();
        QStringList opened;
        ShellService::install(std::make_unique<RecordingShell>(&opened, true));
        fx.window->command(QStringLiteral("dxBarButtonVantrel"))->trigger();
        QCOMPARE(opened, QStringList{"https://www.vantrel.example"});
    }

    // Cancel ends the command; OK writes the workbook and hands it to the shell.
    void exportAsksFirst_data()
    {
        // The answer is stored as an int, the value of a MessageService answer.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("exported");
        QTest::newRow("cancelled") << int(MessageService::Cancelled) << false;
        QTest::newRow("confirmed") << int(MessageService::Ok) << true;
    }

    void exportAsksFirst()
    {
        QFETCH(int, answer);
        QFETCH(bool, exported);
        MainWindowFixture fx;
        fx.insert(QStringLiteral("Vendors"), {{"Organisation", "Acme"}});
        fx.open();
        QStringList opened;
        ShellService::install(std::make_unique<RecordingShell>(&opened, true));
        // Queues the answer for the next question the window asks.
        TestEnvironment::messages().answer({answer});

        fx.window->command(QStringLiteral("ExportToExcel1"))->trigger();

        QCOMPARE(TestEnvironment::messages().shown().first().kind,
                 ScriptedMessageService::Kind::Question);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{ExportQuestion});
        // On Cancel the shell is never asked. On OK it is asked exactly once.
        QCOMPARE(opened.size(), exported ? 1 : 0);
        if (exported) {
            QVERIFY(opened.first().endsWith(QLatin1String(".xlsx")));
            // The shell receives a file URL. The test converts it to a local path and deletes the
            // folder holding the workbook.
            QDir(QFileInfo(QUrl(opened.first()).toLocalFile()).path()).removeRecursively();
        }
    }
};

CORVANTIS_TEST_MAIN(tst_MainTools)
#include "tst_MainTools.moc"
