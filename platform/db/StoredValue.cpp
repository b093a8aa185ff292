/*
 * Converts values between what the programs hold and what the tables store. The one-argument
 * toStored() turns empty text and invalid dates into NULL, valid dates into ISO text and bools
 * into 0/1. The field-aware toStored() first checks a value against the field's type and size,
 * refusing with an AppError that names the field, then hands valid values to the plain toStored()
 * for their final form. toDate() and fromStored() go the other way, giving a typed null for NULL.
 * isWholeNumber() is the shared number test of integer and logical fields.
 */
#include "StoredValue.h"

#include "TextRule.h"
#include "core/AppError.h"

#include <cmath>
#include <limits>

namespace {

[[noreturn]] void refuseText()
{
    throw AppError(QStringLiteral("The text is not valid: it holds a NUL character or half of a "
                                  "character pair (a lone surrogate)."));
}

[[noreturn]] void refuse(const FieldDef& field, const QString& why)
{
    throw AppError(QStringLiteral("\"%1\" %2").arg(field.name, why));
}

// Returns whether the value is a whole number and puts it in *number; *number may be written even
// when it returns false. Bool falls to the default case and is not a number here.
bool isWholeNumber(const QVariant& value, qint64* number)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::Long:
        *number = value.toLongLong();
        return true;
    case QMetaType::ULongLong:
        *number = value.toLongLong();
        // An unsigned value above the qint64 maximum, such as 2^63, is refused.
        return value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Doubles must be finite, have no fraction and be at most 1e15 in magnitude: 3.0 gives 3,
        // while 2.5 and NaN fail.
        if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > 1e15)
            return false;
        *number = qint64(d);
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        *number = value.toString().trimmed().toLongLong(&ok);
        return ok;
    }
    default:
        return false;
    }
}

} // namespace

QString StoredValue::rangeRefusal(const QString& fieldName, qint64 minimum, qint64 maximum,
                                  const QString& what)
{
    return QStringLiteral("\"%1\" takes numbers from %2 to %3; %4.")
        .arg(fieldName)
        .arg(minimum)
        .arg(maximum)
        .arg(what);
}

QVariant StoredValue::toStored(const QVariant& value)
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        // Empty text becomes NULL, so the tables hold only one kind of blank.
        if (text.isEmpty())
            return QVariant();
        if (!TextRule::isWellFormed(text))
            refuseText();
        return value;
    }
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
        // Every bool is stored as the integer 1 or 0.
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QVariant StoredValue::toStored(const QVariant& value, const FieldDef& field)
{
    // Blanks pass for every field type, before any type check.
    if (isBlank(value))
        return QVariant();
    switch (field.type) {
    case FieldType::Alpha:
    case FieldType::Memo: {
        // Binary data is refused before toString() could turn it into text.
        if (value.typeId() == QMetaType::QByteArray)
            refuse(field, QStringLiteral("holds text, not binary data."));
        const QString text = value.toString();
        if (!TextRule::isWellFormed(text))
            refuse(field, QStringLiteral("holds text that is not valid: a NUL character or half "
                                         "of a character pair (a lone surrogate)."));
        // Length is counted in characters by TextRule, and only Alpha fields have a limit; Memo
        // takes any length.
        const int length = TextRule::characterCount(text);
        if (field.type == FieldType::Alpha && length > field.size)
            refuse(field, QStringLiteral("holds at most %1 characters; this one has %2.")
                              .arg(field.size)
                              .arg(length));
        return text;
    }
    case FieldType::Autoincrement:
    case FieldType::LongInteger: {
        qint64 number = 0;
        if (value.typeId() == QMetaType::Bool || !isWholeNumber(value, &number))
            refuse(field, QStringLiteral("takes whole numbers only; \"%1\" is not one.")
                              .arg(value.toString()));
        // A value can be whole and still exceed 32 bits: 3000000000 passes isWholeNumber() but is
        // refused here with the shared range sentence.
        if (number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            throw AppError(rangeRefusal(field.name, std::numeric_limits<qint32>::min(),
                                        std::numeric_limits<qint32>::max(),
                                        QStringLiteral("%1 is beyond them").arg(number)));
        return QVariant(int(number));
    }
    case FieldType::Date: {
        // Only a QDate is taken, so date-like text is refused rather than parsed.
        if (value.typeId() != QMetaType::QDate)
            refuse(field, QStringLiteral("takes a date; \"%1\" is not one.").arg(value.toString()));
        const QDate date = value.toDate();
        if (date.year() < 1 || date.year() > 9999)
            refuse(field, QStringLiteral("takes dates of the years 1 to 9999; %1 is not one.")
                              .arg(QStringLiteral("%1-%2-%3")
                                       .arg(date.year())
                                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                                       .arg(date.day(), 2, 10, QLatin1Char('0'))));
        return toStored(value);
    }
    case FieldType::Logical:
        // Besides a bool, a Logical field takes the whole numbers 0 and 1, including the text "1";
        // 2 or "yes" is refused.
        if (value.typeId() != QMetaType::Bool) {
            qint64 number = -1;
            if (!isWholeNumber(value, &number) || (number != 0 && number != 1))
                refuse(field, QStringLiteral("takes True or False; \"%1\" is neither.")
                                  .arg(value.toString()));
            return QVariant(int(number));
        }
        return toStored(value);
    }
    // Field types without a case above fall through to the plain conversion unchanged.
    return toStored(value);
}

bool StoredValue::isBlank(const QVariant& value)
{
    // A value counts as blank by the same rule that makes toStored() return NULL.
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
    // Text that is not ISO gives an invalid QDate, which reads as no date.
    return QDate::fromString(stored.toString(), Qt::ISODate);
}

QVariant StoredValue::fromStored(const QVariant& stored, FieldType type)
{
    // Gives a null QVariant that still carries the field's type, so callers see an int, string,
    // date or bool that is null.
    const auto null = [](QMetaType::Type metaType) { return QVariant(QMetaType(metaType)); };
    switch (type) {
    case FieldType::Autoincrement:
    case FieldType::LongInteger:
        return stored.isNull() ? null(QMetaType::Int) : QVariant(stored.toInt());
    case FieldType::Alpha:
    case FieldType::Memo:
        return stored.isNull() ? null(QMetaType::QString) : QVariant(stored.toString());
    case FieldType::Date: {
        const QDate date = toDate(stored);
        return date.isValid() ? QVariant(date) : null(QMetaType::QDate);
    }
    case FieldType::Logical:
        return stored.isNull() ? null(QMetaType::Bool) : QVariant(stored.toInt() != 0);
    }
    return stored;
}
