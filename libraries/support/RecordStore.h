#pragma once

#include "db/DatabaseConnection.h"
#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <utility>

// The database work of the record libraries: every call works on a connection of the library's
// own to the database directory (ReadNetworkDirectory: the setting is read, never written; the
// database is never created), the SQLite file or the server database its connection file names
// (InventoryDatabase::useExisting: opened for the call, or on a server kept between calls of the
// main thread), and does all
// its work in one write transaction (WriteTransaction: writers take turns on either engine), so a
// call stores all its rows or none, and what it reads stays true until it commits. New keys come
// from the engine (lastInsertId). Everything throws AppError.
namespace RecordStore {

// One row to insert.
struct NewRow
{
    QString label; // names the row in an error: "Machine", "Part 3"
    const TableDef* table = nullptr;
    // Field names as the table spells them, with their values: text as QString, dates as QDate
    // (invalid: no date) or as a record object's day count (double, -1.0: no date), integers as
    // int, Booleans as bool. The table's key is never among them.
    QList<std::pair<QString, QVariant>> values;
    // When parent >= 0, parentField takes the new key of rows[parent] (an earlier row).
    int parent = -1;
    QString parentField;
};

// Checks every row against its table's definition first (StoredValue's rule for each field:
// sizes in characters, well-formed text, whole numbers, dates of the years 1 to 9999; and
// required fields not empty): an error names the row and the field. Then, in one transaction,
// checks that every row a row points at exists (requireRow; a negative key is none where
// the field allows none, as a spare part's machine or a record's vendor) and inserts the rows
// in order; returns the new key of the first. Writes nothing on failure.
int32_t insert(const QList<NewRow>& rows);

// Runs work inside one transaction on the library's connection and commits when work returns.
// An exception from work rolls everything back and goes on to the caller.
void transact(const std::function<void(DatabaseConnection&)>& work);

// The key field of a table ("ID", "ProductID", "MediaID").
QString keyField(const TableDef& table);

// The FieldType word under which custom values of the table's rows are kept ("Computers",
// "Parts", ...), or an empty text for a table whose rows have none (the templates).
QString customFieldType(const TableDef& table);

// Whether the table has a row with that key.
bool exists(DatabaseConnection& db, const TableDef& table, int key);

// Raises AppError "This machine no longer exists: another user may have deleted it." (the
// table's kind of row named) unless the table has a row with that key. Run it inside the
// transaction that writes what depends on the row.
void requireRow(DatabaseConnection& db, const TableDef& table, int key);

// Deletes the rows of the table whose field holds value, with their custom values.
void deleteWhere(DatabaseConnection& db, const TableDef& table, const QString& field, int value);

// Sets the field to newValue in every row of the table where it holds oldValue.
void updateWhere(DatabaseConnection& db, const TableDef& table, const QString& field, int oldValue,
                 int newValue);

// Sets one field of the row with that key. `what` names the change in an error.
void updateRow(DatabaseConnection& db, const TableDef& table, int key, const QString& field,
               const QVariant& value, const QString& what);

} // namespace RecordStore
