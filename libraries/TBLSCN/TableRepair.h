#pragma once

#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checks the described tables of the inventory database in a directory by the rule the programs
// open it by (SchemaCheck), at full depth (SQLite's integrity check of every table too), and
// repairs, in this order:
// - a table that is missing while the others are there is made anew, empty, and reported with
//   its rows lost; its key counter starts above every key that other rows still refer to;
// - a database of an earlier schema version is upgraded in place, keeping every row (a row
//   keyed below 1 gets a fresh key, reported);
// - an index missing, different or damaged is made anew;
// - a key counter behind its table's highest key is moved up to it, so no key is given twice.
// A table whose fields differ, or whose pages are damaged, is reported and left as it is. A file
// that is empty (0 bytes), not a database, holds none of the tables or has a schema version no
// program made is reported and never written. Objects someone added are left alone and always
// named in the report.
//
// Only a run that writes makes a backup first: the whole database copied to
// "Corvantis-backup-<date-time>.sqlite" in the same directory (a consistent copy made by SQLite,
// written under another name and renamed only once whole and on disk); without that copy nothing
// is written, and a failed or killed copy leaves no file named as a backup. Once the database is
// sound again, the newest KeptBackups copies are kept, and the newest copy of a sound database
// besides; while it stays damaged no copy is removed. All repairs are one write transaction.
//
// On a server (the directory holds a connection file) the check reads the server's catalogue
// (ServerSchema::judge at Depth::Content: the rules' and indexes' definitions, no rows), makes
// no copy (the server's administrator keeps its backups, e.g. with pg_dump; a remade table's
// report says so), and runs every repair, tables and indexes included, in one transaction under
// the writers' lock: one that fails undoes them all, reported with what was not repaired, and
// the database stays as it was. A damaged index is rebuilt with REINDEX.
namespace TableRepair {

inline constexpr int KeptBackups = 3;

// The sentences to report, each ending with a full stop; empty when all is well now. Throws
// AppError when the database cannot be checked at all (no database file in `directory`: it is
// never created).
QStringList run(const QString& directory, const QList<TableDef>& tables);

} // namespace TableRepair
