#include "DatabaseConnection.h"

#include "CaseFold.h"
#include "RowStatement.h"
#include "StoredValue.h"
#include "core/AppError.h"

#include <QAtomicInteger>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("corvantis-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

// The engine's own text of a failure. A server's comes as "ERROR:  <text>", perhaps with
// DETAIL lines quoting the row, which a message has no need to show.
QString sqliteText(const QSqlError& error)
{
    QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    for (const QLatin1String prefix : {QLatin1String("ERROR:"), QLatin1String("FATAL:")}) {
        if (text.startsWith(prefix))
            text = text.mid(prefix.size());
    }
    const qsizetype end = text.indexOf(QLatin1Char('\n'), 1);
    return (end > 0 ? text.left(end) : text).trimmed();
}

// SQLite's result code of a failure; 0 on a server, whose codes (SQLSTATE) mean other things.
int sqliteCode(const QSqlError& error, const QSqlDriver* driver)
{
    if (driver && driver->dbmsType() == QSqlDriver::PostgreSQL)
        return 0;
    return error.nativeErrorCode().toInt();
}

// The file of the SQLite database a query runs on, or "" when it is not known.
QString fileOf(const QSqlQuery& query)
{
    const QSqlDriver* driver = query.driver();
    const QVariant handle = driver ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3* db = *static_cast<sqlite3* const*>(handle.constData());
    const char* name = db ? sqlite3_db_filename(db, "main") : nullptr;
    return name ? QString::fromUtf8(name) : QString();
}

bool isDamage(int code)
{
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

// Numbers as text of no stated type, so the server types each from its place in the statement
// as it types Qt's literals (a function taking an integer, a bigint key): the statements run
// here were written for Qt's driver.
QVariantList typedByServer(const QVariantList& values)
{
    QVariantList untyped;
    untyped.reserve(values.size());
    for (const QVariant& value : values) {
        const QVariant stored = StoredValue::toStored(value);
        switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            untyped << QString::number(stored.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            untyped << QString::number(stored.toDouble(), 'g', 17);
            break;
        default:
            untyped << stored;
        }
    }
    return untyped;
}

} // namespace

DatabaseConnection::DatabaseConnection(const QString& filePath, OpenMode mode)
    : m_filePath(filePath), m_connectionName(nextConnectionName())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // A URI lets SQLite itself refuse to create a missing file (mode=rw), with no gap between a
    // check and the open.
    QUrl uri = QUrl::fromLocalFile(filePath);
    m_readOnly = mode == OpenMode::ReadOnly || mode == OpenMode::ReadOnlyUnshared;
    // immutable: SQLite neither locks nor looks for a log, which it could not create in a
    // folder this user cannot write.
    uri.setQuery(mode == OpenMode::CreateFile         ? QStringLiteral("mode=rwc")
                 : mode == OpenMode::ReadOnlyUnshared ? QStringLiteral("mode=ro&immutable=1")
                 : m_readOnly                         ? QStringLiteral("mode=ro")
                                                      : QStringLiteral("mode=rw"));
    m_db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    m_db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!m_db.open()) {
        const QString text = sqliteText(m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw AppError(
            QStringLiteral("Could not open the database \"%1\": %2").arg(filePath, text));
    }
    configureHandle();
}

DatabaseConnection::DatabaseConnection(const ServerAddress& server, const QString& applicationName)
    : m_filePath(server.source()), m_connectionName(nextConnectionName()),
      m_engine(SqlEngine::PostgreSQL), m_serverDescription(server.description())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!m_db.isValid()) {
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw AppError(QStringLiteral("Could not open the database %1: the PostgreSQL driver of "
                                      "Qt (package libqt6sql6-psql) is not installed.")
                           .arg(m_serverDescription));
    }
    // Qt appends the options to its own connection string; later keywords win in libpq, so
    // the program's name is the one the server lists. A server that does not answer is given
    // up on rather than waited for without end.
    m_db.setConnectOptions(server.connectionString() + QStringLiteral(" application_name=") +
                           ServerAddress::quoted(applicationName) +
                           QStringLiteral(" connect_timeout=10"));
    if (!m_db.open()) {
        const QString text = sqliteText(m_db.lastError());
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        throw AppError(QStringLiteral("Could not open the database %1 (connection file \"%2\"): %3")
                           .arg(m_serverDescription, server.source(), text));
    }
    configureServer();
}

