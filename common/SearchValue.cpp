/*
 * Reads find-window text as a date or a whole number: each accepted date pattern is tried in turn,
 * and AppError is thrown with the text as typed when none fits.
 */
#include "SearchValue.h"

#include "core/AppError.h"
#include "ui/DateBox.h"

#include <QLocale>

QDate SearchValue::date(const QString& text)
{
    const QString trimmed = text.trimmed();
    QString boxFormat = DateBox::standardFormat();
    // Single-letter M and d read one or two digits in Qt, so both 3/7 and 03/07 pass.
    boxFormat.replace(QLatin1String("MM"), QLatin1String("M"));
    boxFormat.replace(QLatin1String("dd"), QLatin1String("d"));
    QDate date = QDate::fromString(trimmed, boxFormat);
    if (!date.isValid())
        date = QDate::fromString(trimmed, QStringLiteral("yyyy-MM-dd"));
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    if (!date.isValid() && shortFormat.contains(QLatin1String("yyyy")))
        date = QLocale().toDate(trimmed, shortFormat);
    if (!date.isValid())
        throw AppError(QStringLiteral("'%1' is not a valid date.").arg(text));
    return date;
}

int SearchValue::wholeNumber(const QString& text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok)
        throw AppError(QStringLiteral("'%1' is not a valid number.").arg(text));
    return number;
}
