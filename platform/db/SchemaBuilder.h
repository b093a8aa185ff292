#pragma once

#include "SqlEngine.h"
#include "TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

class DatabaseConnection;

// The SQLite schema made from table definitions, and the check that a file holds exactly it.
//
// Column mapping:
//   Autoincrement -> INTEGER PRIMARY KEY AUTOINCREMENT (keys never reused)
//   LongInteger   -> INTEGER, checked to be an integer in the signed 32-bit range
//   Alpha(n)      -> TEXT, checked to be at most n characters
//   Memo(n)       -> TEXT of any length (n is only the in-row size of the original format)
//   Date          -> TEXT "YYYY-MM-DD", checked to be a real calendar date; NULL is no date
//   Logical       -> INTEGER 0 or 1
// A required field is NOT NULL. No text column accepts '': the blank is NULL (StoredValue).
// The checks are named after their field ("Name: at most 50 characters"), so SQLite's refusal
// tells which field and why.
// A table whose key has more fields than its Autoincrement (CustomFields) keeps the
// Autoincrement as its SQLite key plus a unique index over the whole key.
// Secondary indexes are named "<Table>.<Index>" (unique in the database); an index on an Alpha
// field orders without regard to case; every index ends with the key, so orders are total.
//
// On a PostgreSQL server (SqlEngine::PostgreSQL) the same tables, rules (by the same names) and
// indexes: Autoincrement -> bigint identity key, LongInteger and Logical -> bigint, the texts and
// dates -> text; Alpha orders by lower(field COLLATE "C"), which is SQLite's NOCASE, and NULL
// sorts first as in SQLite. The server schema's own objects (the version, the date rule's
// function, the change notices) are ServerSchema's.
namespace SchemaBuilder {

// Version of the schema the definitions make, kept in PRAGMA user_version (on a server, in
// ServerSchema's version table).
// Version 2 refuses what no program can handle: keys below 1 (-1 means "none" everywhere),
// binary data and NUL characters in text, dates before the year 1. A file of version 1 is
// upgraded in place when opened (SchemaCheck::upgrade).
inline constexpr int SchemaVersion = 2;
inline constexpr int OldestVersion = 1;

// One named check of a column: SQLite's refusal quotes the name ("Name: at most 50
// characters"); a row breaks it when the condition is false.
struct Rule
{
    QString name;
    QString condition;
};

// A quoted SQL identifier: "Desk/User".
QString quoted(const QString& identifier);

// Database-wide name of a secondary index: "Computers.ComputerName".
QString indexName(const TableDef& table, const IndexDef& index);
// Name of the unique index over a key of several fields: "CustomFields.PrimaryKey".
QString primaryKeyIndexName(const TableDef& table);

// The term an ordering compares a field by: Alpha fields without regard to letter case, as
// their indexes hold them ("\"Name\" COLLATE NOCASE"); other fields as they are.
// On a server: "lower(\"Name\" COLLATE \"C\")"; a value compared with it must be lowered the same
// way (comparedValue()).
QString orderTerm(const FieldDef& field, SqlEngine engine = SqlEngine::SQLite);
// The SQL of a value compared with orderTerm(field): the placeholder itself on SQLite (the
// term's collation applies to both sides), lowered as the term is on a server.
QString comparedValue(const FieldDef& field, const QString& placeholder,
                      SqlEngine engine = SqlEngine::SQLite);
// The term as an ORDER BY item: on a server with NULLS FIRST, as SQLite sorts.
QString orderedTerm(const FieldDef& field, SqlEngine engine = SqlEngine::SQLite);

// The ORDER BY terms an index stands for, ending with the key: "\"Name\" COLLATE NOCASE,
// \"ID\"". Queries ordered by these terms use the index.
QString orderBy(const TableDef& table, const IndexDef& index, SqlEngine engine = SqlEngine::SQLite);
// The ORDER BY terms of a list the user reads in the order of one field, ties by the key, by
// the same rule as the indexes: "\"Organisation\" COLLATE NOCASE, \"ID\"". Throws AppError
// when the table has no such field.
QString orderBy(const TableDef& table, const QString& fieldName,
                SqlEngine engine = SqlEngine::SQLite);
// The ORDER BY terms of the primary key.
QString orderByKey(const TableDef& table);

// A condition that the text of `expression` matches the LIKE pattern `pattern` (the SQL of a
// value, e.g. a placeholder) without regard to letter case, for every letter (CaseFold folds
// both sides): "%" and "_" are wildcards and no character escapes, on both engines.
QString likeMatch(const QString& expression, const QString& pattern,
                  SqlEngine engine = SqlEngine::SQLite);
// A condition that the text `value` (the SQL of a value) occurs in `expression`, letter case
// as written. An empty value occurs in every text.
QString containsText(const QString& expression, const QString& value,
                     SqlEngine engine = SqlEngine::SQLite);

// The CREATE TABLE statement of one table (of the current version, or of an earlier one), and
// its CREATE INDEX statements (the same in every version).
QString createTable(const TableDef& table, SqlEngine engine = SqlEngine::SQLite);
QString createTable(const TableDef& table, int version, SqlEngine engine = SqlEngine::SQLite);
// The named checks of a table's columns in that version, in field order.
QList<Rule> rules(const TableDef& table, int version, SqlEngine engine = SqlEngine::SQLite);
QStringList createIndexes(const TableDef& table, SqlEngine engine = SqlEngine::SQLite);

// Creates every table and index and sets the schema version, inside one write transaction, on
// the connection's engine.
// For a new, empty file. Throws AppError.
void create(DatabaseConnection& connection, const QList<TableDef>& tables);

// Throws AppError naming the file when SchemaCheck refuses it (a table missing or different, a
// version no program made, not a database). Reads only; writes nothing.
void verify(DatabaseConnection& connection, const QList<TableDef>& tables);

} // namespace SchemaBuilder
