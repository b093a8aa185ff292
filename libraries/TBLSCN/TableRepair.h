#pragma once

#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checks the described tables of the inventory database in a directory by the rule the programs
// open it by (SchemaCheck), at full depth (SQLite's integrity check of every table too), and
// repairs what loses no data:
// - an index missing, different or damaged is made anew;
// - a key counter behind its table's highest key is moved up to it, so no key is given twice;
// - a database of an earlier schema version is upgraded in place, keeping every row.
// A table that is missing while the others are there is made anew, empty, and reported with its
// rows lost. A table whose fields differ, or whose pages are damaged, is reported and left as it
// is. A file that is empty (0 bytes), not a database, holds none of the tables or has a schema
// version no program made is reported and never written. Objects someone added are left alone
// and named.
//
// Only a run that writes makes a backup first: the whole database copied to
// "Corvantis-backup-<date-time>.sqlite" in the same directory (a consistent copy made by SQLite);
// without that copy nothing is written, and a failed copy leaves no file behind. The newest
// KeptBackups copies are kept, older ones removed. All repairs are one write transaction.
namespace TableRepair {

inline constexpr int KeptBackups = 3;

// The sentences to report, each ending with a full stop; empty when all is well now. Throws
// AppError when the database cannot be checked at all (no database file in `directory`: it is
// never created).
QStringList run(const QString& directory, const QList<TableDef>& tables);

} // namespace TableRepair
