#include "FieldValue.h"

#include "core/AppError.h"
#include "db/StoredValue.h"

#include <QDate>
#include <QLocale>
#include <limits>

using StoredValue::isBlank;

namespace {
bool isText(FieldType type)
{
    return type == FieldType::Alpha || type == FieldType::Memo;
}

bool isInteger(FieldType type)
{
    return type == FieldType::LongInteger || type == FieldType::Autoincrement;
}

QString fourDigitYearFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
} // namespace

QString FieldValue::displayText(const QVariant& typed)
{
    if (isBlank(typed))
        return {};
    if (typed.typeId() == QMetaType::QDate) {
        return typed.toDate().toString(fourDigitYearFormat());
    }
    if (typed.typeId() == QMetaType::Bool)
        return typed.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return typed.toString();
}

QVariant FieldValue::fromStorage(FieldType type, const QVariant& stored)
{
    if (isBlank(stored))
        return {};
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::LongInteger:
    case FieldType::Autoincrement:
        return stored.toInt();
    case FieldType::Date: {
        const QDate date = stored.typeId() == QMetaType::QDate
                               ? stored.toDate()
                               : QDate::fromString(stored.toString(), Qt::ISODate);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FieldType::Logical:
        return stored.toBool();
    }
    return stored;
}

QVariant FieldValue::normalise(FieldType type, const QVariant& value)
{
    if (isBlank(value))
        return {};
    if (isText(type))
        return value.toString();
    if (isInteger(type)) {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min() &&
            number <= std::numeric_limits<int>::max() && value.typeId() != QMetaType::Bool)
            return int(number);
        return value;
    }
    if (type == FieldType::Date) {
        if (value.typeId() == QMetaType::QDate)
            return value;
        const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
        return date.isValid() ? QVariant(date) : value;
    }
    if (type == FieldType::Logical && value.canConvert<bool>())
        return value.toBool();
    return value;
}

QVariant FieldValue::toBindable(const FieldDef& field, const QVariant& normalised)
{
    if (isBlank(normalised))
        return {};
    switch (field.type) {
    case FieldType::Alpha:
        if (field.size > 0 && normalised.toString().size() > field.size)
            throw AppError(QStringLiteral("Field '%1' can hold at most %2 characters.")
                               .arg(field.name)
                               .arg(field.size));
        return normalised.toString();
    case FieldType::Memo:
        return normalised.toString();
    case FieldType::LongInteger:
    case FieldType::Autoincrement:
        if (normalised.typeId() != QMetaType::Int)
            throw AppError(QStringLiteral("'%1' is not a valid whole number for field '%2'.")
                               .arg(normalised.toString(), field.name));
        return normalised;
    case FieldType::Date:
        if (normalised.typeId() != QMetaType::QDate)
            throw AppError(QStringLiteral("'%1' is not a valid date for field '%2'.")
                               .arg(normalised.toString(), field.name));
        StoredValue::toStored(normalised); // refuses a date the store cannot write
        return normalised;
    case FieldType::Logical:
        return normalised.toBool();
    }
    return normalised;
}

QVariant FieldValue::toStorage(const QVariant& bindable)
{
    return StoredValue::toStored(bindable);
}
