// The connection's contract, two programs writing at once, and the users of a database.
#include "InventoryDatabase.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "db/DatabaseUsers.h"
#include "db/SchemaBuilder.h"
#include "db/WriteTransaction.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// Counts the rows of a table. The name is spliced between double quotes rather than bound, so it
// must be a table name as it stands; there are no bound values and the error context is empty.
int count(DatabaseConnection& db, const QString& table)
{
    return db.selectValue(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table), {}, {}).toInt();
}

// Starts the helper program and waits until it is ready for "go".
std::unique_ptr<QProcess> startHelper(const QStringList& arguments)
{
    // The tests treat an empty pointer as a failed start, which is why callers check it with
    // QVERIFY before writing to the process.
    return startReadyProcess(QStringLiteral(DB_TEST_HELPER), arguments);
}

} // namespace

// Most tests share the two directories made in initTestCase, so they compare row counts against a
// count taken first, never against a fixed number. The tests that start helper programs make a
// fresh directory of their own, because they need exact totals.
class tst_DatabaseConnection : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // On a server, a database whose own locale folds ASCII letters only.
    QTemporaryDir m_asciiDir;

private Q_SLOTS:
    // Each directory is prepared for whichever engine the test run uses and then given empty
    // tables. The second directory is prepared with the C locale, whose own case folding covers
    // ASCII letters only.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDatabaseServer::prepareDirectory(m_dir.path());
        InventoryDatabase::create(m_dir.path());
        QVERIFY(m_asciiDir.isValid());
        TestDatabaseServer::prepareDirectory(m_asciiDir.path(), TestDatabaseServer::Locale::C);
        InventoryDatabase::create(m_asciiDir.path());
    }

    void caseBlindMatch_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        // The pattern comes in as UTF-8 bytes and is decoded, so that letters such as Ä, Σ or
        // Cyrillic written in the source reach the QString intact.
        const auto row = [](const char* name, const QVariant& text, const char* pattern,
                            bool matches) {
            QTest::newRow(name) << text << QString::fromUtf8(pattern) << matches;
        };
        row("ASCII", QStringLiteral("Apfel"), "%APF%", true);
        row("umlaut", QStringLiteral("Äpfel"), "äpfel", true);
        row("umlaut in the pattern", QStringLiteral("grüne äpfel"), "%ÄPFEL", true);
        row("acute", QStringLiteral("Élan"), "élan", true);
        row("Cyrillic", QStringLiteral("Москва"), "%моск%", true);
        row("dotted capital I", QStringLiteral("İZMİR"), "i\u0307zmi\u0307r", true);
        row("Greek, final sigma", QStringLiteral("ΣΟΦΟΣ"), "σοφος", true);
        // Case folding keeps the diacritic, so Ä folds to ä, which differs from a.
        row("another letter is no match", QStringLiteral("Äpfel"), "apfel", false);
        row("_ stands for one letter", QStringLiteral("Äpfel"), "_PFEL", true);
        row("% stands for any", QStringLiteral("1000 Spares"), "100%", true);
        // The first "aB" is followed by "cAbD", which is more than the one letter that _ allows.
        // The "Ab" at the fourth and fifth letters is followed by exactly one letter, "D", so the
        // row matches.
        row("% tries each place", QStringLiteral("aBcAbD"), "%ab_", true);
        row("% finds no place", QStringLiteral("aBcAbD"), "%abe%", false);
        row("backslash is no escape", QStringLiteral("a\\b"), "a\\b", true);
        // The integer is compared as its text "1234", which contains "23".
        row("a number as its text", 1234, "%23%", true);
        // With NULL text the condition is NULL rather than true, so CASE falls through to ELSE 0.
        row("no text matches nothing", QVariant(), "%", false);
    }

    // Letters of every script match in either case, on SQLite and on a server whatever the
    // database's own locale; wildcards stay wildcards.
    void caseBlindMatch()
    {
        QFETCH(QVariant, text);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        // Every row runs on both databases: the usual one and the ASCII-locale one.
        for (const QTemporaryDir* dir : {&m_dir, &m_asciiDir}) {
            auto db = InventoryDatabase::open(dir->path());
            // The condition may name each side more than once: the values come in once.
            const QString condition = SchemaBuilder::likeMatch(
                QStringLiteral("v.text"), QStringLiteral("v.pattern"), db->engine());
            // The derived table v binds each value once, so the condition from likeMatch can name
            // v.text and v.pattern as often as it needs.
            const QVariant result =
                db->selectValue(QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END FROM "
                                               "(SELECT ? AS text, ? AS pattern) AS v")
                                    .arg(condition),
                                {text, pattern}, QStringLiteral("Matching"));
            // The bool becomes 0 or 1, the two values the CASE can produce.
            QCOMPARE(result.toInt(), int(matches));
        }
    }

    // Both engines are expected to wait five seconds for a lock: lock_timeout on a server,
    // busy_timeout in milliseconds on SQLite, with SQLite also in write-ahead-log mode.
    void handleSettings()
    {
        auto db = InventoryDatabase::open(m_dir.path());
        if (db->onServer()) {
            QCOMPARE(db->selectValue(QStringLiteral("SHOW lock_timeout"), {}, {}).toString(),
                     QStringLiteral("5s"));
        } else {
            QCOMPARE(db->selectValue(QStringLiteral("PRAGMA journal_mode"), {}, {}).toString(),
                     QStringLiteral("wal"));
            QCOMPARE(db->selectValue(QStringLiteral("PRAGMA busy_timeout"), {}, {}).toInt(), 5000);
        }
        // A double-quoted word is an identifier only: a mistaken splice fails loudly.
        try {
            // A literal wrongly spliced in double quotes must throw. The error text must start
            // with the context given here plus " failed: " and must name the offending word.
            db->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES "
                                       "(\"spliced\")"),
                        {}, QStringLiteral("Adding a vendor"));
            QFAIL("a double-quoted literal was accepted");
        } catch (const AppError& error) {
            QVERIFY2(error.message().startsWith(QLatin1String("Adding a vendor failed: ")),
                     qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("spliced")),
                     qPrintable(error.message()));
        }
    }

    void connectionIsRemovedWithItsOwner()
    {
        // Taking the names first keeps connections opened elsewhere in the process out of the
        // comparison.
        const QStringList before = QSqlDatabase::connectionNames();
        {
            auto first = InventoryDatabase::open(m_dir.path());
            auto second = InventoryDatabase::open(m_dir.path());
            // Each open adds a connection of its own, even on the same directory.
            QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() + 2);
            const int vendors = count(*second, QStringLiteral("Vendors"));
            first->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)"),
                           {QStringLiteral("from the first")}, {});
            // Destroying the owner removes only its own connection; the second connection's name
            // stays registered.
            first.reset();
            // The second connection still works after the first is gone, and sees its row.
            QCOMPARE(QSqlDatabase::connectionNames().size(), before.size() + 1);
            QCOMPARE(count(*second, QStringLiteral("Vendors")), vendors + 1);
        }
        // Once both owners are gone, the list is exactly as it was before.
        QCOMPARE(QSqlDatabase::connectionNames(), before);
    }

    void transactionRollsBackUnlessCommitted()
    {
        auto db = InventoryDatabase::open(m_dir.path());
        const int vendors = count(*db, QStringLiteral("Vendors"));
        const QString insert =
            QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES (?)");
        try {
            WriteTransaction transaction(*db);
            db->execute(insert, {QStringLiteral("first of two")}, {});
            // This throw leaves commit unreached. The transaction then goes out of scope
            // uncommitted, which must also discard the first insert, so the count below is
            // unchanged.
            db->execute(insert, {QString(51, QLatin1Char('x'))}, {}); // refused
            transaction.commit();
            QFAIL("the second row was accepted");
        } catch (const AppError&) {
        }
        QCOMPARE(count(*db, QStringLiteral("Vendors")), vendors);
        {
            WriteTransaction transaction(*db);
            db->execute(insert, {QStringLiteral("committed")}, {});
            transaction.commit();
        }
        QCOMPARE(count(*db, QStringLiteral("Vendors")), vendors + 1);
    }

    void dataVersionShowsOtherConnectionsChanges()
    {
        auto watcher = InventoryDatabase::open(m_dir.path());
        auto writer = InventoryDatabase::open(m_dir.path());
        // Reading twice with no write in between must give the same value. Only the other
        // connection's insert may change it.
        const int start = watcher->dataVersion();
        QCOMPARE(watcher->dataVersion(), start);
        writer->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\") VALUES ('B')"),
                        {}, {});
        // A server's notice arrives a moment after the commit.
        QTRY_VERIFY(watcher->dataVersion() != start);
    }

    // Two programs, each adding rows and counting in one shared row, every change in its own
    // transaction: none waits in vain, none loses the other's work.
    void twoProgramsWriteAtOnce()
    {
        // A fresh directory, so the totals below are exact.
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        {
            auto db = InventoryDatabase::create(dir.path());
            // The helpers read and bump the Phone of the vendor with ID 1, which is this first row
            // of a fresh database, starting at 0.
            db->execute(QStringLiteral("INSERT INTO \"Vendors\" (\"Organisation\", \"Phone\") "
                                       "VALUES ('Counter', '0')"),
                        {}, {});
        }
        // With 200 each, the expected result is 400 machines and 400 distinct names (the tags A
        // and B keep "A-0" apart from "B-0"). The counter must reach 400; a lost read-modify-write
        // would leave it lower.
        const int perProgram = 200;
        auto first = startHelper({QStringLiteral("write"), dir.path(), QStringLiteral("A"),
                                  QString::number(perProgram)});
        auto second = startHelper({QStringLiteral("write"), dir.path(), QStringLiteral("B"),
                                   QString::number(perProgram)});
        QVERIFY(first && second);
        // Both must get "go" now: QProcess otherwise sends it only when waited on.
        first->write("go\n");
        second->write("go\n");
        // Both writes are flushed before waiting on either process, so neither helper starts
        // alone.
        QVERIFY(first->waitForBytesWritten(10000) && second->waitForBytesWritten(10000));
        for (QProcess* process : {first.get(), second.get()}) {
            // Each process gets up to two minutes, because every one of its inserts is its own
            // transaction.
            QVERIFY(process->waitForFinished(120000));
            const QByteArray errors = process->readAllStandardError();
            QVERIFY2(process->exitCode() == 0, errors.constData());
            // "locked" in stderr would mean a transaction gave up instead of waiting for the other
            // program.
            QVERIFY2(!errors.contains("locked"), errors.constData());
        }
        auto db = InventoryDatabase::open(dir.path());
        QCOMPARE(count(*db, QStringLiteral("Computers")), 2 * perProgram);
        QCOMPARE(db->selectValue(QStringLiteral("SELECT count(DISTINCT \"Name\") FROM "
                                                "\"Computers\""),
                                 {}, {})
                     .toInt(),
                 2 * perProgram);
        QCOMPARE(
            db->selectValue(QStringLiteral("SELECT \"Phone\" FROM \"Vendors\""), {}, {}).toInt(),
            2 * perProgram);
    }

    // On a server the users are its sessions holding the users' lock: a program's other
    // connections (its tables) are not counted, and one killed is gone once the server notices
    // its connection closed.
    void usersCountSeesLiveProgramsOnly()
    {
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        auto tables = InventoryDatabase::create(dir.path());
        // The test's own connection holding the tables is not a registered user, so the count
        // starts at 0.
        QCOMPARE(DatabaseUsers::count(dir.path()), 0);
        auto first = startHelper({QStringLiteral("hold"), dir.path()});
        auto second = startHelper({QStringLiteral("hold"), dir.path()});
        QVERIFY(first && second);
        // Each helper registers before it prints "ready", so both are counted as soon as
        // startHelper returns.
        QCOMPARE(DatabaseUsers::count(dir.path()), 2);
        if (tables->onServer()) {
            // Each registration is a session named by its program.
            QCOMPARE(tables
                         ->selectValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                      "datname = current_database() AND "
                                                      "application_name = ?"),
                                       {QStringLiteral("DbTestHelper")}, {})
                         .toInt(),
                     2);
        }
        {
            // A registration in this process counts like the helpers' and ends with its scope.
            DatabaseUsers self(dir.path(), QStringLiteral("tst"));
            QCOMPARE(DatabaseUsers::count(dir.path()), 3);
        }
        // QTRY retries until the count drops, since the removal may not be visible at once.
        QTRY_COMPARE(DatabaseUsers::count(dir.path()), 2);

        // A killed helper never runs its destructor. It must still drop out of the count, which
        // the file engine shows by its leftover file disappearing.
        first->kill(); // a crash: no chance to clean up
        QVERIFY(first->waitForFinished(10000));
        QTRY_COMPARE(DatabaseUsers::count(dir.path()), 1);
        second->kill();
        QVERIFY(second->waitForFinished(10000));
        QTRY_COMPARE(DatabaseUsers::count(dir.path()), 0);
        // The crashed programs' files are gone too; on a server none were ever made.
        QCOMPARE(QDir(DatabaseUsers::folder(dir.path())).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
        // The users' folder exists only for a file database; on a server registration makes no
        // files.
        QCOMPARE(QFileInfo::exists(DatabaseUsers::folder(dir.path())), !tables->onServer());
    }

    void userEndingNormallyLeavesNoFile()
    {
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        InventoryDatabase::create(dir.path());
        auto helper = startHelper({QStringLiteral("hold"), dir.path()});
        QVERIFY(helper);
        QCOMPARE(DatabaseUsers::count(dir.path()), 1);
        // "go" lets hold return, so the registration ends through its destructor rather than by a
        // kill.
        helper->write("go\n");
        QVERIFY(helper->waitForFinished(10000));
        QCOMPARE(helper->exitCode(), 0);
        // The count is polled until it reaches 0, and the next check confirms that the normal
        // ending left no file behind.
        QTRY_COMPARE(DatabaseUsers::count(dir.path()), 0);
        QCOMPARE(QDir(DatabaseUsers::folder(dir.path())).entryList(QDir::Files | QDir::Hidden),
                 QStringList());
    }
};

CORVANTIS_TEST_MAIN(tst_DatabaseConnection)
#include "tst_DatabaseConnection.moc"
