#pragma once

#include <QString>

// Brackenfold's start-up check of the database tables: the table check of Quillmoor's Repair
// Databases (MakeDB::CheckTables with [False, database directory]), run whoever else has the
// database open. Only repairs that lose nothing run, in one write transaction, so it harms no
// other user: with a table missing, which the check would make anew (its rows lost), it does not
// run at all. Never throws and never shows anything: whatever the check finds or fails on is
// dropped, and a damaged table shows as an error when a report reads it.
void UpgradeDatabase();

// True when another connection holds the write lock on the database of `directory` right now,
// so the check would have to wait for it. Asks once without waiting; false when there is no
// database file or it cannot be opened (the check then reports that, quietly).
bool DatabaseIsBusy(const QString& directory);

// True when the database of `directory` misses one of the tables (the others being there).
// Reads only; false when there is no database file or it cannot be read.
bool DatabaseMissesTable(const QString& directory);
