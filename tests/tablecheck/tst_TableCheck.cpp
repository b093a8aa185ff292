// The caller's side of the table check: what it passes to the library, how it finds and loads
// the library, and the messages it raises. Stand-in libraries (FakeTableCheck.cpp) play
// TBLSCN.so from temporary folders.
#include "MakeDB.h"
#include "TableCheckTestSupport.h"
#include "TaggedValueList.h"
#include "TestMain.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <dlfcn.h>

using namespace TableCheckTest;

namespace {

// The name every copy is placed under, and the file the load and isLoaded checks name. The
// expected messages say TBLSCN.DLL when the copy was looked for by bare name, and give the full
// path, such as $ENGINE/TBLSCN.so, for the engine folder's copy.
const QString LibraryFile = QStringLiteral("TBLSCN.so");

// Maps a kind to the library path given by the FAKE_TBLSCN macros. Any other kind, "junk" and ""
// among them, yields an empty path, which is why place() deals with those two itself and does not
// copy them.
QString fakeFile(const QString& kind)
{
    if (kind == QLatin1String("fake"))
        return QStringLiteral(FAKE_TBLSCN);
    if (kind == QLatin1String("nodef"))
        return QStringLiteral(FAKE_TBLSCN_NO_DEF);
    if (kind == QLatin1String("noget"))
        return QStringLiteral(FAKE_TBLSCN_NO_GET);
    return QString();
}

// Puts a copy of the given kind into `folder` as TBLSCN.so: "fake", "nodef", "noget", "junk"
// (a file that is no library), or "" for none.
void place(const QString& kind, const QString& folder)
{
    // The folder is made even for kind "". A row such as "engine folder without a copy" therefore
    // gets a folder that exists but holds no TBLSCN.so.
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(LibraryFile);
    // "junk" is a plain text file under the library's name. It exists but cannot be loaded, which
    // drives the fall-back and "Could not find" rows.
    if (kind == QLatin1String("junk")) {
        QFile junk(target);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a library\n");
    } else if (!kind.isEmpty()) {
        // QFile::copy does not overwrite an existing target, so this relies on each test getting a
        // fresh m_root from init().
        QVERIFY(QFile::copy(fakeFile(kind), target));
    }
}

// Returns the non-empty lines of a UTF-8 file. A file that is missing or cannot be opened gives an
// empty list, so callers see a size or value(0) mismatch instead of an error.
QStringList lines(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Each test puts copies into folders under a temporary root and points the program folder, and
// sometimes an engine directory, at them. It then runs the check and reads what the copies left in
// the data folder: calls.txt for the DEF calls, loaded-from.txt for the copy that was loaded.
class tst_TableCheck : public QObject
{
    Q_OBJECT

    QString m_programFolder;
    // Saved by init() and restored by cleanup(), since two tests move the current directory into
    // the temporary root.
    QString m_currentDirectory;
    // Recreated for each test and reset in cleanup(), which removes every folder and copy the test
    // made.
    std::unique_ptr<QTemporaryDir> m_root;

    // Only builds the path; callers make the folder themselves with mkpath or place().
    QString folder(const char* name) const { return m_root->filePath(QLatin1String(name)); }

    // Runs the check with the stand-in in the program folder and returns its DEF calls.
    QStringList recordedCalls()
    {
        // Each call places a fresh copy, so this can run only once per test. A second call would
        // find TBLSCN.so already there, and the QVERIFY in place() would fail.
        place(QStringLiteral("fake"), folder("program"));
        QDir().mkpath(folder("data"));
        ProgramFolder::setPath(folder("program"));
        // A raised error is only logged, not failed on, so the test's own comparisons on calls.txt
        // show what went wrong.
        const QString error = errorOf([&] { checkTables(folder("data")); });
        if (!error.isEmpty())
            qWarning("%s", qPrintable(error));
        // calls.txt holds one line per DEF call the copy received, in call order, starting with
        // the begin call.
        return lines(QDir(folder("data")).filePath(QStringLiteral("calls.txt")));
    }

    // The records a describer passed for one table: its table record and what follows it.
    static QStringList tableBlock(const QStringList& calls, const QString& fileName)
    {
        // The table record is the line that starts with kind 1 and the quoted file name, e.g. 1,
        // "Components.DB", and its trailing comma keeps a longer name sharing the prefix from
        // matching.
        const QString start = QStringLiteral("1, \"%1\",").arg(fileName);
        qsizetype i = 0;
        // With no such record, i ends at calls.size() and the loop below adds nothing, so a
        // missing table yields an empty block.
        while (i < calls.size() && !calls.at(i).startsWith(start))
            ++i;
        QStringList block;
        for (qsizetype j = i; j < calls.size(); ++j) {
            // The block runs up to, not including, the next table record; the j > i test keeps the
            // starting record from ending it. For Components.DB that gives the 17 lines listed in
            // componentsDescriptionIsTheSeventeenCalls.
            if (j > i && calls.at(j).startsWith(QLatin1String("1, ")))
                break;
            block << calls.at(j);
        }
        return block;
    }

private Q_SLOTS:
    void init()
    {
        // Saved before anything changes them, so cleanup() can put back the program folder and
        // current directory that tests override.
        m_programFolder = ProgramFolder::path();
        m_currentDirectory = QDir::currentPath();
        m_root = std::make_unique<QTemporaryDir>();
        TestEnvironment::clearSettings();
    }
    void cleanup()
    {
        // The current directory is restored before m_root is reset, since two tests leave it
        // inside the temporary root that the reset removes.
        ProgramFolder::setPath(m_programFolder);
        QDir::setCurrent(m_currentDirectory);
        m_root.reset();
    }

    void callerListRegistrationsAndRunCommandComeInOrder()
    {
        const QStringList calls = recordedCalls();
        QVERIFY(calls.size() > 14);
        // The begin call carries the boolean False and the data folder as a long text, written
        // L"..." in calls.txt.
        QCOMPARE(calls.at(0), QStringLiteral("False, L\"%1\"").arg(folder("data")));
        const QStringList names = {"Components.DB",
                                   "Computers.DB",
                                   "CustomFields.db",
                                   "CustomValues.db",
                                   "DefaultComponents.db",
                                   "DefaultComputers.DB",
                                   "DefaultInstalledSoftware.db",
                                   "InstalledSoftware.DB",
                                   "Service.DB",
                                   "SoftwareMedia.DB",
                                   "SoftwareProducts.DB",
                                   "Vendors.DB"};
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(calls.at(i + 1), QStringLiteral("@, \"%1\"").arg(names.at(i)));
        // The run command, the integer 0 alone, comes only after all twelve registrations.
        QCOMPARE(calls.at(13), QStringLiteral("0"));
        // The describers, called by the library during the run, describe the tables in order.
        for (qsizetype i = 0; i < names.size(); ++i)
            QVERIFY2(!tableBlock(calls, names.at(i)).isEmpty(), qPrintable(names.at(i)));
    }

    void componentsDescriptionIsTheSeventeenCalls()
    {
        // The table record announces 10 fields, 4 indexes and 2 checks, and exactly 10 kind-2, 4
        // kind-3 and 2 kind-4 records follow. The lines are compared verbatim, so any change in
        // values or order must be made here too.
        const QStringList expected = {
            R"(1, "Components.DB", "", "ascii", 10, 4, 2, 0, 0)",
            R"(2, "ID", 271, 0, 1, 0)",
            R"(2, "ComputerID", 267, 0, 1, 0)",
            R"(2, "Description", 257, 0, 50, 0)",
            R"(2, "Serial Number", 257, 0, 50, 0)",
            R"(2, "VendorID", 267, 0, 1, 0)",
            R"(2, "Make", 257, 0, 50, 0)",
            R"(2, "Model", 257, 0, 50, 0)",
            R"(2, "Purchase Date", 260, 0, 1, 0)",
            R"(2, "Warranty Details", 257, 0, 50, 0)",
            R"(2, "Notes", 262, 0, 50, 0)",
            R"(3, "", "", "", "", 1, -1, 0, 1, 0, 2048, 6)",
            R"(3, "ComponentName", "", "", "", 3, -1, 258, 1, 0, 2048, 64)",
            R"(3, "Vendor", "", "", "", 5, -1, 257, 1, 0, 2048, 64)",
            R"(3, "Computer", "", "", "", 2, -1, 256, 1, 0, 2048, 64)",
            R"(4, 1, 2, 0, 0, 0, 128, -1, 0, 0, 0, 128, -1, 0, 0, 0, 128, -1, "", "", 0)",
            R"(4, 3, 2, 0, -1, 0, -1, 0, -1, "", "", 0)",
        };
        QCOMPARE(tableBlock(recordedCalls(), QStringLiteral("Components.DB")), expected);
    }

    // Per-table expectations: the counts in the table record, plus the field number that opens
    // each kind-4 record. checkedFields.size() is therefore also the table record's check count.
    void everyTableHasItsCounts_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("indexes");
        QTest::addColumn<QList<int>>("checkedFields");
        QTest::addColumn<QString>("primaryKey"); // the key fields of the primary index record

        using L = QList<int>;
        // The primary key fields as they appear inside the primary index record: "1" for a single
        // key field, "1, 2" for the two of CustomFields.
        const QString id = QStringLiteral("1");
        QTest::newRow("Components") << "Components.DB"
                                    << "ascii" << 10 << 4 << L{1, 3} << id;
        QTest::newRow("Computers") << "Computers.DB"
                                   << "ascii" << 14 << 3 << L{1, 2} << id;
        QTest::newRow("CustomFields") << "CustomFields.db"
                                      << "ascii" << 3 << 1 << L{2, 3} << QStringLiteral("1, 2");
        QTest::newRow("CustomValues") << "CustomValues.db"
                                      << "ascii" << 5 << 2 << L{2, 3, 5} << id;
        QTest::newRow("DefaultComponents") << "DefaultComponents.db"
                                           << "ascii" << 8 << 4 << L{1, 3} << id;
        QTest::newRow("DefaultComputers") << "DefaultComputers.DB"
                                          << "ascii" << 10 << 2 << L{1, 2} << id;
        QTest::newRow("DefaultInstalledSoftware") << "DefaultInstalledSoftware.db"
                                                  << "ascii" << 4 << 2 << L{2, 3} << id;
        // No checked fields, so its table record's check count is 0 and it has no kind-4 records.
        QTest::newRow("InstalledSoftware") << "InstalledSoftware.DB"
                                           << "DBWINUS0" << 4 << 2 << L{} << id;
        QTest::newRow("Service") << "Service.DB"
                                 << "ascii" << 10 << 5 << L{1, 7, 10} << id;
        QTest::newRow("SoftwareMedia") << "SoftwareMedia.DB"
                                       << "DBWINUS0" << 7 << 2 << L{1, 2, 4, 6} << id;
        QTest::newRow("SoftwareProducts") << "SoftwareProducts.DB"
                                          << "DBWINUS0" << 6 << 2 << L{3} << id;
        QTest::newRow("Vendors") << "Vendors.DB"
                                 << "ascii" << 9 << 2 << L{1, 2} << id;
    }

    void everyTableHasItsCounts()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, driver);
        QFETCH(int, fields);
        QFETCH(int, indexes);
        QFETCH(QList<int>, checkedFields);
        QFETCH(QString, primaryKey);

