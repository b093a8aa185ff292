#pragma once

#include "db/DatabaseConnection.h"
#include "db/DatabaseUsers.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class Dataset;
class TableDataset;

// The inventory database: one file, "Corvantis.sqlite", in the database directory; or, when the
// directory holds a connection file, "Corvantis.server", the server database it names (the
// connection file wins over a database file beside it). Programs, datasets and record libraries
// open it only through here.
namespace InventoryDatabase {

inline constexpr char FileName[] = "Corvantis.sqlite";
inline constexpr char ServerFileName[] = "Corvantis.server";

// The database file of a directory (the directory may end with a separator).
QString filePath(const QString& directory);
// The connection file of a directory, and whether the directory has one (its database is then
// on a server).
QString serverFilePath(const QString& directory);
bool onServer(const QString& directory);
// For the user, the database the programs open in `directory`: "inv on db.example.org:5432"
// (DatabaseConnection::description()) when it has a connection file, else the database file's
// path. A connection file that cannot be read is named by its own path. Throws nothing.
QString description(const QString& directory);
// A connection to the server database the directory's connection file names, as this program
// (its file name is the session's application_name), neither judged nor changed: for the table
// check, which judges and repairs it itself. Throws AppError when the connection file cannot be
// used or the server refuses the connection.
std::unique_ptr<DatabaseConnection> connectServer(const QString& directory);

// A connection to the database in `directory`, judged against the twelve table definitions by
// the rule the table check uses too (SchemaCheck), and in write-ahead-log mode:
// - a database of an earlier schema version is upgraded in place first, in one transaction,
//   keeping every row; the connection's notice() names rows that break a new rule;
// - damage the table check repairs without loss (an index, a key counter) opens, with a
//   notice() asking for Repair Databases; objects someone added are tolerated and named in
//   notice();
// - a table missing (while the others are there) opens too, with a notice() asking for Repair
//   Databases, which makes it anew: the connection reads an empty table of its own in its place
//   and never writes one to the file (only so that windows open and Repair Databases can be
//   reached: a report asks requireTables() first);
// - a database this user cannot write (the file or its folder) opens read-only, with a notice()
//   that changes cannot be saved, or is refused with that reason when it cannot be read so.
// Throws AppError, creating and changing nothing:
// - the directory is missing or unreadable: the message names the directory;
// - the directory holds no database: the message names the file looked for; except that in
//   the program folder (ProgramFolder::path()) a database with the twelve empty tables is
//   created, the default a new user starts with;
// - the file is not a database, is empty (0 bytes), has a version no program made, or has a
//   table that differs from its definition: the message names the file and says
//   which; the file is left as it was.
// On a server the same judgement reads the server's catalogue (ServerSchema). A server database
// that holds nothing yet (the administrator made it empty for the programs) is given the twelve
// empty tables; one that holds other tables is refused as a foreign file is. Throws AppError
// when the connection file cannot be used or the server refuses the connection.
std::unique_ptr<DatabaseConnection> open(const QString& directory);

// As open(), but never creates a database, not even in the program folder, and refuses one with
// a table missing: for the record libraries, which may run in a host whose folder is not ours,
// and whose writes must never go to a stand-in.
std::unique_ptr<DatabaseConnection> openExisting(const QString& directory);

// Runs `work` on a connection to the existing database in `directory`, opened and judged as
// openExisting() does. On a server the application's main thread keeps that connection for its
// next call, since connecting and judging cost tens of milliseconds where a library's work costs
// about one: the schema is judged again only when the server's catalogue of it has changed
// (ServerSchema::catalogueStamp), and a kept connection the server has dropped, or one of a
// connection file that has changed since, is replaced. The kept connection listens for no
// change notices and is closed when the application ends. Throws AppError; what `work` throws
// passes through.
void useExisting(const QString& directory, const std::function<void(DatabaseConnection&)>& work);

// Creates a database with the twelve empty tables in `directory`, which must exist, and
// returns a connection to it. Throws AppError when the directory already holds a database
// (it is left alone) or the file cannot be made. For the program folder's default database and
// for tools that build a database (the data generator, tests). When the directory has a
// connection file, the tables are made in that server database, which must hold nothing.
std::unique_ptr<DatabaseConnection> create(const QString& directory);

// Whether the server database named by the connection file of `directory` holds nothing yet (no
// table, view or sequence): an empty database made for the programs, which create() accepts.
// Throws AppError when the connection file cannot be used or the server refuses the connection.
bool serverHoldsNothing(const QString& directory);

// Lets go of the connection's stand-ins (see open()) for the tables the file holds again, once
// Repair Databases has made them anew; the datasets reading them must be closed. Throws AppError.
void dropStandIns(DatabaseConnection& connection);

// For readers that must not take an empty stand-in (see open()) for a table's rows, a report
// above all: throws AppError when one of `statements` reads a table missing from the database,
// or `tables` names one (any spelling InventoryTable() takes; other names are passed over). The
// message names the table and asks for Repair Databases. The statements are prepared, not run
// ("?" for their values); one that cannot be prepared even with the stand-ins in place is left
// to fail when it runs. Writes nothing to the database (the stand-ins are the connection's own),
// and does nothing at all when no table is missing. Throws AppError also when the connection
// fails.
void requireTables(DatabaseConnection& connection, const QStringList& statements,
                   const QStringList& tables = {});

// Registers the running program (by its file name) as a user of the database in `directory`
// for as long as the result lives; Repair Databases refuses while another user is registered.
// On a server the registration is a session of the server (see DatabaseUsers).
// Every program holds one from opening the database until it ends. Throws AppError when the
// registry folder or file cannot be made.
std::unique_ptr<DatabaseUsers> registerUser(const QString& directory);

// Lets `datasets` go before their connection does: pending edits are dropped first (closing a
// master would post its details' edits), then each is closed (a failure is only logged) and,
// once closed, detached from its connection. Throws nothing.
void releaseDatasets(const QList<Dataset*>& datasets);

// A table dataset, the inventory table it reads (any spelling InventoryTable() takes) and the
// index that orders it ("" for the key order).
struct TableBinding
{
    TableDataset* dataset;
    const char* table;
    const char* index;
};

// Points each dataset at its table and index. Throws AppError for a name that denotes no table.
void bindTables(std::initializer_list<TableBinding> bindings);

} // namespace InventoryDatabase
