#pragma once

#include <QList>
#include <QString>
#include <functional>

// Copies a whole inventory from one database directory to another: from a SQLite file to a
// server database (a directory with a connection file, InventoryDatabase::onServer) or back, or
// between two of a kind.
//
// Contract:
// - The source is read in one consistent snapshot (a read transaction), so rows written by a
//   program meanwhile are either all in the copy or none of them.
// - The target must be empty: a server database that holds nothing (the administrator made it
//   for the programs), a directory without a database file, or an inventory whose twelve tables
//   hold no row (a program opened it first and made them). Anything else is refused before a row
//   is written; a database of other tables is refused as the programs refuse it.
// - Every row is written in one transaction on the target, with its key and every value exactly
//   as the source holds them (dates as their text, NULLs, -1 for "none", any Unicode text). The
//   key counters of the target (the server's identity sequences, SQLite's sqlite_sequence) are
//   set past the highest key and past the source's own counter, so a new row never takes the key
//   of a row copied or of one deleted on the source.
// - A failure leaves the target as it was: the transaction rolls back; a new SQLite file is built
//   under a private name in the target directory and takes its real name only once complete. On
//   a server database that held nothing, the tables made for the copy stay, empty: that is the
//   inventory any program would have made there on opening it.
namespace InventoryMove {

struct TableRows
{
    QString table;
    qint64 rows = 0;
};

// What was copied, and where from and to (DatabaseConnection::description()).
struct Outcome
{
    QString source;
    QString target;
    QList<TableRows> tables; // in the order the definitions list them
};

// Called after each table with its name and the rows copied of it.
using Progress = std::function<void(const TableRows&)>;

// Copies the inventory of `fromDirectory` into `toDirectory` (made when missing, unless it names
// a server). Throws AppError with the reason (the source cannot be opened or read, the target is
// not empty, a row or counter the target refuses); the target is then as it was.
Outcome copy(const QString& fromDirectory, const QString& toDirectory,
             const Progress& progress = {});

} // namespace InventoryMove
