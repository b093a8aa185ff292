/*
 * Converts memo and date members between a record object's types and the value forms, and supplies
 * the lookup descriptors for the keyed drop-downs. Each descriptor is a function-local static,
 * built on the first call and returned by reference thereafter.
 */
#include "FieldDescriptor.h"

QStringList ObjectMember::linesOf(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one trailing empty entry is dropped: "a\nb\n" gives ["a","b"], while "\n" splits to
    // ["",""] and gives [""].
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QVariant ObjectMember::toValue(double v)
{
    // When DoubleToDate yields no date, the result is an invalid QDate, the value form of no date.
    return DoubleToDate(v).value_or(QDate());
}

void ObjectMember::fromValue(double& m, const QVariant& v)
{
    const QDate date = v.toDate();
    // An invalid or non-date variant is stored as nullopt; DateToDouble decides the day number,
    // and the range error documented on set comes from here.
    m = DateToDouble(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
}

const LookupDescriptor& VendorLookup()
{
    static const LookupDescriptor vendors{
        QStringLiteral("Vendors"), QStringLiteral("ID"), QStringLiteral("Organisation"),
        QStringLiteral("There is no vendor '%1'. Choose a vendor from the list")};
    return vendors;
}

const LookupDescriptor& MachineLookup()
{
    static const LookupDescriptor machines{
        QStringLiteral("Computers"), QStringLiteral("ID"), QStringLiteral("Name"),
        QStringLiteral("There is no machine '%1'. Choose a machine from the list")};
    return machines;
}

const LookupDescriptor& ProductLookup()
{
    static const LookupDescriptor products{
        QStringLiteral("SoftwareProducts"), QStringLiteral("ProductID"),
        QStringLiteral("ProductName"),
        QStringLiteral("There is no product '%1'. Choose a product from the list")};
    return products;
}

const LookupDescriptor& PartLookup()
{
    static const LookupDescriptor parts{
        QStringLiteral("Components"), QStringLiteral("ID"), QStringLiteral("Description"),
        QStringLiteral("There is no part '%1'. Choose a part from the list")};
    return parts;
}

const LookupDescriptor& TemplateLookup()
{
    static const LookupDescriptor templates{
        QStringLiteral("DefaultComputers"), QStringLiteral("ID"), QStringLiteral("Description"),
        QStringLiteral("There is no template '%1'. Choose a template from the list")};
    return templates;
}
