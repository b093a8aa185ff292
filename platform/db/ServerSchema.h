#pragma once

#include "SchemaCheck.h"
#include "TableDef.h"

#include <QSet>
#include <QString>
#include <QStringList>

class DatabaseConnection;

// What a server database holds besides the tables SchemaBuilder makes, all of it made with them
// in one transaction:
// - the table "corvantis_schema" with one row, the schema version (SQLite keeps it in
//   PRAGMA user_version);
// - the function corvantis_is_date(text), the date rule of every Date field;
// - the function corvantis_notify_change() and, on every table, the statement trigger
//   "<Table>.Changed", which sends a notice on DatabaseConnection::ChangeChannel with every
//   committed change, whoever makes it: the programs' idle refresh listens for it.
namespace ServerSchema {

inline constexpr char VersionTable[] = "corvantis_schema";
inline constexpr char DateFunction[] = "corvantis_is_date";
inline constexpr char NoticeFunction[] = "corvantis_notify_change";

// CREATE statements of the version table and the two functions.
QStringList functions();
// The change-notice trigger of one table, and its name ("Computers.Changed").
QString changeTrigger(const TableDef& table);
QString changeTriggerName(const TableDef& table);

// The version the database's version table holds; 0 when it has none (no table or no row).
// Throws AppError when the read fails otherwise.
int version(DatabaseConnection& connection);
// Sets it, inside the caller's write transaction. Throws AppError.
void setVersion(DatabaseConnection& connection, int version, const QString& what);

// A text that changes whenever the catalogue of the connection's schema changes: a table,
// index, sequence, column list, rule or trigger made, dropped or altered (by their object
// numbers and row versions). One cheap read; while it stays the same a judgement stands.
// Throws AppError when the read fails (as on a connection the server has dropped).
QString catalogueStamp(DatabaseConnection& connection);

// Judges a server database as SchemaCheck::judge() judges a file, from the server's catalogue
// (the connection's current schema): its version; each table present with its fields (name,
// type, NOT NULL) and its named rules; each index and change trigger present (Repair makes a
// missing one); an index the server marks invalid or not ready, as a failed build or rebuild
// leaves it (Repair rebuilds it with REINDEX); key sequences not behind their table's highest
// key (Repair moves them on); tables, views, indexes and triggers someone added (Extra). A
// database that holds no relation at all is refused as holding none of the tables.
// The server keeps its own pages, so Depth::Content (the table check) reads no row either: it
// compares the definitions themselves, as the server prints them, with those the table
// definitions make (built for the comparison in temporary tables of this session, rolled back
// at once): a rule whose condition differs is a Refusal (left as it is, as on SQLite), an index
// whose fields or order differ is a Repair (made anew), a rule someone added is Extra.
// Reads only; throws AppError only when the connection fails.
SchemaCheck::Verdict judge(DatabaseConnection& connection, const SchemaCheck::Expected& expected,
                           SchemaCheck::Depth depth = SchemaCheck::Depth::Structure);

// Lower-case names of the tables the database holds (its current schema).
QSet<QString> presentTables(DatabaseConnection& connection, const QString& what);
// The last key the identity sequence of `table` gave out; 0 when it has given none.
qint64 keyCounter(DatabaseConnection& connection, const QString& table, const QString& what);
// Moves the identity sequence of `table` on to `value` (the next key is value + 1) when it is
// below. Throws AppError.
void raiseKeyCounter(DatabaseConnection& connection, const QString& table, qint64 value,
                     const QString& what);

} // namespace ServerSchema