        const QStringList block = tableBlock(recordedCalls(), fileName);
        QVERIFY(!block.isEmpty());
        // The Components row gives 1, "Components.DB", "", "ascii", 10, 4, 2, 0, 0. arg() is
        // applied in steps because the two strings and the three integers use different overloads.
        QCOMPARE(block.first(), QStringLiteral("1, \"%1\", \"\", \"%2\", %3, %4, %5, 0, 0")
                                    .arg(fileName, driver)
                                    .arg(fields)
                                    .arg(indexes)
                                    .arg(checkedFields.size()));
        // The pattern is anchored at the start, so "^3, " matches only index records and not a "3,
        // " among another record's elements.
        const auto records = [&](const char* kind) {
            return block.filter(QRegularExpression(QStringLiteral("^%1, ").arg(kind)));
        };
        QCOMPARE(records("2").size(), fields);
        QCOMPARE(records("3").size(), indexes);
        // Splitting on ',' counts the key fields: "1" gives 1 and "1, 2" gives 2.
        const qsizetype keyCount = primaryKey.split(QLatin1Char(',')).size();
        // The primary index is the first index record: the key field list replaces %1 and its
        // count %2. For CustomFields this expects 3, "", "", "", "", 1, 2, -1, 0, 2, 0, 2048, 6.
        QCOMPARE(records("3").first(),
                 QStringLiteral("3, \"\", \"\", \"\", \"\", %1, -1, 0, %2, 0, "
                                "2048, 6")
                     .arg(primaryKey)
                     .arg(keyCount));
        QList<int> checked;
        // section(", ", 1, 1) takes the second element, so 4, 3, 2, 0, ... yields 3.
        for (const QString& check : records("4"))
            checked << check.section(QLatin1String(", "), 1, 1).toInt();
        QCOMPARE(checked, checkedFields);
        // Records come in their kinds' order: table, fields, indexes, checks.
        QStringList kinds;
        // A record's first character is its kind. Comparing against a sorted copy works because
        // kinds are single digits, so text order equals numeric order.
        for (const QString& record : block)
            kinds << record.left(1);
        QStringList sorted = kinds;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(kinds, sorted);
    }

    // Each row sets which kind of copy sits in the engine and the program folder (kinds as in
    // place()) and how the engine directory is set. It also gives the list's first element, GET's
    // reply, and the message and loaded copy expected.
    void loadingAndMessages_data()
    {
        QTest::addColumn<QString>("engineCopy");
        QTest::addColumn<QString>("programCopy");
        QTest::addColumn<QString>("engineSetting"); // "absolute", "relative" or "" for none
        QTest::addColumn<QString>("firstElement");  // "False", "True" or "integer"
        QTest::addColumn<QString>("reply");         // what GET hands out
        QTest::addColumn<QString>("expectedError"); // $ENGINE stands for the engine folder
        QTest::addColumn<QString>("loadedFrom");    // "engine", "program" or "" for none

        // The refusal comes before any loading, even with good copies in both folders.
        QTest::newRow("integer first element refused, nothing loaded")
            << "fake"
            << "fake"
            << "absolute"
            << "integer"
            << ""
            << "CheckTables invalid parameter"
            << "";
        QTest::newRow("True accepted and passed on") << ""
                                                     << "fake"
                                                     << ""
                                                     << "True"
                                                     << ""
                                                     << ""
                                                     << "program";
        // With good copies in both folders, the engine folder's copy wins.
        QTest::newRow("engine directory preferred") << "fake"
                                                    << "fake"
                                                    << "absolute"
                                                    << "False"
                                                    << ""
                                                    << ""
                                                    << "engine";
        // An engine copy that fails to load is passed over for the bare name, which finds the
        // program folder's copy.
        QTest::newRow("engine copy unloadable: bare name tried") << "junk"
                                                                 << "fake"
                                                                 << "absolute"
                                                                 << "False"
                                                                 << ""
                                                                 << ""
                                                                 << "program";
        QTest::newRow("engine folder without a copy: bare name tried") << ""
                                                                       << "fake"
                                                                       << "absolute"
                                                                       << "False"
                                                                       << ""
                                                                       << ""
                                                                       << "program";
        // The current directory is the root holding the engine folder, so a relative "engine"
        // resolved against it would load the engine copy. The program copy loading shows that it
        // is not resolved that way.
        QTest::newRow("relative engine setting ignored, not the current directory") << "fake"
                                                                                    << "fake"
                                                                                    << "relative"
                                                                                    << "False"
                                                                                    << ""
                                                                                    << ""
                                                                                    << "program";
        QTest::newRow("neither copy loads") << "junk"
                                            << "junk"
                                            << "absolute"
                                            << "False"
                                            << ""
                                            << "Could not find TBLSCN.DLL"
                                            << "";
        // A copy without DEF in the engine folder ends the search with a message naming its full
        // path. The good program copy is not tried, and no loaded-from.txt is expected.
        QTest::newRow("no DEF in the engine directory's copy")
            << "nodef"
            << "fake"
            << "absolute"
            << "False"
            << ""
            << "$ENGINE/TBLSCN.so invalid version"
            << "";
        QTest::newRow("no DEF in the copy found by bare name") << ""
                                                               << "nodef"
                                                               << ""
                                                               << "False"
                                                               << ""
                                                               << "TBLSCN.DLL invalid version"
                                                               << "";
        // Without GET, DEF was still called, so loaded-from.txt and calls.txt are expected, yet
        // the message reports an invalid version.
        QTest::newRow("no GET: not called, outcome unknown") << ""
                                                             << "noget"
                                                             << ""
                                                             << "False"
                                                             << ""
                                                             << "TBLSCN.DLL invalid version"
                                                             << "program";
        // GET's text is raised as the error word for word.
        QTest::newRow("GET's text raised") << ""
                                           << "fake"
                                           << ""
                                           << "False"
                                           << "The table \"Vendors\" is damaged."
                                           << "The table \"Vendors\" is damaged."
                                           << "program";
    }

    void loadingAndMessages()
    {
        QFETCH(QString, engineCopy);
        QFETCH(QString, programCopy);
        QFETCH(QString, engineSetting);
        QFETCH(QString, firstElement);
        QFETCH(QString, reply);
        QFETCH(QString, expectedError);
        QFETCH(QString, loadedFrom);

        const QString engine = folder("engine");
        const QString program = folder("program");
        const QString data = folder("data");
        place(engineCopy, engine);
        place(programCopy, program);
        QDir().mkpath(data);
        ProgramFolder::setPath(program);
        // "absolute" names the engine folder by full path. "relative" first moves the current
        // directory to the root, so that "engine" names the same folder relative to it. "" sets
        // nothing.
        if (engineSetting == QLatin1String("absolute")) {
            setEngineDirectory(engine);
        } else if (engineSetting == QLatin1String("relative")) {
            QVERIFY(QDir::setCurrent(m_root->path()));
            setEngineDirectory(QStringLiteral("engine"));
        }
        // reply.txt in the data folder is written only when the row gives a reply; it is what the
        // copy's GET hands out.
        if (!reply.isEmpty()) {
            QFile file(QDir(data).filePath(QStringLiteral("reply.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(reply.toUtf8());
        }

        // The same two elements the begin call carries: a boolean, or an integer 0 for the refusal
        // row, then the data folder as a long text.
        TaggedValueList list;
        if (firstElement == QLatin1String("integer"))
            list.integer(0);
        else
            list.boolean(firstElement == QLatin1String("True"));
        list.longText(data);
        // CheckTables is given the list's first element and its last index, unlike the checkTables
        // helper the other tests use.
        const QString error = errorOf([&] { MakeDB::CheckTables(list.first(), list.lastIndex()); });

        // $ENGINE is swapped for the engine folder's path; an empty expectedError means the call
        // must raise nothing.
        QCOMPARE(error, QString(expectedError).replace(QLatin1String("$ENGINE"), engine));
        const QString loadedFromFile = QDir(data).filePath(QStringLiteral("loaded-from.txt"));
        if (loadedFrom.isEmpty()) {
            QVERIFY(!QFile::exists(loadedFromFile));
        } else {
            // loaded-from.txt must hold a single line: the full path of the copy in the folder the
            // row names.
            QCOMPARE(lines(loadedFromFile),
                     QStringList{QDir(folder(qPrintable(loadedFrom))).filePath(LibraryFile)});
            // The first DEF call repeats the first element as given, so "True" is passed on as
            // True.
            QCOMPARE(lines(QDir(data).filePath(QStringLiteral("calls.txt"))).value(0),
                     QStringLiteral("%1, L\"%2\"").arg(firstElement, data));
        }
        // Whatever the outcome, nothing of the library stays loaded.
        for (const QString& copy :
             {QDir(engine).filePath(LibraryFile), QDir(program).filePath(LibraryFile)})
            QVERIFY2(!isLoaded(copy), qPrintable(copy));
    }

    // LD_LIBRARY_PATH ends in ':' here (set for this test), which names the current directory
    // to the system loader. With no copy in the program folder, one planted in the current
    // directory must not even be mapped: its constructor would run before any refusal.
    void plantedCopyInTheCurrentDirectoryIsNeverMapped()
    {
        // Without the trailing ':', the loader would not search the current directory and the test
        // would prove nothing.
        QVERIFY(qEnvironmentVariable("LD_LIBRARY_PATH").endsWith(QLatin1Char(':')));
        place(QStringLiteral("fake"), folder("current"));
        QDir().mkpath(folder("program"));
        QDir().mkpath(folder("data"));
        ProgramFolder::setPath(folder("program"));
        QVERIFY(QDir::setCurrent(folder("current")));
        // The copy's constructor sets FAKE_TBLSCN_MAPPED when it is mapped. Unsetting it first
        // lets the check after the run tell whether the planted copy was ever mapped.
        qunsetenv("FAKE_TBLSCN_MAPPED");

        QCOMPARE(errorOf([&] { checkTables(folder("data")); }),
                 QStringLiteral("Could not find TBLSCN.DLL"));
        // Not mapped, not loaded, and no DEF call reached any copy.
        QVERIFY(!qEnvironmentVariableIsSet("FAKE_TBLSCN_MAPPED"));
        QVERIFY(!isLoaded(QDir(folder("current")).filePath(LibraryFile)));
        QVERIFY(!QFile::exists(QDir(folder("data")).filePath(QStringLiteral("calls.txt"))));
    }

    void libraryAlreadyLoadedIsBusyAndLeftAlone()
    {
        const QString program = folder("program");
        place(QStringLiteral("fake"), program);
        QDir().mkpath(folder("data"));
        ProgramFolder::setPath(program);
        const QString copy = QDir(program).filePath(LibraryFile);
        // The test holds its own handle on the program copy, so the check finds the library
        // already loaded in this process.
        void* held = dlopen(QFile::encodeName(copy).constData(), RTLD_NOW);
        QVERIFY(held != nullptr);

        // The check refuses with "busy", makes no DEF call and leaves the test's handle alone, so
        // the copy stays loaded.
        QCOMPARE(errorOf([&] { checkTables(folder("data")); }),
                 QStringLiteral("TBLSCN.DLL is busy"));
        QVERIFY(isLoaded(copy));
        QVERIFY(!QFile::exists(QDir(folder("data")).filePath(QStringLiteral("calls.txt"))));

        // Once the test's handle is closed, the copy is no longer loaded, and the same check then
        // runs without an error.
        dlclose(held);
        QVERIFY(!isLoaded(copy));
        QCOMPARE(errorOf([&] { checkTables(folder("data")); }), QString());
    }
};

CORVANTIS_TEST_MAIN(tst_TableCheck)
#include "tst_TableCheck.moc"
