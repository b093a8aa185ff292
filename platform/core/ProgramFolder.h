#pragma once

#include <QString>

// The program folder: where the programs, the record libraries, the table-check library and
// the help pages live, and where the default database is created.
namespace ProgramFolder {

// Absolute path of the folder, without a trailing separator. It is the running program's own
// folder unless setPath() chose another (tests, whose executables live elsewhere).
QString path();

// Points path() at another folder for the rest of the process; an empty text restores the
// running program's folder.
void setPath(const QString& folder);

} // namespace ProgramFolder
