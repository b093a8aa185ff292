#pragma once

#include "SchemaCheck.h"
#include "TableDef.h"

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

// Judges a server database as SchemaCheck::judge() judges a file, from the server's catalogue
// (the connection's current schema): its version; each table present with its fields (name,
// type, NOT NULL) and its named rules; each index and change trigger present (Repair makes a
// missing one); key sequences not behind their table's highest key (Repair moves them on);
// tables, views, indexes and triggers someone added (Extra). A database that holds no relation
// at all is refused as holding none of the tables. Reads only; throws AppError only when the
// connection fails.
SchemaCheck::Verdict judge(DatabaseConnection& connection, const SchemaCheck::Expected& expected);

} // namespace ServerSchema
