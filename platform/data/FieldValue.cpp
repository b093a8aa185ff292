#include "FieldValue.h"

#include "core/AppError.h"
#include "db/StoredValue.h"
#include "db/TextRule.h"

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

// Text as every path stores it: well formed, and no longer than the field in characters.
QString checkedText(const FieldDef& field, const QString& text)
{
    if (!TextRule::isWellFormed(text))
        throw AppError(QStringLiteral("Field '%1' holds a character that cannot be stored (a "
                                      "broken character or a NUL). Remove it and try again.")
                           .arg(field.name));
    if (field.type == FieldType::Alpha && field.size > 0 &&
        TextRule::characterCount(text) > field.size)
        throw AppError(QStringLiteral("Field '%1' can hold at most %2 characters.")
                           .arg(field.name)
                           .arg(field.size));
    return text;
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

// The store's one conversion; its blanks (a null text, no date, NULL for a number) become the
// datasets' one "no value".
QVariant FieldValue::fromStorage(FieldType type, const QVariant& stored)
{
    const QVariant typed = StoredValue::fromStored(stored, type);
    return isBlank(typed) ? QVariant() : typed;
}

QVariant FieldValue::normalise(FieldType type, const QVariant& value)
{
    if (isBlank(value))
        return {};
    if (isText(type))
        return value.toString();
    if (isInteger(type)) {
        // A fraction is kept as given, so toBindable() refuses it instead of rounding 3.7 to 4.
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
            const double d = value.toDouble();
            if (d != double(qlonglong(d)))
                return value;
        }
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
    case FieldType::Memo:
        return checkedText(field, normalised.toString());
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
        try {
            StoredValue::toStored(normalised); // refuses a date the store cannot write
        } catch (const AppError& e) {
            throw AppError(QStringLiteral("Field '%1': %2").arg(field.name, e.message()));
        }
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