DatabaseConnection::~DatabaseConnection()
{
    m_db.close();
    m_db = QSqlDatabase(); // removeDatabase wants no handle left on the connection
    QSqlDatabase::removeDatabase(m_connectionName);
}

sqlite3* DatabaseConnection::handleOf(const QSqlDatabase& database)
{
    if (!database.isOpen())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void DatabaseConnection::configureHandle()
{
    sqlite3* db = handleOf(m_db);
    if (db == nullptr)
        fail(QStringLiteral("Opening the database \"%1\"").arg(m_filePath),
             QStringLiteral("no SQLite handle"));
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    // No memory map, whatever SQLite's build defaults to: a file cut short under a map kills
    // the process with SIGBUS, where a plain read reports the damage as an error.
    sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
    // The case-blind matches fold every letter, which SQLite's own functions do not.
    if (CaseFold::install(db) != SQLITE_OK)
        fail(QStringLiteral("Opening the database \"%1\"").arg(m_filePath),
             QString::fromUtf8(sqlite3_errmsg(db)));
    m_handle = db;
}

void DatabaseConnection::configureServer()
{
    const QVariant handle = m_db.driver()->handle();
    // Qt names the type by libpq's struct (pg_conn*) or its typedef, as its build declared it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        fail(QStringLiteral("Opening the database %1").arg(m_serverDescription),
             QStringLiteral("no PostgreSQL handle"));
    m_handle = *static_cast<PGconn* const*>(handle.constData());
    const QString what = QStringLiteral("Opening the database %1").arg(m_serverDescription);
    // The same wait for another writer as SQLite's busy timeout; notices would only fill logs.
    execute(QStringLiteral("SET lock_timeout = %1").arg(BusyTimeoutMs), {}, what);
    execute(QStringLiteral("SET client_min_messages = warning"), {}, what);
    execute(QStringLiteral("LISTEN %1").arg(QLatin1String(ChangeChannel)), {}, what);
}

QString DatabaseConnection::description() const
{
    return onServer() ? m_serverDescription : QDir::toNativeSeparators(m_filePath);
}

pg_conn* DatabaseConnection::serverHandle()
{
    if (!onServer())
        fail(QStringLiteral("Reading the database \"%1\"").arg(m_filePath),
             QStringLiteral("no server connection"));
    return static_cast<PGconn*>(m_handle);
}

void DatabaseConnection::useWriteAheadLog()
{
    if (onServer())
        return;
    const QVariant mode = selectValue(QStringLiteral("PRAGMA journal_mode = WAL"), {},
                                      QStringLiteral("Switching the database to its log"));
    if (mode.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("Switching the database \"%1\" to its log").arg(m_filePath),
             QStringLiteral("the journal mode stayed \"%1\"").arg(mode.toString()));
}

// On a server Qt reads a forward-only query's rows one at a time while the connection waits,
// and any other statement run meanwhile (a dataset's read through libpq, another query) drops
// the rest without a word; the whole result is therefore read at once there.
void DatabaseConnection::readMode(QSqlQuery& query) const
{
    query.setForwardOnly(!onServer());
}

QSqlQuery DatabaseConnection::prepare(const QString& sql, const QString& what)
{
    QSqlQuery query(m_db);
    readMode(query);
    if (!query.prepare(sql))
        fail(what, query.lastError());
    return query;
}

void DatabaseConnection::run(QSqlQuery& query, const QVariantList& values, const QString& what)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), StoredValue::toStored(values.at(i)));
    if (!query.exec())
        fail(what, query.lastError());
}

QSqlQuery DatabaseConnection::unprepared(const QString& sql, const QString& what)
{
    QSqlQuery query(m_db);
    readMode(query);
    if (!query.exec(sql))
        fail(what, query.lastError());
    return query;
}

