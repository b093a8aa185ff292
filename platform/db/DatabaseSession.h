#pragma once

#include <QString>

// The database engine's default session. It keeps the network control directory every program
// assigns at start-up; our SQLite engine needs no such directory, so the value is kept for
// whoever asks and never used as a path.
namespace DatabaseSession {

void setNetFileDir(const QString& dir);
QString netFileDir();

} // namespace DatabaseSession
