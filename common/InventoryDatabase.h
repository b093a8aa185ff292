#pragma once

#include "db/DatabaseConnection.h"

#include <QString>
#include <memory>

// The inventory database: one file, "Corvantis.sqlite", in the database directory. Programs,
// datasets and record libraries open it only through here.
namespace InventoryDatabase {

inline constexpr char FileName[] = "Corvantis.sqlite";

// The database file of a directory (the directory may end with a separator).
QString filePath(const QString& directory);

// A connection to the database in `directory`, checked against the twelve table definitions and
// in write-ahead-log mode. Throws AppError, creating and changing nothing:
// - the directory is missing or unreadable: the message names the directory;
// - the directory holds no database: the message names the file looked for; except that in
//   the program folder (ProgramFolder::path()) a database with the twelve empty tables is
//   created, the default a new user starts with;
// - the file is not a database, or its tables differ from the definitions: the message says
//   so; the file is left as it was.
std::unique_ptr<DatabaseConnection> open(const QString& directory);

// Creates a database with the twelve empty tables in `directory`, which must exist, and
// returns a connection to it. Throws AppError when the directory already holds a database
// (it is left alone) or the file cannot be made. For the program folder's default database and
// for tools that build a database (the data generator, tests).
std::unique_ptr<DatabaseConnection> create(const QString& directory);

} // namespace InventoryDatabase
