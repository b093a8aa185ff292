#include "DatabaseConnection.h"

#include "StoredValue.h"
#include "core/AppError.h"

#include <QAtomicInteger>
#include <QDir>
#include <QSqlDriver>
#include <QSqlError>
#include <QUrl>

#include <sqlite3.h>

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("corvantis-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString sqliteText(const QSqlError& error)
{
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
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
    return next(query, what) ? query.value(0) : QVariant();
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

bool DatabaseConnection::next(QSqlQuery& query, const QString& what)
{
    if (query.next())
        return true;
    // next() is false both at the end and on a failed step; only the latter is an error.
    const QSqlError error = query.lastError();
    if (error.isValid())
        raise(what, sqliteText(error), error.nativeErrorCode().toInt(), fileOf(query));
    return false;
}

void DatabaseConnection::fail(const QString& what, const QString& sqliteText) const
{
    throw AppError(QStringLiteral("%1 failed: %2").arg(what, sqliteText));
}

void DatabaseConnection::fail(const QString& what, const QSqlError& error) const
{
    raise(what, sqliteText(error), error.nativeErrorCode().toInt(), m_filePath);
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
    const QVariant handle = m_db.driver()->handle();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(handle.constData());
    fail(QStringLiteral("Reading the database \"%1\"").arg(m_filePath),
         QStringLiteral("no SQLite handle"));
}
