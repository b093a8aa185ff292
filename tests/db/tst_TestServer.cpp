// The test server plumbing: a database directory prepared for a server test points at a fresh,
// empty database of its own on the server the run was given.
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const char serverVariable[] = "CORVANTIS_TEST_SERVER";

// Sets the server connection string for one test and puts the run's own back afterwards.
class ServerVariable
{
public:
    explicit ServerVariable(const QString& value) : m_original(qgetenv(serverVariable))
    {
        qputenv(serverVariable, value.toUtf8());
    }
    ~ServerVariable() { qputenv(serverVariable, m_original); }

private:
    QByteArray m_original;
};

QString connectionFileText(const QString& directory)
{
    QFile file(directory + QStringLiteral("/Corvantis.server"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

// current_database() and the number of tables outside the system schemas, read through the
// connection string as a program would; an empty name when it cannot connect.
QPair<QString, int> databaseAt(const QString& connection)
{
    const QString name = QStringLiteral("tst_TestServer check");
    QPair<QString, int> result{QString(), -1};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(connection);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral(
                    "SELECT current_database(), (SELECT count(*) FROM pg_tables WHERE schemaname "
                    "NOT IN ('pg_catalog', 'information_schema'))")) &&
                query.next())
                result = {query.value(0).toString(), query.value(1).toInt()};
        } else {
            qWarning().noquote() << db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each prepared directory gets its own empty database; the file keeps the run's host, port
    // and role and names that database, however the run wrote its database name.
    void preparedDirectoryHasItsOwnEmptyDatabase_data()
    {
        QTest::addColumn<QString>("server");
        const QString run = qEnvironmentVariable(serverVariable);
        QTest::newRow("as given") << run;
        QString quoted = run;
        quoted.replace(QStringLiteral("dbname=postgres"), QStringLiteral("dbname = 'postgres'"));
        QTest::newRow("quoted, spaced") << quoted;
        QString first = run;
        first.remove(QStringLiteral("dbname=postgres"));
        QTest::newRow("database first") << QStringLiteral("dbname=postgres ") + first.simplified();
    }
    void preparedDirectoryHasItsOwnEmptyDatabase()
    {
        if (!TestDatabaseServer::onServer())
            QSKIP("runs on a database server only (scripts/test.sh --server)");
        QFETCH(QString, server);
        ServerVariable variable(server);

        QTemporaryDir first;
        QTemporaryDir second;
        TestDatabaseServer::prepareDirectory(first.path());
        TestDatabaseServer::prepareDirectory(second.path());

        const QString text = connectionFileText(first.path());
        QVERIFY2(!text.isEmpty(), "no Corvantis.server written");
        QVERIFY2(!text.contains(QStringLiteral("password")), qPrintable(text));
        for (const QString& part : server.split(u' ', Qt::SkipEmptyParts)) {
            if (part.startsWith(QStringLiteral("host=")) ||
                part.startsWith(QStringLiteral("port=")) ||
                part.startsWith(QStringLiteral("user=")))
                QVERIFY2(text.contains(part), qPrintable(text));
        }

        const auto [firstName, firstTables] = databaseAt(text);
        const auto [secondName, secondTables] = databaseAt(connectionFileText(second.path()));
        QVERIFY2(firstName.startsWith(QStringLiteral("ct_")), qPrintable(text));
        QCOMPARE(firstTables, 0);
        QVERIFY(!secondName.isEmpty());
        QVERIFY(secondName != firstName);
        QCOMPARE(secondTables, 0);
    }

    // On SQLite a directory is left as it is.
    void sqliteLeavesDirectoryAlone()
    {
        ServerVariable variable{QString()};
        QTemporaryDir directory;
        TestDatabaseServer::prepareDirectory(directory.path());
        QVERIFY(!TestDatabaseServer::onServer());
        QCOMPARE(TestDatabaseServer::serverDescription(), QStringLiteral("SQLite"));
        QVERIFY(QDir(directory.path()).isEmpty());
    }

    // A server that cannot be reached is a clear failure, and no connection file is left.
    void unreachableServerFailsClearly()
    {
        ServerVariable variable(QStringLiteral(
            "host=127.0.0.1 port=1 user=corvantis_test dbname=postgres connect_timeout=5"));
        QTemporaryDir directory;
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression(QStringLiteral("could not be created")));
        const QString error =
            errorOf([&] { TestDatabaseServer::prepareDirectory(directory.path()); });
        QVERIFY2(error.contains(QStringLiteral("could not be created on host=127.0.0.1 port=1")),
                 qPrintable(error));
        QVERIFY(QDir(directory.path()).isEmpty());
    }
};

CORVANTIS_TEST_MAIN(TestServer)
#include "tst_TestServer.moc"
