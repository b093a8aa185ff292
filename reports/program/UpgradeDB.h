#pragma once

#include <QString>

// Brackenfold's start-up check of the database tables: the table check of Quillmoor's Repair
// Databases (MakeDB::CheckTables with [False, database directory]), run whoever else has the
// database open. Only repairs that lose nothing run, in one write transaction, so it harms no
// other user: with a table missing, which the check would make anew (its rows lost), it does not
// run at all. Never throws and never shows anything: whatever the check finds or fails on is
// dropped, and a damaged table shows as an error when a report reads it.
void UpgradeDatabase();
// The same for the database of `directory`.
void UpgradeDatabase(const QString& directory);

// True when another connection holds the write lock on the database of `directory` right now,
// so the check would have to wait for it. Asks once without waiting; false when there is no
// database file or it cannot be opened (the check then reports that, quietly). On a server, when
// another session holds the writers' lock.
bool DatabaseIsBusy(const QString& directory);

// What the start-up check does with the database of `directory`, from its structure (the
// schema, version and key counters, read at once): Skip when a table is missing (the others
// being there); Spare when nothing needs repair and the content check found every table's
// pages sound while the file was as it is now (SchemaCheck::pagesFoundSound), so it would read
// them all again for nothing; Run otherwise, and when there is no file or it cannot be read
// (the check then reports that, quietly). Reads only. On a server, which keeps no file state,
// the structure alone decides: Spare when it is sound, Run when it needs repair (or the server
// cannot be asked).
enum class StartupCheck
{
    Run,
    Skip,
    Spare
};
StartupCheck StartupCheckFor(const QString& directory);
