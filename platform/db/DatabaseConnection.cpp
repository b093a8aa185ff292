#include "DatabaseConnection.h"

#include "StoredValue.h"
#include "core/AppError.h"

#include <QAtomicInteger>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

namespace {

// How much of the database file SQLite reads through a memory map.
constexpr sqlite3_int64 MemoryMapBytes = sqlite3_int64(256) * 1024 * 1024;

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("corvantis-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString sqliteText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

} // namespace

DatabaseConnection::DatabaseConnection(const QString& filePath, OpenMode mode)
    : m_filePath(filePath), m_connectionName(nextConnectionName())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    // A URI lets SQLite itself refuse to create a missing file (mode=rw), with no gap between a
    // check and the open.
    QUrl uri = QUrl::fromLocalFile(filePath);
    m_readOnly = mode == OpenMode::ReadOnly;
    uri.setQuery(mode == OpenMode::CreateFile ? QStringLiteral("mode=rwc")
                 : m_readOnly                 ? QStringLiteral("mode=ro")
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
    // Reads through a memory map rather than a system call per page: a report or search that
    // visits rows all over a large file spends most of its time in those calls otherwise. Only
    // speed depends on it, so a refusal is no failure.
    const QByteArray mapSize = "PRAGMA mmap_size = " + QByteArray::number(MemoryMapBytes);
    sqlite3_exec(db, mapSize.constData(), nullptr, nullptr, nullptr);
    m_handle = db;
}

void DatabaseConnection::useWriteAheadLog()
{
    const QVariant mode = selectValue(QStringLiteral("PRAGMA journal_mode = WAL"), {},
                                      QStringLiteral("Switching the database to its log"));
    if (mode.toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        fail(QStringLiteral("Switching the database \"%1\" to its log").arg(m_filePath),
             QStringLiteral("the journal mode stayed \"%1\"").arg(mode.toString()));
}

QSqlQuery DatabaseConnection::prepare(const QString& sql, const QString& what)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(what, sqliteText(query.lastError()));
    return query;
}

void DatabaseConnection::run(QSqlQuery& query, const QVariantList& values, const QString& what)
{
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), StoredValue::toStored(values.at(i)));
    if (!query.exec())
        fail(what, sqliteText(query.lastError()));
}

int DatabaseConnection::execute(const QString& sql, const QVariantList& values, const QString& what)
{
    QSqlQuery query = prepare(sql, what);
    run(query, values, what);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

QSqlQuery DatabaseConnection::select(const QString& sql, const QVariantList& values,
                                     const QString& what)
{
    QSqlQuery query = prepare(sql, what);
    run(query, values, what);
    return query;
}

QVariant DatabaseConnection::selectValue(const QString& sql, const QVariantList& values,
                                         const QString& what)
{
    QSqlQuery query = select(sql, values, what);
    if (!query.next()) {
        // next() is false both at the end and on a failed step; only the latter is an error.
        if (query.lastError().isValid())
            fail(what, sqliteText(query.lastError()));
        return QVariant();
    }
    return query.value(0);
}

int DatabaseConnection::dataVersion()
{
    return selectValue(QStringLiteral("PRAGMA data_version"), {},
                       QStringLiteral("Checking the database for changes"))
        .toInt();
}

qint64 DatabaseConnection::lastInsertId()
{
    return sqlite3_last_insert_rowid(static_cast<sqlite3*>(m_handle));
}

QString DatabaseConnection::errorText(const QSqlQuery& query)
{
    return query.lastError().isValid() ? sqliteText(query.lastError()) : QString();
}

void DatabaseConnection::fail(const QString& what, const QString& sqliteText) const
{
    throw AppError(QStringLiteral("%1 failed: %2").arg(what, sqliteText));
}

sqlite3* DatabaseConnection::handle()
{
    const QVariant handle = m_db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    fail(QStringLiteral("Reading the database \"%1\"").arg(m_filePath),
         QStringLiteral("no SQLite handle"));
}
