/*
 * Checks where LoadedLibrary looks for a library and how it fails, using a small probe library
 * copied into temporary folders. Each test gets a fresh program folder and a fresh current
 * directory, set in init and undone in cleanup, so copies planted by one test are never seen by
 * the next. Load and lookup failures must match the loadFail and procFail message forms.
 * stillLoaded asks the system loader, without loading anything, whether a file is still mapped.
 */
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "loader/LoadedLibrary.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <dlfcn.h>

namespace {

const QString probeName = QStringLiteral("LoaderProbe.so");

// QFile::copy does not overwrite an existing file, so a name can be planted only once per folder
// per test.
void plantProbe(const QString& folder, const QString& name)
{
    QVERIFY(QFile::copy(QStringLiteral(LOADER_PROBE), QDir(folder).filePath(name)));
}

// RTLD_NOLOAD returns a handle only for a library that is already mapped, and that handle adds a
// reference, so it is closed straight away to leave the count unchanged.
bool stillLoaded(const QString& file)
{
    void* handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Only the form of the message is checked; the digits after "reports:" may be any error code.
const QRegularExpression
    loadFail(QStringLiteral("^\\[LoadLibrary Fail\\] GetLastError reports: \\d+$"));
const QRegularExpression
    procFail(QStringLiteral("^\\[GetProcAddress Fail\\] GetLastError reports: \\d+$"));

} // namespace

// Runs with LD_LIBRARY_PATH ":<folder of the probe>" (set by CTest): the system loader would
// look in the current directory first, then in the probe's own folder.
class tst_LoadedLibrary : public QObject
{
    Q_OBJECT

private:
    QString m_originalCurrent;
    std::unique_ptr<QTemporaryDir> m_programFolder;
    std::unique_ptr<QTemporaryDir> m_current;

private Q_SLOTS:
    void init()
    {
        m_originalCurrent = QDir::currentPath();
        m_programFolder = std::make_unique<QTemporaryDir>();
        m_current = std::make_unique<QTemporaryDir>();
        ProgramFolder::setPath(m_programFolder->path());
        QVERIFY(QDir::setCurrent(m_current->path()));
    }

    // The current directory is restored before the temporary folders are removed, and the program
    // folder goes back to the build's own, so later tests find the real libraries.
    void cleanup()
    {
        QDir::setCurrent(m_originalCurrent);
        ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
        m_current.reset();
        m_programFolder.reset();
    }

    // path reports the file actually opened. Moving the library keeps it mapped while the moved
    // object exists, and leaving the scope unmaps it.
    void loadsFromTheProgramFolderAndUnloads()
    {
        plantProbe(m_programFolder->path(), probeName);
        const QString expected = QDir(m_programFolder->path()).filePath(probeName);
        {
            LoadedLibrary library(probeName);
            QCOMPARE(library.path(), expected);
            QCOMPARE(library.function<int (*)()>("LoaderProbe_Answer")(), 42);

            LoadedLibrary moved(std::move(library));
            QCOMPARE(moved.path(), expected);
            QVERIFY(stillLoaded(expected));
        }
        QVERIFY(!stillLoaded(expected));
    }

    // Only bare names are searched: an empty name, a name with a directory part and an absolute
    // path all fail, even one pointing at the real probe.
    void missingLibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("nowhere") << QStringLiteral("NoSuchLibrary.so");
        QTest::newRow("empty name") << QString();
        QTest::newRow("relative path") << QStringLiteral("../LoaderProbe.so");
        QTest::newRow("absolute path") << QStringLiteral(LOADER_PROBE);
    }

    void missingLibrary()
    {
        QFETCH(QString, name);
        // ignoreMessage also fails the test if the loader's warning is not emitted.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load")));
        const QString error = errorOf([&] { LoadedLibrary library(name); });
        QVERIFY2(loadFail.match(error).hasMatch(), qPrintable(error));
    }

    void missingExport()
    {
        plantProbe(m_programFolder->path(), probeName);
        const LoadedLibrary library(probeName);
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot find export NoSuchExport")));
        const QString error = errorOf([&] { library.symbol("NoSuchExport"); });
        QVERIFY2(procFail.match(error).hasMatch(), qPrintable(error));
    }

    // The planted copy's constructor must never run: refusing it after loading is too late.
    void libraryInTheCurrentDirectoryIsNotLoaded()
    {
        // The environment variable is cleared first, so the probe's constructor would set it again
        // if the planted copy were mapped at all.
        const QString planted = QStringLiteral("PlantedProbe.so");
        plantProbe(m_current->path(), planted);
        qunsetenv("LOADER_PROBE_RAN");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load")));
        const QString error = errorOf([&] { LoadedLibrary library(planted); });
        QVERIFY2(loadFail.match(error).hasMatch(), qPrintable(error));
        QVERIFY(!qEnvironmentVariableIsSet("LOADER_PROBE_RAN"));
        QVERIFY(!stillLoaded(QDir(m_current->path()).filePath(planted)));
    }

    // A relative entry such as "sub" would resolve against the current directory, so the loader
    // must skip it. The old search path is restored before the checks, so a failing check leaves
    // it unchanged.
    void relativeLoaderPathEntryIsSkipped()
    {
        const QString planted = QStringLiteral("PlantedProbe.so");
        QVERIFY(QDir(m_current->path()).mkpath(QStringLiteral("sub")));
        plantProbe(QDir(m_current->path()).filePath(QStringLiteral("sub")), planted);
        const QByteArray original = qgetenv("LD_LIBRARY_PATH");
        qputenv("LD_LIBRARY_PATH", "sub:" + original);
        qunsetenv("LOADER_PROBE_RAN");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Cannot load")));
        const QString error = errorOf([&] { LoadedLibrary library(planted); });
        qputenv("LD_LIBRARY_PATH", original);
        QVERIFY2(loadFail.match(error).hasMatch(), qPrintable(error));
        QVERIFY(!qEnvironmentVariableIsSet("LOADER_PROBE_RAN"));
    }

    // The program folder is empty here, so the probe can only be found through the search path
    // CTest sets.
    void fallsBackToTheLoaderPath()
    {
        const LoadedLibrary library(probeName);
        QCOMPARE(library.path(), QStringLiteral(LOADER_PROBE));
    }

    void theProgramFolderComesFirst()
    {
        // The same name in the current directory is ignored when the program folder has it.
        plantProbe(m_current->path(), probeName);
        plantProbe(m_programFolder->path(), probeName);
        const LoadedLibrary library(probeName);
        QCOMPARE(library.path(), QDir(m_programFolder->path()).filePath(probeName));
    }
};

CORVANTIS_TEST_MAIN(tst_LoadedLibrary)
#include "tst_LoadedLibrary.moc"
