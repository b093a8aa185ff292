#include "ServiceSearch.h"

#include "SearchValue.h"
#include "core/AppError.h"
#include "db/SchemaBuilder.h"

namespace {

enum class ValueKind
{
    Text,
    Key,
    Date
};

enum class Compare
{
    Like,     // the text is a part of the column, in any letter case
    Contains, // the text is a part of the column, letter case as typed
    Equal
};

struct SearchField
{
    const char* entry;
    const char* column; // of "Service", or of the table named below
    Compare compare;
    ValueKind kind;
    // For a search by a name in another table: "Service"'s column holding that table's key.
    const char* serviceColumn = nullptr;
    const char* table = nullptr;
    const char* key = nullptr;
};

// Sorted as the list shows them. The lookup searches keep the text inside one statement: a
// key list built from a first query could not see a row added between the two.
constexpr SearchField SearchFields[] = {
    {"Component", "Description", Compare::Like, ValueKind::Text, "ItemID", "Components", "ID"},
    {"Computer", "Name", Compare::Like, ValueKind::Text, "ComputerID", "Computers", "ID"},
    {"Details", "Details", Compare::Contains, ValueKind::Text},
    {"Repair Date", "Repair Date", Compare::Equal, ValueKind::Date},
    {"Service Date", "Service Date", Compare::Equal, ValueKind::Date},
    {"Service Reference", "ID", Compare::Equal, ValueKind::Key},
    {"Software", "ProductName", Compare::Like, ValueKind::Text, "SoftwareID", "SoftwareProducts",
     "ProductID"},
    {"Technician", "Technician", Compare::Like, ValueKind::Text},
    {"Vendor", "Organisation", Compare::Like, ValueKind::Text, "VendorID", "Vendors", "ID"},
};

const QString TextParameter = QStringLiteral(":Text");

QString quoted(const char* identifier)
{
    return SchemaBuilder::quoted(QString::fromLatin1(identifier));
}

// The condition on the columns of "Service", with ":Text" as its one value.
QString conditionOf(const SearchField& f, SqlEngine engine)
{
    const QString column = quoted(f.column);
    QString condition;
    switch (f.compare) {
    case Compare::Like:
        condition = SchemaBuilder::likeMatch(
            column, QStringLiteral("'%' || %1 || '%'").arg(TextParameter), engine);
        break;
    case Compare::Contains:
        condition = SchemaBuilder::containsText(column, TextParameter, engine);
        break;
    case Compare::Equal:
        condition = column + QLatin1String(" = ") + TextParameter;
        break;
    }
    if (!f.table)
        return condition;
    return QStringLiteral("%1 IN (SELECT %2 FROM %3 WHERE %4)")
        .arg(quoted(f.serviceColumn), quoted(f.key), quoted(f.table), condition);
}

const SearchField& searchField(const QString& entry)
{
    for (const SearchField& f : SearchFields) {
        if (entry == QLatin1String(f.entry))
            return f;
    }
    throw AppError(QStringLiteral("There is no search by '%1'.").arg(entry));
}

QVariant valueOf(ValueKind kind, const QString& text)
{
    switch (kind) {
    case ValueKind::Key:
        return SearchValue::wholeNumber(text);
    case ValueKind::Date:
        return SearchValue::date(text);
    case ValueKind::Text:
        break;
    }
    return text;
}

} // namespace

QStringList ServiceSearch::fields()
{
    QStringList entries;
    for (const SearchField& f : SearchFields)
        entries << QString::fromLatin1(f.entry);
    return entries;
}

ServiceSearch::Statement ServiceSearch::statementFor(const QString& field, const QString& text,
                                                     SqlEngine engine)
{
    const SearchField& f = searchField(field);
    const QVariant value = valueOf(f.kind, text);
    return Statement{QStringLiteral("SELECT \"ID\" FROM \"Service\" WHERE %1 ORDER BY \"ID\"")
                         .arg(conditionOf(f, engine)),
                     {{TextParameter, value}}};
}
