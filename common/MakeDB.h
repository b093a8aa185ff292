#pragma once

#include "TableCheckLibrary.h"
#include "TableCheckProtocol.h"

#include <QString>

// The table check and repair: loads the table-check library TBLSCN.so, describes the twelve
// inventory tables to it, lets it check (and where it loses no data, repair) the tables of the
// database directory, and raises what it reports. Quillmoor runs it on the user's command,
// Brackenfold at every start; both pass [False, database directory as a long text].
namespace MakeDB {

// The system's own messages.
inline constexpr char InvalidParameter[] = "CheckTables invalid parameter";
inline constexpr char InvalidVersion[] = " invalid version";
inline constexpr char LibraryBusy[] = "TBLSCN.DLL is busy";
inline constexpr char LibraryNotFound[] = "Could not find TBLSCN.DLL";

// Checks the tables with the library. `first`/`lastIndex` is the caller's tagged-value list,
// whose first element must be a Boolean (of either value); it is passed to the library as it
// stands. Throws AppError:
// - InvalidParameter when the first element is not a Boolean (nothing is loaded);
// - LibraryBusy or LibraryNotFound from LoadTableRepairLibrary();
// - "<path> invalid version" when the library lacks DEF or GET ("TBLSCN.DLL invalid version"
//   when it was found by its bare name);
// - the library's own report when it has one.
// Unloads the library before it returns or throws, in every case but the first two.
void CheckTables(const TblscnElement* first, qint32 lastIndex);

// Registers the twelve describers with the loaded library, in the check's order. Does nothing
// outside CheckTables.
void DefineTables();

// Each passes the description of one table to the library's DEF, generated from the table
// definitions. The library calls them; they never throw and do nothing outside CheckTables.
void DefineComponentsTable() noexcept;
void DefineComputersTable() noexcept;
void DefineCustomFieldsTable() noexcept;
void DefineCustomValuesTable() noexcept;
void DefineDefaultComponentsTable() noexcept;
void DefineDefaultComputersTable() noexcept;
void DefineDefaultInstalledSoftwareTable() noexcept;
void DefineInstalledSoftwareTable() noexcept;
void DefineServiceTable() noexcept;
void DefineSoftwareMediaTable() noexcept;
void DefineSoftwareProductsTable() noexcept;
void DefineVendorsTable() noexcept;

// The database engine's library directory: the setting "DLLPath" of the sub-key
// "Software/Borland/Database Engine", when it is an absolute path to an existing directory and
// the library's path in it fits 260 characters; otherwise an empty text. Never throws.
QString ReadBdeDllPath();

// Loads the library: from ReadBdeDllPath()'s directory when there is one, and when that fails
// once more by its bare name, found as LoadedLibrary finds one: in the program folder, then in
// the absolute entries of LD_LIBRARY_PATH (never the current directory).
// Throws AppError LibraryBusy when the file about to be loaded is already loaded in the process
// (which is left alone), LibraryNotFound when neither attempt loads it.
TableCheckLibrary LoadTableRepairLibrary();

} // namespace MakeDB