int DatabaseConnection::execute(const QString& sql, const QVariantList& values, const QString& what)
{
    // Qt's driver spends three round trips on a statement with values (prepare, run, free);
    // libpq's one-shot form spends one.
    if (onServer() && !values.isEmpty()) {
        RowStatement statement(*this, sql, what);
        statement.bind(typedByServer(values));
        return statement.execute(what);
    }
    // A server prepares only queries and changes of rows; the rest (BEGIN, SET, CREATE) runs as
    // it stands, which is safe as it has no values.
    QSqlQuery query = onServer() && values.isEmpty() ? unprepared(sql, what) : prepare(sql, what);
    if (!(onServer() && values.isEmpty()))
        run(query, values, what);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

QSqlQuery DatabaseConnection::select(const QString& sql, const QVariantList& values,
                                     const QString& what)
{
    if (onServer() && values.isEmpty())
        return unprepared(sql, what);
    QSqlQuery query = prepare(sql, what);
    run(query, values, what);
    return query;
}

QVariant DatabaseConnection::selectValue(const QString& sql, const QVariantList& values,
                                         const QString& what)
{
    if (onServer() && !values.isEmpty()) {
        RowStatement statement(*this, sql, what);
        statement.bind(typedByServer(values));
        const QList<QVariantList> rows = statement.rows(what);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    QSqlQuery query = select(sql, values, what);
    return next(query, what) ? query.value(0) : QVariant();
}

int DatabaseConnection::dataVersion()
{
    if (onServer()) {
        // Notices arrive on the connection's socket; reading what is there costs no round trip.
        PGconn* connection = serverHandle();
        if (PQconsumeInput(connection) == 0)
            fail(QStringLiteral("Checking the database for changes"),
                 QString::fromUtf8(PQerrorMessage(connection)).trimmed());
        const int self = PQbackendPID(connection);
        while (PGnotify* notice = PQnotifies(connection)) {
            if (notice->be_pid != self)
                ++m_changes;
            PQfreemem(notice);
        }
        return m_changes;
    }
    return selectValue(QStringLiteral("PRAGMA data_version"), {},
                       QStringLiteral("Checking the database for changes"))
        .toInt();
}

qint64 DatabaseConnection::lastInsertId()
{
    if (onServer())
        return selectValue(QStringLiteral("SELECT lastval()"), {},
                           QStringLiteral("Reading the key of the new row"))
            .toLongLong();
    return sqlite3_last_insert_rowid(static_cast<sqlite3*>(m_handle));
}

QString DatabaseConnection::errorText(const QSqlQuery& query)
{
    return query.lastError().isValid() ? sqliteText(query.lastError()) : QString();
}

bool DatabaseConnection::next(QSqlQuery& query, const QString& what)
{
    if (query.next())
        return true;
    // next() is false both at the end and on a failed step; only the latter is an error.
    const QSqlError error = query.lastError();
    if (error.isValid())
        raise(what, sqliteText(error), sqliteCode(error, query.driver()), fileOf(query));
    return false;
}

void DatabaseConnection::fail(const QString& what, const QString& sqliteText) const
{
    throw AppError(QStringLiteral("%1 failed: %2").arg(what, sqliteText));
}

void DatabaseConnection::fail(const QString& what, const QSqlError& error) const
{
    raise(what, sqliteText(error), sqliteCode(error, m_db.driver()), m_filePath);
}

void DatabaseConnection::raise(const QString& what, const QString& sqliteText, int code,
                               const QString& file)
{
    if (isDamage(code))
        throw DamagedDatabase(damageText(what, sqliteText, file), code & 0xff);
    throw AppError(QStringLiteral("%1 failed: %2").arg(what, sqliteText));
}

QString DatabaseConnection::damageText(const QString& what, const QString& sqliteText,
                                       const QString& file)
{
    // The table check's advice: it tells a damaged index, which it rebuilds, from a damaged
    // table, which only a backup brings back.
    const QString database =
        file.isEmpty() ? QStringLiteral("The database")
                       : QStringLiteral("The database \"%1\"").arg(QDir::toNativeSeparators(file));
    return QStringLiteral("%1 failed: %2. %3 is damaged: check it with Repair Databases, and "
                          "restore it from a backup if the check cannot mend it.")
        .arg(what, sqliteText, database);
}

sqlite3* DatabaseConnection::handle()
{
    if (onServer())
        fail(QStringLiteral("Reading the database %1").arg(m_serverDescription),
             QStringLiteral("no SQLite handle on a server"));
    const QVariant handle = m_db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    fail(QStringLiteral("Reading the database \"%1\"").arg(m_filePath),
         QStringLiteral("no SQLite handle"));
}
