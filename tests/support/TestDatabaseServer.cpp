#include "TestDatabaseServer.h"

#include "core/AppError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtDebug>

namespace {

const char serverVariable[] = "CORVANTIS_TEST_SERVER";
const QString maintenanceConnection = QStringLiteral("TestDatabaseServer maintenance");

QStringList& createdDatabases()
{
    static QStringList names;
    return names;
}

QString serverConnectionString()
{
    return qEnvironmentVariable(serverVariable).trimmed();
}

QString quotedIdentifier(const QString& name)
{
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The connection string with its dbname (plain or quoted) replaced, or added when it has none.
QString withDatabase(const QString& connection, const QString& database)
{
    static const QRegularExpression dbname(
        QStringLiteral(R"((^|\s)dbname\s*=\s*('(?:[^'\\]|\\.)*'|\S+))"));
    QString result = connection;
    if (result.contains(dbname))
        return result.replace(dbname, QStringLiteral("\\1dbname=") + database);
    return result + QStringLiteral(" dbname=") + database;
}

// Runs one statement in the server's maintenance database; the error text, empty on success.
// QPSQL appends the connect options to its own (here empty) connection string, so the whole
// libpq string, password file included, decides where and as whom this connects.
QString runOnMaintenance(const QString& statement)
{
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), maintenanceConnection);
        db.setConnectOptions(serverConnectionString());
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(statement))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(maintenanceConnection);
    return error;
}

[[noreturn]] void fail(const QString& message)
{
    // Qt Test reports an escaping exception without its text, so it goes to the log first.
    qCritical().noquote() << message;
    throw AppError(message);
}

} // namespace

bool TestDatabaseServer::onServer()
{
    return !serverConnectionString().isEmpty();
}

QString TestDatabaseServer::serverDescription()
{
    return onServer() ? serverConnectionString() : QStringLiteral("SQLite");
}

void TestDatabaseServer::prepareDirectory(const QString& directory, Locale locale)
{
    if (!onServer())
        return;
    static int counter = 0;
    const QString name =
        QStringLiteral("ct_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // Another locale than the template's needs the template that holds no data.
    const QString options =
        locale == Locale::C
            ? QStringLiteral(" TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C' ENCODING 'UTF8'")
            : QString();
    const QString error =
        runOnMaintenance(QStringLiteral("CREATE DATABASE ") + quotedIdentifier(name) + options);
    if (!error.isEmpty())
        fail(QStringLiteral("Test database %1 could not be created on %2: %3")
                 .arg(name, serverDescription(), error));
    createdDatabases().append(name);

    const QString path = directory + QStringLiteral("/Corvantis.server");
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) ||
        file.write((withDatabase(serverConnectionString(), name) + u'\n').toUtf8()) < 0 ||
        !file.commit())
        fail(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
}

void TestDatabaseServer::dropServerDatabases()
{
    QStringList& names = createdDatabases();
    for (const QString& name : std::as_const(names)) {
        const QString error =
            runOnMaintenance(QStringLiteral("DROP DATABASE IF EXISTS ") + quotedIdentifier(name) +
                             QStringLiteral(" WITH (FORCE)"));
        if (!error.isEmpty())
            qWarning().noquote() << "Test database" << name << "was not dropped:" << error;
    }
    names.clear();
}
