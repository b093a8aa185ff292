#pragma once

#include "TableDef.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariantList>

class DatabaseConnection;
struct sqlite3;

// The one rule that judges a database file against the table definitions. Opening a database
// and the table check both ask it, so a file one of them accepts the other accepts too.
//
// - Refusal: what no repair mends without loss: not a database, an empty (0-byte) file, none of
//   the tables, a schema version no program made, a table missing, a table whose fields differ,
//   a name the programs need taken by another kind of object, a damaged table page.
// - Repair: damage mended without losing a row: an index missing, different or damaged, a key
//   counter behind its table's highest key. The programs open such a file and ask for Repair
//   Databases.
// - Upgrade: the file is of an earlier schema version; it is upgraded in place on open.
// - Extra: an index, table, view or trigger someone added; tolerated and named.
// - Rows: rows that break a rule of the schema (kept from an earlier version); named, kept.
namespace SchemaCheck {

enum class Kind
{
    Refusal,
    Repair,
    Upgrade,
    Extra,
    Rows
};

struct Statement
{
    QString sql;
    QVariantList values;
};

struct Finding
{
    Kind kind;
    QString table;               // the table concerned; empty for the file as a whole
    QString text;                // one sentence for the user, ending with a full stop
    QList<Statement> statements; // Repair only: what mends it, in order
    bool tableMissing = false;   // Refusal of a missing table: the check makes it anew, empty
};

// What the definitions make, worked out once: the expected SQL of every table and index, of
// the current and each earlier schema version.
class Expected
{
public:
    // `references` (the fields that hold another table's key) let an upgrade and a repair give
    // out keys that no row refers to yet; without them only the tables' own keys count.
    explicit Expected(const QList<TableDef>& tables, const QList<KeyReference>& references = {});

    const QList<TableDef>& tables() const { return m_tables; }
    const QList<KeyReference>& references() const { return m_references; }
    // Table SQL by lower-case table name, for a version (1 .. SchemaBuilder::SchemaVersion).
    QString tableSql(const QString& lowerName, int version) const;
    // Index SQL by lower-case index name -> (table name, sql).
    const QHash<QString, QPair<QString, QString>>& indexes() const { return m_indexes; }
    const TableDef* table(const QString& lowerName) const;
    // One statement giving, for each table, its name and highest key.
    const QString& highestKeysSql() const { return m_highestKeys; }

private:
    QList<TableDef> m_tables;
    QList<KeyReference> m_references;
    QHash<QString, QList<QString>> m_tableSql; // lower name -> sql per version (index version-1)
    QHash<QString, QPair<QString, QString>> m_indexes;
    QString m_highestKeys;
};

enum class Depth
{
    KeyCounters, // the key counters only, of a schema found sound before (unchanged since)
    Structure,   // the schema, the version and the key counters: cheap, for every open
    Content      // and SQLite's integrity check of every table: the table check (on a server,
                 // which keeps its own pages, the rules' and indexes' definitions instead)
};

struct Verdict
{
    int version = 0;
    QList<Finding> findings;

    bool refused() const { return has(Kind::Refusal); }
    bool needsUpgrade() const { return has(Kind::Upgrade); }
    bool needsRepair() const { return has(Kind::Repair); }
    bool has(Kind kind) const;
    QList<Finding> of(Kind kind) const;
    // The first finding of that kind's text, or empty.
    QString first(Kind kind) const;
};

// Judges the file the connection has open. Reads only. Never throws for what it finds (a file
// that is not a database is a Refusal); throws AppError only when the connection fails otherwise.
Verdict judge(DatabaseConnection& connection, const Expected& expected,
              Depth depth = Depth::Structure);

// The refusal for a table whose lines from SQLite's integrity or quick check name damage to a
// page; "" when they name none ("ok", indexes to rebuild, rows that break a rule). Readers that
// check a table before they read it give the same text as the table check.
QString damagedPageText(const QString& table, const QStringList& lines);

// The state of a database file and its log (-wal): while it stays the same, nothing was written.
struct FileState
{
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modified = 0;
    qint64 logSize = 0; // 0 for no log or an empty one
    qint64 logModified = 0;
    quint32 changeCounter = 0; // SQLite's file change counter, from the file's header

    bool operator==(const FileState&) const = default;
};
FileState fileState(const QString& file);

// Whether the content check (Depth::Content) found the pages of every table sound while the file
// was in the state it is in now. The content check keeps that state in "<file>-checked" beside
// the file when it finds every table sound, and removes it otherwise; a program starting can then
// leave the pages of an unchanged sound file unread. Writing that record takes the same right to
// the database's folder as replacing the file itself. False when there is no record, it cannot be
// read, or the file or its log has changed since.
bool pagesFoundSound(const QString& file);

// Tables whose pages were found sound (by the table check's content check, or by a reader that
// checks a table before it reads it) while the file was in `state`, which the finder took before
// it began; empty when the file has changed since. Readers in one process need then not check a
// table again between writes. Thread-safe.
QSet<QString> soundTables(const QString& file, const FileState& state);
void noteSoundTables(const QString& file, const FileState& state, const QSet<QString>& tables);

// Checks the pages of each table and its indexes, and each row's entries in the indexes, as
// the table check does, not the rows' rules (SQLite's integrity check of the table), on the
// caller's SQLite handle; a table found sound since the file was last written is not checked
// again, nor is any table of a file the content check found sound as it is now
// (pagesFoundSound). Throws DamagedDatabase with the table check's text for a damaged page,
// AppError with damagedIndexText for an index that lacks entries or holds wrong ones, AppError
// (what failed) when the check cannot run. For readers: SQLite reads many a damaged page without
// a word (a row left out or blank), and a statement that reads through an index lacking entries
// leaves those rows out.
void requireSoundPages(sqlite3* handle, const QStringList& tables, const QString& what);

// For a reader, the damage that lines from SQLite's integrity check name in the indexes of a
// table (the table check's Repair, which a rebuild of the indexes mends), with the advice to
// repair; "" when they name none.
QString damagedIndexText(const QString& table, const QStringList& lines);

// The refusal for a file of 0 bytes, which SQLite would take for an empty database.
QString emptyFileText();

// Upgrades a file of an earlier schema version (the verdict says Upgrade) to the current one in
// place: the tables' rules are replaced, every row is kept. A row keyed below 1 (which every
// reference would read as "none") gets a fresh key (see freshKey) and takes its custom values
// and the references of 0 along; references of -1 stay "none". A table missing from the file is
// passed over. Must run inside a write transaction. Returns the sentences naming the rows given
// new keys and the rows that break a rule of the new version (empty when there are none).
// Throws AppError.
QStringList upgrade(DatabaseConnection& connection, const Expected& expected, int fromVersion);

// The highest key a new row of `table` must stay above: its own highest key, its key counter,
// and every key that a row of another table present in the file still refers to (a row lost
// with its table must not have its place taken). 0 when there is none. Throws AppError.
qint64 keyFloor(DatabaseConnection& connection, const Expected& expected, const QString& table);

// Moves the key counter of `table` up to `value` when it is below (on a server, its identity
// sequence). Throws AppError.
void raiseCounter(DatabaseConnection& connection, const QString& table, qint64 value,
                  const QString& what);

// Runs the statements of a Repair finding. Throws AppError.
void apply(DatabaseConnection& connection, const Finding& finding, const QString& what);

} // namespace SchemaCheck
