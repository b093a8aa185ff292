// An inventory on a database server: the connection file, the schema made and judged from the
// server's catalogue, the value rules and orders shared with SQLite, and the change notices.
// The cases that need a server skip without one (scripts/test.sh --server gives one).
#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"
#include "db/ServerAddress.h"
#include "db/WriteTransaction.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// A failed open records a test failure and returns from this helper only, so the calling test goes
// on and its own checks then fail.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

// Collects the first column of every row in order, writing a NULL as the text "NULL" so an
// expected list can show where a missing value sorts.
QStringList names(DatabaseConnection& db, const QString& sql)
{
    QStringList found;
    // The third argument names the operation for error messages; a refused statement's message
    // begins with it followed by " failed: ".
    QSqlQuery query = db.select(sql, {}, QStringLiteral("test"));
    while (DatabaseConnection::next(query, QStringLiteral("test")))
        found << (query.value(0).isNull() ? QStringLiteral("NULL") : query.value(0).toString());
    return found;
}

} // namespace

// All cases share one directory for the whole run. Before each case, `init` makes it ready and,
// when a server is present, opens a fresh connection, so every case that uses `m_db` must skip
// first when there is no server.
class tst_ServerDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Null when no server is available, because `init` then returns before opening.
    std::unique_ptr<DatabaseConnection> m_db;

    bool needServer() { return TestDatabaseServer::onServer(); }

