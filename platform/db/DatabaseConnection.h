#pragma once

#include "ServerAddress.h"
#include "SqlEngine.h"
#include "core/AppError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct pg_conn;

// A failure where SQLite found the database file damaged. Its message names what was being
// done, SQLite's text and what to do about it (DatabaseConnection::damageText()).
class DamagedDatabase : public AppError
{
public:
    DamagedDatabase(const QString& message, int code) : AppError(message), m_code(code) {}
    // SQLite's primary result code: SQLITE_CORRUPT, or SQLITE_NOTADB for a file that is no
    // database (any more).
    int code() const noexcept { return m_code; }

private:
    int m_code;
};

// The one owner of a handle on a database: a SQLite file, or a database on a PostgreSQL server.
//
// Contract:
// - The constructor opens the file under a connection name of its own and sets, on the handle,
//   a busy timeout of 5 s and double-quoted string literals off (in statements and in schema
//   text), so a value spliced into SQL by mistake fails instead of passing as a string, and
//   registers CaseFold's function for the case-blind matches. The destructor closes the handle
//   and removes the Qt connection; every QSqlQuery made from it must be gone by then.
// - It does not switch the journal mode: call useWriteAheadLog() once the file is known to be
//   ours (InventoryDatabase does), so a foreign file is never written.
// - A connection belongs to the thread that made it (a Qt SQL rule). Not copyable, not movable.
// - Every failure throws AppError whose message says what was being done and gives SQLite's
//   own error text ("Adding a machine failed: CHECK constraint failed: Name: at most 50
//   characters"). A failure where SQLite found the file damaged (SQLITE_CORRUPT,
//   SQLITE_NOTADB) throws DamagedDatabase, whose message adds the table check's advice.
// - Pages are read with plain reads, never through a memory map: a file cut short under a map
//   would kill the process, where a read gives an error.
// - Every value reaches SQL as a bound parameter, after StoredValue::toStored(). Identifiers in
//   SQL text must come from constant tables (table definitions), never from input.
// - Writes go inside a WriteTransaction (BEGIN IMMEDIATE), so two programs writing at once wait
//   for each other within the busy timeout instead of failing with "database is locked".
// On a server (engine() PostgreSQL) the same holds with the server's means: a lock wait ends
// after the same timeout (lock_timeout), a WriteTransaction holds one lock shared by every
// program of the database, failures give the server's text (never DamagedDatabase, which is a
// file's), and filePath() is the connection file the address came from. There is no SQLite
// handle (handle() throws); serverHandle() gives libpq's.
class DatabaseConnection
{
public:
    enum class OpenMode
    {
        ExistingFile, // the file must exist; it is never created
        CreateFile,   // the file is created (empty) when missing
        ReadOnly,     // the file must exist; nothing is ever written to it
        // As ReadOnly, for a file whose folder this user cannot write while no program has it
        // open for writing (it has no log beside it): read as it stands, without the shared
        // log index SQLite would otherwise have to create in that folder.
        ReadOnlyUnshared
    };

    // Throws AppError naming the file when it cannot be opened.
    explicit DatabaseConnection(const QString& filePath, OpenMode mode = OpenMode::ExistingFile);
    // Connects to the server database at `server`, telling the server the program's name
    // (`applicationName`, which lists the programs connected). Throws AppError with the server's
    // reason (it is down, the login is refused, the database does not exist).
    DatabaseConnection(const ServerAddress& server, const QString& applicationName);
    ~DatabaseConnection();

    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    const QString& filePath() const { return m_filePath; }
    SqlEngine engine() const { return m_engine; }
    bool onServer() const { return m_engine == SqlEngine::PostgreSQL; }
    // Which database this is, for the user: the file's path, or "inventory on host:port".
    QString description() const;
    QSqlDatabase& database() { return m_db; }

    // Switches the file to the write-ahead log (persistent in the file); nothing on a server.
    // Throws AppError.
    void useWriteAheadLog();

    // A prepared statement, to be run (often) with run(). On a server only a query or a change
    // of rows can be prepared; execute() and select() without values run any statement.
    // Throws AppError.
    QSqlQuery prepare(const QString& sql, const QString& what);
    // Binds `values` positionally (after StoredValue::toStored) and executes. Throws AppError.
    void run(QSqlQuery& query, const QVariantList& values, const QString& what);

    // Prepares, binds and executes a statement that returns no rows; returns the number of rows
    // it changed. Throws AppError.
    int execute(const QString& sql, const QVariantList& values, const QString& what);
    // Prepares, binds and executes a query; the result is read forward, before its first row
    // (on a server every row is fetched at once, so other statements may run meanwhile).
    QSqlQuery select(const QString& sql, const QVariantList& values, const QString& what);
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& values, const QString& what);

    // Changes whenever another connection has committed a change to the database since the
    // last call (SQLite's PRAGMA data_version; on a server, the change notices its tables send,
    // read from the connection without a round trip). Compare successive values; the number
    // itself means nothing.
    int dataVersion();

    // The key of the last row this connection inserted (the new key of an Autoincrement
    // table). On SQLite asks the handle directly: no statement runs.
    qint64 lastInsertId();

    // SQLite's own handle beneath the Qt connection, for RowStatement; owned by the connection.
    sqlite3* handle();
    // The same for any open Qt SQLite connection; null when it is not one.
    static sqlite3* handleOf(const QSqlDatabase& database);
    // libpq's handle beneath the Qt connection on a server; owned by the connection. Throws
    // AppError on SQLite.
    pg_conn* serverHandle();

    // The name of the notice channel a server database's tables send on every committed change.
    static constexpr char ChangeChannel[] = "corvantis_changes";

    // Whether the connection was opened ReadOnly or ReadOnlyUnshared.
    bool isReadOnly() const { return m_readOnly; }

    // A line for the user about the state of the database (it asks for Repair Databases, or
    // says that changes cannot be saved); empty when there is nothing to say. Set by whoever
    // opened and judged the file (InventoryDatabase).
    const QString& notice() const { return m_notice; }
    void setNotice(const QString& notice) { m_notice = notice; }

    // The error text SQLite gives for the last failure on this query ("" if none).
    static QString errorText(const QSqlQuery& query);

    // Moves a query made by select() to its next row: false after the last row; throws
    // AppError (DamagedDatabase for a damaged file) when the step fails, so a failed read never
    // passes for the end of the rows.
    static bool next(QSqlQuery& query, const QString& what);

    // Throws the failure of `what` with SQLite's text: DamagedDatabase, with the advice, when
    // `code` (a SQLite result code, primary or extended) says the file at `file` is damaged,
    // otherwise AppError "<what> failed: <text>".
    [[noreturn]] static void raise(const QString& what, const QString& sqliteText, int code,
                                   const QString& file);
    // The message of such a failure.
    static QString damageText(const QString& what, const QString& sqliteText, const QString& file);

    // Milliseconds a statement waits for another writer before it fails.
    static constexpr int BusyTimeoutMs = 5000;

private:
    [[noreturn]] void fail(const QString& what, const QString& sqliteText) const;
    [[noreturn]] void fail(const QString& what, const QSqlError& error) const;
    void configureHandle();
    void configureServer();
    QSqlQuery unprepared(const QString& sql, const QString& what);
    void readMode(QSqlQuery& query) const;

    QString m_filePath;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_notice;
    bool m_readOnly = false;
    void* m_handle = nullptr; // SQLite's own handle beneath the driver, or libpq's
    SqlEngine m_engine = SqlEngine::SQLite;
    QString m_serverDescription;
    int m_changes = 0; // change notices from other connections (server)
};
