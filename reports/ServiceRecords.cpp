/*
 * Holds what the service reports share. The fixed column lists are the only names jobColumn() lets
 * into SQL. SelectJobs() reads the service log with its lookups joined in, and the item text
 * helpers turn a row into words. Conditions collects WHERE terms together with their values in the
 * same order. addRange() and addChosen() append to a Conditions, and the caller then passes its
 * clause() and params together to the query.
 */
#include "ServiceRecords.h"

#include "core/AppError.h"
#include "report/DataTable.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Item texts are cut to this many characters, with the machine's name counted in.
constexpr qsizetype ItemLength = 255;

// Keys are read as numbers; an empty key reads as 0, which counts as present.
bool present(const RecordView& row, const QString& key)
{
    // A negative key such as -1 counts as absent. toLongLong() gives 0 for an empty value, so an
    // empty key counts as present.
    return row.value(key).toLongLong() >= 0;
}

} // namespace

namespace ServiceRecords {

const QStringList& RangeColumns()
{
    static const QStringList columns = {QStringLiteral("Service Date"),
                                        QStringLiteral("Repair Date")};
    return columns;
}

const QStringList& ActivityOrderColumns()
{
    static const QStringList columns = {QStringLiteral("ID"), QStringLiteral("Repair Date"),
                                        QStringLiteral("Service Date")};
    return columns;
}

const QStringList& ServicingOrderColumns()
{
    static const QStringList columns = {QStringLiteral("ID"), QStringLiteral("VendorID"),
                                        QStringLiteral("Service Date")};
    return columns;
}

QString columnAt(const QStringList& columns, int index)
{
    // A combo box with no selection reports index -1, which gives an empty string; callers treat
    // empty as "no choice".
    return index >= 0 && index < columns.size() ? columns.at(index) : QString();
}

QString jobColumn(const QStringList& columns, const QString& column)
{
    // The check comes before any SQL text is built, so a name outside `columns` never reaches a
    // statement.
    if (!columns.contains(column))
        throw AppError(QStringLiteral("The report cannot use the column \"%1\".").arg(column));
    return jobColumn(column);
}

QString jobColumn(const QString& column)
{
    return QStringLiteral("s.\"") + column + QLatin1Char('"');
}

QString jobOrder(const QStringList& columns, const QString& column, SqlEngine engine)
{
    // SQLite puts NULL (no date) first; the server would put it last.
    return jobColumn(columns, column) +
           (engine == SqlEngine::PostgreSQL ? QStringLiteral(" NULLS FIRST") : QString());
}

QString SelectJobs(bool withContacts)
{
    QString sql = QStringLiteral(
        "SELECT s.*, c.\"Name\" AS \"Computer\", p.\"Description\" AS \"Component\", "
        "sp.\"ProductName\" AS \"Software\", sp.\"Publisher\" AS \"Publisher\", "
        "sp.\"Version\" AS \"Version\", v.\"Organisation\" AS \"Vendor\"");
    if (withContacts)
        sql += QStringLiteral(", v.\"Phone\" AS \"VendorPhone\", v.\"Fax\" AS \"VendorFax\", "
                              "v.\"Contact\" AS \"VendorContact\", "
                              "v.\"E-mail\" AS \"VendorEmail\"");
    // LEFT JOINs keep every service row even when a key matches no row; the looked-up columns of
    // that row are then null.
    return sql + QStringLiteral(
                     " FROM \"Service\" AS s"
                     " LEFT JOIN \"Computers\" AS c ON c.\"ID\" = s.\"ComputerID\""
                     " LEFT JOIN \"Components\" AS p ON p.\"ID\" = s.\"ItemID\""
                     " LEFT JOIN \"SoftwareProducts\" AS sp ON sp.\"ProductID\" = s.\"SoftwareID\""
                     " LEFT JOIN \"Vendors\" AS v ON v.\"ID\" = s.\"VendorID\"");
}

QString ProductText(const RecordView& row)
{
    // Only SoftwareID is checked. A product row that is gone leaves Publisher and Software empty,
    // so the text is the single blank between them.
    if (!present(row, QStringLiteral("SoftwareID")))
        return {};
    QString text = row.text(QStringLiteral("Publisher")) + QLatin1Char(' ') +
                   row.text(QStringLiteral("Software"));
    const QString version = row.text(QStringLiteral("Version"));
    if (!version.isEmpty())
        text += QStringLiteral(" version ") + version;
    return text;
}

QString ItemText(const RecordView& row, const QString& machine)
{
    if (!present(row, QStringLiteral("ComputerID")))
        return ItemTextWithoutMachine(row);
    QString item;
    // A part wins over a product; with neither key, `item` stays empty and the result is the
    // machine's name alone. For example, Component "Disk" and machine "PC1" give "Disk installed
    // on PC1".
    if (present(row, QStringLiteral("ItemID")))
        item = row.text(QStringLiteral("Component")) + QStringLiteral(" installed on ");
    else if (present(row, QStringLiteral("SoftwareID")))
        item = ProductText(row) + QStringLiteral(" installed in ");
    // The cut to 255 is applied after the machine's name is added, so a long name can be cut off
    // at the end.
    return (item + machine).left(ItemLength);
}

QString ItemTextWithoutMachine(const RecordView& row)
{
    if (present(row, QStringLiteral("ItemID")))
        return row.text(QStringLiteral("Component")).left(ItemLength);
    return ProductText(row).left(ItemLength);
}

void Conditions::add(const QString& term, const QVariantList& values)
{
    terms.append(term);
    // Appending a QVariantList adds each of its values, so params stays a flat list in placeholder
    // order.
    params.append(values);
}

QString Conditions::clause(bool continues) const
{
    if (terms.isEmpty())
        return {};
    // `continues` is for callers whose statement already has a WHERE of its own.
    return (continues ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
           terms.join(QStringLiteral(" AND "));
}

void addRange(Conditions& conditions, const DateRange& range, bool undatedBefore)
{
    // The column is checked only when a bound is given, so a range with no dates never throws.
    if (range.column.isEmpty() || (!range.after && !range.before))
        return;
    const QString column = jobColumn(RangeColumns(), range.column);
    if (range.after)
        conditions.add(column + QStringLiteral(" > ?"), {range.after->toString(Qt::ISODate)});
    if (range.before) {
        // arg() fills both %1 with the column, giving for example (s."Repair Date" IS NULL OR
        // s."Repair Date" < ?).
        const QString term = undatedBefore ? QStringLiteral("(%1 IS NULL OR %1 < ?)").arg(column)
                                           : column + QStringLiteral(" < ?");
        conditions.add(term, {range.before->toString(Qt::ISODate)});
    }
}

KeyList keyInList(const QString& quotedKey, const QList<qint64>& keys, SqlEngine engine)
{
    // Keys 1, 2 and 3 give the literal {1,2,3}, which is bound as one parameter and cast to
    // bigint[].
    if (engine == SqlEngine::PostgreSQL) {
        QStringList numbers;
        for (const qint64 key : keys)
            numbers.append(QString::number(key));
        return {quotedKey + QStringLiteral(" = ANY(CAST(? AS bigint[]))"),
                QLatin1Char('{') + numbers.join(QLatin1Char(',')) + QLatin1Char('}')};
    }
    // On SQLite the same keys give the compact JSON text [1,2,3], and json_each() reads its
    // elements as value. In both cases the statement has a single placeholder, whatever the number
    // of keys.
    QJsonArray array;
    for (const qint64 key : keys)
        array.append(key);
    return {quotedKey + QStringLiteral(" IN (SELECT value FROM json_each(?))"),
            QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact))};
}

void addChosen(Conditions& conditions, const QString& quotedKey, const TInventoryItems& items,
               SqlEngine engine)
{
    // With no items chosen no term is added, so every row is included.
    if (items.Count() == 0)
        return;
    QList<qint64> keys;
    for (const TInventoryItem* item : items)
        keys.append(item->ID);
    const KeyList list = keyInList(quotedKey, keys, engine);
    conditions.add(list.term, {list.value});
}

} // namespace ServiceRecords
