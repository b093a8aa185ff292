#include "StoredValue.h"

QVariant StoredValue::toStored(const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant() : value;
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
    }
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QDate StoredValue::toDate(const QVariant& stored)
{
    if (stored.isNull())
        return QDate();
    return QDate::fromString(stored.toString(), Qt::ISODate);
}

QVariant StoredValue::fromStored(const QVariant& stored, FieldType type)
{
    switch (type) {
    case FieldType::Autoincrement:
    case FieldType::LongInteger:
        return stored.isNull() ? QVariant(QMetaType(QMetaType::Int)) : QVariant(stored.toInt());
    case FieldType::Alpha:
    case FieldType::Memo:
        return QVariant(stored.isNull() ? QString() : stored.toString());
    case FieldType::Date:
        return QVariant(toDate(stored));
    case FieldType::Logical:
        return QVariant(stored.toInt() != 0);
    }
    return stored;
}
