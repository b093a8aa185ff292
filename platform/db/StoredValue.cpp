#include "StoredValue.h"

#include "core/AppError.h"

QVariant StoredValue::toStored(const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString().isEmpty() ? QVariant() : value;
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            return QVariant();
        // Years outside 1..9999 have no ISO text; storing them as "no date" would lose the value.
        if (date.year() < 1 || date.year() > 9999)
            throw AppError(QStringLiteral("The date %1 is outside the years 1 to 9999 and cannot "
                                          "be stored.")
                               .arg(date.toString()));
        return QVariant(date.toString(Qt::ISODate));
    }
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

bool StoredValue::isBlank(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    if (value.typeId() == QMetaType::QString)
        return value.toString().isEmpty();
    if (value.typeId() == QMetaType::QDate)
        return !value.toDate().isValid();
    return false;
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
