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
// Raises AppError for a date outside the years 1 to 9999, which has no ISO text, and for text
// that is not well formed (TextRule::isWellFormed: a lone surrogate would be merged into the
// next character on the way to SQLite, a NUL would hide the rest from SQLite's checks).
QVariant toStored(const QVariant& value);

// The value for one field, checked against it first, every refusal naming the field:
// text longer than the field's size in characters (TextRule) or not well formed, a number with a
// fraction (or beyond 32 bits) for an integer field, anything but a date or a blank for a date
// field, a date outside the years 1 to 9999. Blanks pass (required fields are the caller's and
// the schema's). Raises AppError; otherwise as toStored(value).
QVariant toStored(const QVariant& value, const FieldDef& field);

// The refusal of a number outside a field's range, one sentence wherever it is checked:
// "\"Licenses\" takes numbers from 1 to 2147483647; 0 is beyond them." `what` is the end of it
// ("0 is beyond them", "the box is empty").
QString rangeRefusal(const QString& fieldName, qint64 minimum, qint64 maximum, const QString& what);

// Whether a value is "no value", the one blank the tables store as NULL: invalid, NULL, empty
// text or an invalid date.
bool isBlank(const QVariant& value);

// A stored date: ISO text -> QDate; NULL (no date) or unreadable text -> an invalid QDate.
QDate toDate(const QVariant& stored);

// A stored value as the field's type gives it to the programs: Autoincrement and LongInteger ->
// int, Alpha and Memo -> QString, Date -> QDate, Logical -> bool. One NULL rule for every type:
// NULL (and a date that cannot be read) gives a null QVariant of that type (isNull() true), which
// reads as 0, "", an invalid QDate or false.
QVariant fromStored(const QVariant& stored, FieldType type);

} // namespace StoredValue
