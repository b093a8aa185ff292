#pragma once

#include "db/RowStatement.h"
#include "db/TableDef.h"

#include <QString>
#include <QVariant>

// Conversions between the values datasets hand out and the values SQLite stores.
//
// Typed values: Alpha and Memo are QString, LongInteger and Autoincrement int, Date QDate,
// Logical bool. Every "no value" is an invalid QVariant: NULL, empty text and an invalid date
// alike. Stored values are what Qt's SQLite driver returns (QString, qlonglong, null).
namespace FieldValue {

// The typed value of a stored one, by the store's conversion (StoredValue::fromStored), with
// its blanks as no value. Text that is not a valid ISO date reads as no date; a NULL Logical
// reads as no value, as every NULL does (a check box shows it unticked).
QVariant fromStorage(FieldType type, const QVariant& stored);
// The same of a row's column as the dataset keeps it, without making the stored QVariant first
// for the forms SQLite hands back (text, dates, whole numbers).
QVariant fromStorage(FieldType type, const RowStatement::Row& row, int column);

// What an editor or a caller handed in, normalised without losing anything: empty text and
// invalid dates become null, numbers given as text become int when they convert. A value that
// does not convert is kept as given, so toBindable() can name it (bytes for a text field
// among them: never decoded into text).
QVariant normalise(FieldType type, const QVariant& value);

// The value to bind for `field`: checks type (bytes are not text), 32-bit range and Alpha size.
// Throws AppError naming the field when the value does not fit. Required fields are not checked
// here.
QVariant toBindable(const FieldDef& field, const QVariant& normalised);

// The stored form of a value bound by toBindable(), as a re-read would find it.
QVariant toStorage(const QVariant& bindable);

// A typed value as grids, read-only texts and the export show it: dates as the date boxes
// show them (DateBox::standardFormat()), Logical as "True"/"False", no value as empty text.
QString displayText(const QVariant& typed);

} // namespace FieldValue
