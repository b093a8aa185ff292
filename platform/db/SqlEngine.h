#pragma once

// The database engines the programs work on: SQLite, the embedded default (one file in the
// database directory), and a PostgreSQL server named by the directory's connection file, which
// several machines share.
enum class SqlEngine
{
    SQLite,
    PostgreSQL
};
