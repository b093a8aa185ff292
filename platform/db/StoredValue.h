#pragma once

#include "TableDef.h"

#include <QDate>
#include <QVariant>

// What a field stores, and back. Every value written through DatabaseConnection passes through
// toStored(), so there is one "blank": empty text and invalid dates become NULL. The schema
// refuses '' in every text column, so a writer that bypasses this fails loudly instead of
// storing a second kind of blank.
namespace StoredValue {

// Empty or null text -> NULL; a valid QDate -> ISO "YYYY-MM-DD" text; an invalid QDate -> NULL;
// bool -> 0/1; a null QVariant -> NULL; anything else unchanged (the schema checks it).
// Raises AppError for a date outside the years 1 to 9999, which has no ISO text.
QVariant toStored(const QVariant& value);

// Whether a value is "no value", the one blank the tables store as NULL: invalid, NULL, empty
// text or an invalid date.
bool isBlank(const QVariant& value);

// A stored date: ISO text -> QDate; NULL (no date) or unreadable text -> an invalid QDate.
QDate toDate(const QVariant& stored);

// A stored value as the field's type gives it to the programs: Autoincrement and LongInteger ->
// int, Alpha and Memo -> QString (NULL -> a null QString), Date -> QDate (NULL -> invalid QDate),
// Logical -> bool (NULL -> false).
QVariant fromStored(const QVariant& stored, FieldType type);

} // namespace StoredValue
