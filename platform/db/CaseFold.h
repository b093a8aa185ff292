#pragma once

#include "SqlEngine.h"

#include <QString>

struct sqlite3;

// Letter case folded for every letter, not only A to Z, for the matches that ignore case, the
// same on both engines: each letter lowered as Unicode maps it (full mappings, so "İ" is "i"
// with its dot), and the final sigma "ς" taken as "σ", so "ΣΟΦΟΣ" is found by "σοφος".
//
// SQLite's own LIKE and lower() fold ASCII only, so every SQLite connection carries a LIKE of
// ours, registered as deterministic (DatabaseConnection installs it on each handle). A server
// folds by its database's LC_CTYPE, which folds ASCII only under the C locale; there both sides
// are lowered under the ICU root collation, whatever the database's locale (a server built with
// ICU, as the distributions' packages are, has it).
//
// Only matches use it: lists keep their order by SchemaBuilder::orderTerm, and matches that heed
// case stay as they are.
namespace CaseFold {

// The SQLite function: corvantis_like(text, pattern) is "text LIKE pattern" on both folded,
// "%" and "_" wildcards and no escape character; NULL when either is NULL; any other value is
// read as its text.
inline constexpr char SqliteLike[] = "corvantis_like";

// The text folded.
QString fold(const QString& text);

// Registers the function on a SQLite handle; SQLite's result code.
int install(sqlite3* handle);

// The condition that the text of `expression` matches the LIKE pattern `pattern` (each the SQL
// of a column or a value), both folded.
QString likeCondition(const QString& expression, const QString& pattern,
                      SqlEngine engine = SqlEngine::SQLite);

} // namespace CaseFold