private Q_SLOTS:
    // The previous case's connection is closed first, and the connection file is removed so a file
    // left by an earlier case cannot decide how this one opens.
    void init()
    {
        m_db.reset();
        QVERIFY(m_dir.isValid());
        QFile::remove(InventoryDatabase::serverFilePath(m_dir.path()));
        if (!TestDatabaseServer::onServer())
            return;
        TestDatabaseServer::prepareDirectory(m_dir.path());
        m_db = InventoryDatabase::open(m_dir.path());
    }

    void connectionFileIsChecked_data()
    {
        QTest::addColumn<QString>("text");
        // The test requires the error message to contain this fragment, so a shorter fragment
        // still matches when the wording around it changes.
        QTest::addColumn<QString>("refusal"); // a part of the message, "" when it is taken
        QTest::newRow("keywords") << "host=db.example.org port=5433 dbname=inv user=it"
                                  << "";
        QTest::newRow("comments and lines") << "# the shared inventory\nhost=db\n\ndbname=inv\n"
                                            << "";
        QTest::newRow("URI") << "postgresql://it@db.example.org:5433/inv"
                             << "";
        // A password in the file is refused, whether written as a keyword or inside a URI.
        QTest::newRow("password") << "host=db dbname=inv password=secret"
                                  << "holds a password";
        QTest::newRow("password in URI") << "postgresql://it:secret@db/inv"
                                         << "holds a password";
        QTest::newRow("empty") << "# nothing\n"
                               << "holds no connection string";
        // A keyword without a value makes the whole text unusable rather than being skipped.
        QTest::newRow("not one") << "host=db dbname"
                                 << "cannot be used";
    }
    void connectionFileIsChecked()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        const QString file = m_dir.filePath(QStringLiteral("Corvantis.server"));
        writeFile(file, text.toUtf8());
        // `errorOf` gives the message of the error the call raises, or an empty string when it
        // raises none; that is what the accepted rows compare against.
        const QString error = errorOf([&] { ServerAddress::fromFile(file); });
        if (refusal.isEmpty()) {
            QCOMPARE(error, QString());
        } else {
            QVERIFY2(error.contains(refusal), qPrintable(error));
            // A refusal must never echo the password text back into its message.
            QVERIFY2(!error.contains(QLatin1String("secret")), qPrintable(error));
        }
    }

    void addressDescribesAndRenames()
    {
        const ServerAddress address = ServerAddress::fromString(
            QStringLiteral("host=db.example.org port=5433 dbname=inv user=it"),
            QStringLiteral("x"));
        // The description is the database name, then " on ", then host:port, built from the
        // keyword string.
        QCOMPARE(address.description(), QStringLiteral("inv on db.example.org:5433"));
        // The name holds an apostrophe, so this checks that `withDatabase` quotes it in a form
        // `fromString` reads back unchanged, including in the description.
        const ServerAddress renamed =
            ServerAddress::fromString(address.withDatabase(QStringLiteral("it's")), {});
        QCOMPARE(renamed.databaseName(), QStringLiteral("it's"));
        QCOMPARE(renamed.description(), QStringLiteral("it's on db.example.org:5433"));
    }

    // The connection file wins over a database file beside it.
    void emptyServerDatabaseGetsTheTables()
    {
        // Skipping here keeps the null `m_db` from being dereferenced when no server is available.
        if (!needServer())
            QSKIP("needs a database server");
        QVERIFY(m_db->onServer());
        QCOMPARE(m_db->notice(), QString());
        QVERIFY(m_db->description().contains(QLatin1String(" on ")));
        // A freshly made server schema must match the inventory table and reference definitions
        // with no findings; the first finding's text is printed when it does not.
        const SchemaCheck::Verdict verdict = SchemaCheck::judge(
            *m_db, SchemaCheck::Expected(InventoryTables(), InventoryReferences()));
        QVERIFY2(verdict.findings.isEmpty(), qPrintable(verdict.findings.value(0).text));
        // Opened again, nothing is made twice; a database file beside the connection file is
        // not looked at.
        m_db.reset();
        // Junk sits where the SQLite database file would be. The open must still succeed and raise
        // no notice, which shows the connection file is used and this file is never read.
        writeFile(InventoryDatabase::filePath(m_dir.path()), "not a database");
        m_db = InventoryDatabase::open(m_dir.path());
        // Removed at once so the junk file cannot affect later cases that share the directory.
        QFile::remove(InventoryDatabase::filePath(m_dir.path()));
        QCOMPARE(m_db->notice(), QString());
    }

    void rulesRefuseAsOnSQLite_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("too long") << "Name" << QVariant(QString(51, QLatin1Char('x')))
                                  << "Name: at most 50 characters";
        // Fifty 'é' are 100 bytes in UTF-8 but 50 characters, and they are accepted, so the server
        // counts characters, not bytes, as SQLite does.
        QTest::newRow("50 characters of two bytes")
            << "Name" << QVariant(QString(50, QChar(0xe9))) << "";
        QTest::newRow("impossible day") << "Purchase Date" << QVariant(QStringLiteral("2024-02-30"))
                                        << "Purchase Date: a real date";
        QTest::newRow("leap day") << "Purchase Date" << QVariant(QStringLiteral("2024-02-29"))
                                  << "";
        // Year 0 is outside the years 1 to 9999 and is refused like an impossible day.
        QTest::newRow("year 0") << "Purchase Date" << QVariant(QStringLiteral("0000-01-01"))
                                << "Purchase Date: a real date";
        // 1 << 31 is 2147483648, one past the largest signed 32-bit value, 2147483647.
        QTest::newRow("beyond 32 bits")
            << "VendorID" << QVariant(qlonglong(1) << 31) << "VendorID: a 32-bit integer";
    }
    void rulesRefuseAsOnSQLite()
    {
        if (!needServer())
            QSKIP("needs a database server");
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, refusal);
        // Name is always filled because it is required, so on the other rows only the column under
        // test can cause a refusal.
        const QString error = errorOf([&] {
            insertRow(*m_db, QStringLiteral("Computers"),
                      {{QStringLiteral("Name"), QStringLiteral("PC1")}, {column, value}});
        });
        if (refusal.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    void keysComeFromTheServer()
    {
        if (!needServer())
            QSKIP("needs a database server");
        const int first = insertRow(*m_db, QStringLiteral("Vendors"),
                                    {{QStringLiteral("Organisation"), QStringLiteral("A")}});
        const int second = insertRow(*m_db, QStringLiteral("Vendors"),
                                     {{QStringLiteral("Organisation"), QStringLiteral("B")}});
        // Keys start at 1 and each insert takes the next one; `lastInsertId` must report the key
        // the server gave the last insert.
        QVERIFY(first >= 1);
        QCOMPARE(second, first + 1);
        QCOMPARE(m_db->lastInsertId(), qint64(second));
    }

    // Letters compare without regard to case, ties by key, a blank first: as SQLite's NOCASE.
    void ordersAsSQLite()
    {
        if (!needServer())
            QSKIP("needs a database server");
        // The values cover a NULL, an underscore, a case-only tie (A1 and a1) and a non-ASCII
        // letter. A1 is inserted before a1, so it has the smaller key.
        for (const QString& make :
             {QStringLiteral("b"), QStringLiteral("a2"), QStringLiteral("A1"), QStringLiteral("_x"),
              QStringLiteral("Z"), QString(), QStringLiteral("\u00e9"), QStringLiteral("a1")})
            insertRow(
                *m_db, QStringLiteral("Computers"),
                {{QStringLiteral("Name"), QStringLiteral("PC")}, {QStringLiteral("Make"), make}});
        const TableDef& machines = InventoryTable(QStringLiteral("Computers"));
        const FieldDef& make = *machines.field(QStringLiteral("Make"));
        const QString order =
            SchemaBuilder::orderBy(machines, QStringLiteral("Make"), SqlEngine::PostgreSQL);
        // Traced: NULL comes first; "_x" precedes "A1" because letters fold to lower case and '_'
        // (0x5F) is below 'a' (0x61); A1 precedes a1 on the tie by key; 'é' is not folded and
        // sorts after "Z".
        QCOMPARE(
            names(*m_db, QStringLiteral("SELECT \"Make\" FROM \"Computers\" ORDER BY ") + order),
            QStringList({"NULL", "_x", "A1", "a1", "a2", "b", "Z", "\u00e9"}));
        // `orderTerm` and `comparedValue` give both sides of an equality under the same case rule,
        // so "a1" matches the rows A1 and a1, a count of 2.
        const QString term = SchemaBuilder::orderTerm(make, SqlEngine::PostgreSQL);
        const QString value =
            SchemaBuilder::comparedValue(make, QStringLiteral("?"), SqlEngine::PostgreSQL);
        QSqlQuery query = m_db->select(
            QStringLiteral("SELECT count(*) FROM \"Computers\" WHERE %1 = %2").arg(term, value),
            {QStringLiteral("a1")}, QStringLiteral("test"));
        QVERIFY(DatabaseConnection::next(query, QStringLiteral("test")));
        QCOMPARE(query.value(0).toInt(), 2);
    }

    // Another connection's commit is seen at the next look; this connection's own is not.
    void changesOfOthersAreNoticed()
    {
        if (!needServer())
            QSKIP("needs a database server");
        // A second connection on the same directory, so its commits reach `m_db` as another
        // connection's changes.
        auto other = InventoryDatabase::open(m_dir.path());
        const int mine = m_db->dataVersion();
        const int theirs = other->dataVersion();
        insertRow(*other, QStringLiteral("Vendors"),
                  {{QStringLiteral("Organisation"), QStringLiteral("A")}});
        // The writer's own commit leaves its own data version unchanged.
        QCOMPARE(other->dataVersion(), theirs);
        // `QTRY_VERIFY` keeps running the event loop until the condition holds or its timeout
        // passes, so the notice may arrive after some delay.
        QTRY_VERIFY(m_db->dataVersion() != mine);
        const int seen = m_db->dataVersion();
        {
            // The transaction is never committed, so leaving the block rolls back the insert.
            WriteTransaction transaction(*other);
            insertRow(*other, QStringLiteral("Vendors"),
                      {{QStringLiteral("Organisation"), QStringLiteral("B")}});
            // The wait gives a notice time to arrive; the version must not move while the write is
            // uncommitted.
            QTest::qWait(50);
            QCOMPARE(m_db->dataVersion(), seen); // nothing committed yet
        }
        QTest::qWait(50);
        QCOMPARE(m_db->dataVersion(), seen); // rolled back
    }

    void foreignOrNewerDatabaseIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("refusal");
        // Marks the schema as made by a later schema version (99), which an open must refuse.
        QTest::newRow("newer") << "UPDATE corvantis_schema SET version = 99"
                               << "made by a newer version";
        // One extra column makes a table differ from its definition, which is also refused at
        // open.
        QTest::newRow("table differs") << "ALTER TABLE \"Vendors\" ADD COLUMN \"Extra\" text"
                                       << "differs from its definition";
    }
    void foreignOrNewerDatabaseIsRefused()
    {
        if (!needServer())
            QSKIP("needs a database server");
        QFETCH(QString, statement);
        QFETCH(QString, refusal);
        // The damage is done through the open connection, which is then closed, so the next open
        // judges the damaged schema.
        m_db->execute(statement, {}, QStringLiteral("test"));
        m_db.reset();
        const QString error = errorOf([&] { InventoryDatabase::open(m_dir.path()); });
        QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    void databaseOfOtherTablesIsRefused()
    {
        if (!needServer())
            QSKIP("needs a database server");
        // A separate directory, so its database holds only the foreign table and none of the
        // inventory tables.
        QTemporaryDir other;
        TestDatabaseServer::prepareDirectory(other.path());
        {
            // A bare connection skips the inventory open, so no inventory tables are made; the
            // block closes it before the refused open below.
            auto raw = std::make_unique<DatabaseConnection>(
                ServerAddress::fromFile(InventoryDatabase::serverFilePath(other.path())),
                QStringLiteral("test"));
            raw->execute(QStringLiteral("CREATE TABLE payroll (id integer)"), {}, {});
        }
        const QString error = errorOf([&] { InventoryDatabase::open(other.path()); });
        QVERIFY2(error.contains(QLatin1String("not an inventory database")), qPrintable(error));
    }

    void missingIndexAndNoticeAskForRepair()
    {
        if (!needServer())
            QSKIP("needs a database server");
        // Three kinds of damage: a missing index, a missing trigger, and a key sequence set back
        // to 1 while a row with key 5 is inserted, so the next key would collide.
        m_db->execute(QStringLiteral("DROP INDEX \"Computers.ComputerName\""), {}, {});
        m_db->execute(QStringLiteral("DROP TRIGGER \"Vendors.Changed\" ON \"Vendors\""), {}, {});
        m_db->execute(
            QStringLiteral("SELECT setval(pg_get_serial_sequence('\"Vendors\"', 'ID'), 1)"), {},
            {});
        m_db->execute(
            QStringLiteral("INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (5, 'V')"),
            {}, {});
        m_db.reset();
        m_db = InventoryDatabase::open(m_dir.path());
        // The damage does not refuse the open; it leaves a notice pointing the user to Repair
        // Databases.
        QVERIFY2(m_db->notice().contains(QLatin1String("Repair Databases")),
                 qPrintable(m_db->notice()));
        const SchemaCheck::Expected expected(InventoryTables(), InventoryReferences());
        SchemaCheck::Verdict verdict = SchemaCheck::judge(*m_db, expected);
        // One repair finding for each of the three kinds of damage.
        QCOMPARE(verdict.of(SchemaCheck::Kind::Repair).size(), 3);
        {
            // All repairs run in one transaction and are committed together.
            WriteTransaction transaction(*m_db);
            for (const SchemaCheck::Finding& finding : verdict.of(SchemaCheck::Kind::Repair))
                SchemaCheck::apply(*m_db, finding, QStringLiteral("Repairing"));
            transaction.commit();
        }
        verdict = SchemaCheck::judge(*m_db, expected);
        QVERIFY2(verdict.findings.isEmpty(), qPrintable(verdict.findings.value(0).text));
        // After repair, the sequence has moved past the highest key, 5, so the next vendor gets 6.
        QCOMPARE(insertRow(*m_db, QStringLiteral("Vendors"),
                           {{QStringLiteral("Organisation"), QStringLiteral("W")}}),
                 6);
    }

    // The record libraries' connection is kept between calls, judged again when the schema
    // changes, and replaced when the server has dropped it.
    void keptConnectionFollowsTheServer()
    {
        if (!needServer())
            QSKIP("needs a database server");
        // Returns the server process ID behind the connection that `useExisting` hands out; the
        // same ID on two calls means the same connection was kept.
        const auto session = [&] {
            qlonglong pid = 0;
            InventoryDatabase::useExisting(m_dir.path(), [&](DatabaseConnection& db) {
                pid = db.selectValue(QStringLiteral("SELECT pg_backend_pid()"), {}, {}).toLongLong();
            });
            return pid;
        };
        const qlonglong first = session();
        QCOMPARE(session(), first);

        // A schema change made through another connection must make the kept connection judge the
        // schema again, which shows up as a repair notice.
        m_db->execute(QStringLiteral("DROP INDEX \"Computers.ComputerName\""), {}, {});
        QString notice;
        InventoryDatabase::useExisting(m_dir.path(),
                                       [&](DatabaseConnection& db) { notice = db.notice(); });
        QVERIFY2(notice.contains(QLatin1String("Repair Databases")), qPrintable(notice));

        const qlonglong judged = session();
        // The server ends the kept connection's process; the wait below holds until the server no
        // longer lists it.
        m_db->selectValue(QStringLiteral("SELECT pg_terminate_backend(?)"), {judged}, {});
        QTRY_VERIFY(m_db->selectValue(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                                     "pid = ?"),
                                      {judged}, {})
                        .toInt() == 0);
        const qlonglong replaced = session();
        // A nonzero ID different from the ended one shows that a new connection replaced the
        // dropped one.
        QVERIFY(replaced != 0 && replaced != judged);
    }
};

CORVANTIS_TEST_MAIN(tst_ServerDatabase)
#include "tst_ServerDatabase.moc"
