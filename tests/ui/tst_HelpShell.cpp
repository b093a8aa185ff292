/*
 * Checks two services. HelpService maps widgets to help context numbers, and the F1 handler it
 * installs on a window asks the installed help for the context of the focused widget or its
 * nearest ancestor that has one; RecordingHelp collects the numbers asked for. ShellService tells
 * addresses from program names and starts programs by bare name from the program folder. cleanup
 * removes the installed help and points the program folder back at the build's binaries so the
 * next test starts fresh.
 */
#include "RecordingHelp.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"
#include "ui/HelpService.h"
#include "ui/ShellService.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {
// Opens for writing, replacing any file there; a failed open records a failure for the calling
// test.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}
} // namespace

class tst_HelpShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        HelpService::install(nullptr);
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    }

    // F1 shows the context of the focused control or of its nearest ancestor with one.
    void f1_data()
    {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<int>("context"); // 0: nothing shown
        // ebName has its own context, memNotes only its page's, ebOther only the window's; with
        // nothing focused the window's context is used.
        QTest::newRow("control with its own") << "ebName" << 31;
        QTest::newRow("from the enclosing page") << "memNotes" << 17;
        QTest::newRow("from the window") << "ebOther" << 22;
        QTest::newRow("nothing focused") << "" << 22;
    }

    void f1()
    {
        QFETCH(QString, focused);
        QFETCH(int, context);
        QList<int> shown;
        HelpService::install(std::make_unique<RecordingHelp>(&shown));

        QWidget window;
        auto* page = new QWidget(&window);
        auto* name = new QLineEdit(page);
        name->setObjectName(QStringLiteral("ebName"));
        auto* notes = new QPlainTextEdit(page);
        notes->setObjectName(QStringLiteral("memNotes"));
        auto* other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("ebOther"));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(page);
        layout->addWidget(other);
        (new QVBoxLayout(page))->addWidget(name);
        page->layout()->addWidget(notes);
        HelpService::setContext(&window, 22);
        HelpService::setContext(page, 17);
        HelpService::setContext(name, 31);
        HelpService::installF1(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Clearing focus leaves no focused widget, so F1 must fall back to the window itself.
        if (!focused.isEmpty())
            window.findChild<QWidget*>(focused)->setFocus();
        else if (QApplication::focusWidget())
            QApplication::focusWidget()->clearFocus();

        QTest::keyClick(&window, Qt::Key_F1);
        // Exactly one lookup per F1, holding the expected context.
        QCOMPARE(shown, QList<int>{context});
    }

    void noContextNoHelp()
    {
        QList<int> shown;
        HelpService::install(std::make_unique<RecordingHelp>(&shown));
        QWidget window;
        HelpService::installF1(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QTest::keyClick(&window, Qt::Key_F1);
        QVERIFY(shown.isEmpty());
        // A window without a context reports 0, and F1 then calls no help at all.
        QCOMPARE(HelpService::contextOf(&window), 0);
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("address");
        // Scheme-prefixed targets count as addresses even with nothing after the colon; program
        // names with or without an extension, drive paths and the empty string do not.
        QTest::newRow("mail") << "mailto:sales@example.com" << true;
        QTest::newRow("mail, empty field") << "mailto:" << true;
        QTest::newRow("web") << "https://example.com/" << true;
        QTest::newRow("program") << "Mossgrove" << false;
        QTest::newRow("program with extension") << "Mossgrove.exe" << false;
        QTest::newRow("drive letter") << "c:\\Mossgrove.exe" << false;
        QTest::newRow("empty") << "" << false;
    }

    void addresses()
    {
        QFETCH(QString, target);
        QFETCH(bool, address);
        QCOMPARE(ShellService::isAddress(target), address);
    }

    void programsStartFromTheProgramFolderOnly()
    {
        // A temporary folder becomes the program folder so a script can record where it ran.
        QTemporaryDir folder;
        ProgramFolder::setPath(folder.path());
        const QString marker = folder.filePath(QStringLiteral("started"));
        const QString program = folder.filePath(QStringLiteral("Mossgrove"));
        // The script writes its working directory to a file named started, relative to that
        // directory, so the file appears in the program folder only if the program was started
        // there.
        writeFile(program, "#!/bin/sh\npwd > started\n");
        QFile::setPermissions(program, QFile::permissions(program) | QFile::ExeOwner);

        DesktopShellService shell;
        // A relative path out of the folder, an absolute path even into it, and an empty name are
        // refused, and the absent marker shows none of them ran anything.
        QVERIFY(!shell.open(QStringLiteral("../Mossgrove")));
        QVERIFY(!shell.open(folder.path() + QStringLiteral("/Mossgrove")));
        QVERIFY(!shell.open(QString()));
        QVERIFY(!QFile::exists(marker));

        QVERIFY(shell.open(QStringLiteral("Mossgrove")));
        // Awaited because the program runs on its own; the size check waits until the directory
        // has been written.
        QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        // Canonical paths are compared since the temporary folder may be reached through a link.
        QCOMPARE(QDir(QString::fromLocal8Bit(started.readAll().trimmed())).canonicalPath(),
                 QDir(folder.path()).canonicalPath());

        // A missing program is no error of ours.
        QVERIFY(!shell.open(QStringLiteral("Fennickel")));
    }
};

CORVANTIS_TEST_MAIN(tst_HelpShell)
#include "tst_HelpShell.moc"
