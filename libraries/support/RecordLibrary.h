#pragma once

#include "RecordExport.h"
#include "RecordLibraryAbi.h"
#include "RecordRows.h"
#include "RecordStore.h"
#include "TableDefinitions.h"
#include "VX3_Constants.h"
#include "core/AppError.h"

// The three shapes of a record library export, so each library states only what it stores or
// removes. Each returns what the export returns: null, or the failure's text.
namespace RecordLibrary {

// A New export: the record's rows (built by rows(record)) in one transaction.
template <class Record>
const char* insertNew(const Record* record, int32_t* newKey,
                      RecordRows::Rows (*rows)(const Record&))
{
    return RecordExport::run([&] {
        if (!record)
            throw AppError(QStringLiteral("No record was given to store."));
        RecordExport::giveKey(newKey, RecordStore::insert(rows(*record)));
    });
}

// A Delete or move export: work in one transaction.
inline const char* change(const std::function<void(DatabaseConnection&)>& work)
{
    return RecordExport::run([&] { RecordStore::transact(work); });
}

// A Delete export of the row keyed `key`: work in one transaction. A key below 1 is "none" and
// names no row, so nothing is done: work would otherwise reach every row that refers to none.
inline const char* removeRow(int32_t key, const std::function<void(DatabaseConnection&)>& work)
{
    return key < 1 ? nullptr : change(work);
}

// A WithID export: *result gets read(db, key), or null (always for a key below 1, "none").
template <class Record, class Reader> const char* withId(int32_t key, Record** result, Reader read)
{
    return RecordExport::run([&] {
        if (!result)
            throw AppError(QStringLiteral("No place was given for the template."));
        *result = nullptr;
        if (key < 1)
            return;
        RecordStore::transact([&](DatabaseConnection& db) { *result = read(db, key); });
    });
}

// The table of that name (any spelling the definitions know).
inline const TableDef& table(const char* name)
{
    return InventoryTable(QString::fromLatin1(name));
}

} // namespace RecordLibrary
