/*
 * Helpers for ObjectMember that split a text into lines and convert a stored double date to and
 * from a QVariant date, plus the shared vendor lookup descriptor.
 */
#include "FieldDescriptor.h"

QStringList ObjectMember::linesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // A trailing newline would leave an empty last item: "a\nb\n" gives two lines, not three.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QVariant ObjectMember::toValue(double v)
{
    return DoubleToDate(v).value_or(QDate());
}

void ObjectMember::fromValue(double& m, const QVariant& v)
{
    const QDate date = v.toDate();
    m = DateToDouble(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
}

const LookupDescriptor& VendorLookup()
{
    static const LookupDescriptor vendors{
        QStringLiteral("Vendors"), QStringLiteral("ID"), QStringLiteral("Organisation"),
        QStringLiteral("There is no vendor '%1'. Choose a vendor from the list")};
    return vendors;
}
