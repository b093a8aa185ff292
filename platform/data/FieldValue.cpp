#include "FieldValue.h"

#include "core/AppError.h"
#include "core/IsoDate.h"
#include "db/StoredValue.h"
#include "db/TextRule.h"
#include "ui/DateBox.h"

#include <QDate>
#include <limits>
#include <optional>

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

// A stored whole number as a typed one, when it fits the field: nullopt for the general path.
std::optional<QVariant> typedNumber(FieldType type, qlonglong number)
{
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return std::nullopt;
    if (isInteger(type))
        return QVariant(int(number));
    if (type == FieldType::Logical)
        return QVariant(number != 0);
    return std::nullopt;
}

} // namespace

QString FieldValue::displayText(const QVariant& typed)
{
    if (isBlank(typed))
        return {};
    if (typed.typeId() == QMetaType::QDate)
        return typed.toDate().toString(DateBox::standardFormat());
    if (typed.typeId() == QMetaType::Bool)
        return typed.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return typed.toString();
}

// The store's one conversion; its blanks (a null text, no date, NULL for a number) become the
// datasets' one "no value". Grids read every cell through here, so the forms SQLite hands back
// for text, dates and numbers are converted directly, with the store's result; anything else
// goes through the store's conversion.
QVariant FieldValue::fromStorage(FieldType type, const QVariant& stored)
{
    if (stored.isNull())
        return {};
    if (stored.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(stored.constData());
        if (isText(type))
            return text.isEmpty() ? QVariant() : stored;
        if (type == FieldType::Date) {
            if (const std::optional<QDate> date = IsoDate::read(text))
                return date->isValid() ? QVariant(*date) : QVariant();
        }
    }
    if (stored.typeId() == QMetaType::LongLong) {
        if (auto typed = typedNumber(type, *static_cast<const qlonglong*>(stored.constData())))
            return *typed;
    }
    const QVariant typed = StoredValue::fromStored(stored, type);
    return isBlank(typed) ? QVariant() : typed;
}

QVariant FieldValue::fromStorage(FieldType type, const RowStatement::Row& row, int column)
{
    using Kind = RowStatement::Row::Kind;
    const RowStatement::Row::Stored cell = row.stored(column);
    switch (cell.kind) {
    case Kind::Null:
        return {};
    case Kind::Text:
        if (isText(type))
            return cell.size == 0 ? QVariant() : QVariant(row.text(cell));
        if (type == FieldType::Date) {
            if (const std::optional<QDate> date =
                    IsoDate::read(QStringView(cell.text(), cell.size)))
                return date->isValid() ? QVariant(*date) : QVariant();
        }
        break;
    case Kind::Integer:
        if (auto typed = typedNumber(type, cell.integer()))
            return *typed;
        break;
    default:
        break;
    }
    return fromStorage(type, row.value(column));
}

QVariant FieldValue::normalise(FieldType type, const QVariant& value)
{
    if (isBlank(value))
        return {};
    // Bytes are kept as they are, for toBindable() to refuse: decoded, bytes that are not
    // UTF-8 would be stored with replacement characters.
    if (isText(type))
        return value.typeId() == QMetaType::QByteArray ? value : QVariant(value.toString());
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
        if (normalised.typeId() == QMetaType::QByteArray)
            throw AppError(QStringLiteral("Field '%1' takes text, not bytes.").arg(field.name));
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
