#pragma once

#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

// Checks the described tables of the inventory database in a directory against their
// definitions and SQLite's integrity check, and repairs what loses no data:
// - a missing table is created empty, with its indexes;
// - a missing, different or unknown index of a described table is dropped and/or made anew;
// - an index whose content is damaged is rebuilt;
// - an Autoincrement counter behind the table's highest key is moved up to it, so no key is
//   given twice.
// Before the first repair the whole database is copied to "Corvantis-backup-<date-time>.sqlite"
// in the same directory (a consistent copy made by SQLite, log included); without that copy
// nothing is repaired. All repairs are one write transaction (BEGIN IMMEDIATE), so programs
// that have the database open meanwhile see it either before or after.
// A table whose fields differ from their definition is reported and left as it is, since
// making it fit would change its data. Tables that are not described are left alone.
namespace TableRepair {

// The problems it could not repair, each naming its table; empty when all is well now.
// Throws AppError when the database cannot be checked at all: no database file in
// `directory` (it is never created), not a database, or the backup copy failed.
QStringList run(const QString& directory, const QList<TableDef>& tables);

} // namespace TableRepair
