#pragma once

#include "core/AppError.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct sqlite3;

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

// The one owner of a handle on a SQLite database file.
//
// Contract:
// - The constructor opens the file under a connection name of its own and sets, on the handle,
//   a busy timeout of 5 s and double-quoted string literals off (in statements and in schema
//   text), so a value spliced into SQL by mistake fails instead of passing as a string. The
//   destructor closes the handle and removes the Qt connection; every QSqlQuery made from it
//   must be gone by then.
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
    ~DatabaseConnection();

    DatabaseConnection(const DatabaseConnection&) = delete;
    DatabaseConnection& operator=(const DatabaseConnection&) = delete;

    const QString& filePath() const { return m_filePath; }
    QSqlDatabase& database() { return m_db; }

    // Switches the file to the write-ahead log (persistent in the file). Throws AppError.
    void useWriteAheadLog();

    // A prepared statement, to be run (often) with run(). Throws AppError.
    QSqlQuery prepare(const QString& sql, const QString& what);
    // Binds `values` positionally (after StoredValue::toStored) and executes. Throws AppError.
    void run(QSqlQuery& query, const QVariantList& values, const QString& what);

    // Prepares, binds and executes a statement that returns no rows; returns the number of rows
    // it changed. Throws AppError.
    int execute(const QString& sql, const QVariantList& values, const QString& what);
    // Prepares, binds and executes a query; the result is forward-only, before its first row.
    QSqlQuery select(const QString& sql, const QVariantList& values, const QString& what);
    // The first column of the first row, or a null QVariant when there is no row.
    QVariant selectValue(const QString& sql, const QVariantList& values, const QString& what);

    // SQLite's PRAGMA data_version: changes whenever another connection has committed a change
    // to the file since the last call. Compare successive values; the number itself means
    // nothing.
    int dataVersion();

    // The rowid of the last row this connection inserted (the new key of an Autoincrement
    // table). Asks SQLite's handle directly: no statement runs.
    qint64 lastInsertId();

    // SQLite's own handle beneath the Qt connection, for RowStatement; owned by the connection.
    sqlite3* handle();
    // The same for any open Qt SQLite connection; null when it is not one.
    static sqlite3* handleOf(const QSqlDatabase& database);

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

    QString m_filePath;
    QString m_connectionName;
    QSqlDatabase m_db;
    QString m_notice;
    bool m_readOnly = false;
    void* m_handle = nullptr; // SQLite's own handle beneath the driver
};
