#include "ServiceSearch.h"

#include "core/AppError.h"
#include "ui/DateBox.h"

#include <QDate>
#include <QLocale>

namespace {

enum class ValueKind
{
    Text,
    Key,
    Date
};

struct SearchField
{
    const char* entry;
    const char* condition; // on the columns of "Service", with ":Text" as its one value
    ValueKind kind;
};

// Sorted as the list shows them. The lookup searches keep the text inside one statement: a
// key list built from a first query could not see a row added between the two.
constexpr SearchField SearchFields[] = {
    {"Component",
     "\"ItemID\" IN (SELECT \"ID\" FROM \"Components\" "
     "WHERE \"Description\" LIKE '%' || :Text || '%')",
     ValueKind::Text},
    {"Computer",
     "\"ComputerID\" IN (SELECT \"ID\" FROM \"Computers\" "
     "WHERE \"Name\" LIKE '%' || :Text || '%')",
     ValueKind::Text},
    {"Details", "instr(\"Details\", :Text) > 0", ValueKind::Text},
    {"Repair Date", "\"Repair Date\" = :Text", ValueKind::Date},
    {"Service Date", "\"Service Date\" = :Text", ValueKind::Date},
    {"Service Reference", "\"ID\" = :Text", ValueKind::Key},
    {"Software",
     "\"SoftwareID\" IN (SELECT \"ProductID\" FROM \"SoftwareProducts\" "
     "WHERE \"ProductName\" LIKE '%' || :Text || '%')",
     ValueKind::Text},
    {"Technician", "\"Technician\" LIKE '%' || :Text || '%'", ValueKind::Text},
    {"Vendor",
     "\"VendorID\" IN (SELECT \"ID\" FROM \"Vendors\" "
     "WHERE \"Organisation\" LIKE '%' || :Text || '%')",
     ValueKind::Text},
};

const SearchField& searchField(const QString& entry)
{
    for (const SearchField& f : SearchFields) {
        if (entry == QLatin1String(f.entry))
            return f;
    }
    throw AppError(QStringLiteral("There is no search by '%1'.").arg(entry));
}

std::optional<QVariant> valueOf(ValueKind kind, const QString& text)
{
    switch (kind) {
    case ValueKind::Text:
        return QVariant(text);
    case ValueKind::Key: {
        bool ok = false;
        const int key = text.trimmed().toInt(&ok);
        return ok ? std::optional<QVariant>(key) : std::nullopt;
    }
    case ValueKind::Date: {
        const std::optional<QDate> date = ServiceSearch::readDate(text);
        return date ? std::optional<QVariant>(*date) : std::nullopt;
    }
    }
    return std::nullopt;
}

} // namespace

QStringList ServiceSearch::fields()
{
    QStringList entries;
    for (const SearchField& f : SearchFields)
        entries << QString::fromLatin1(f.entry);
    return entries;
}

std::optional<QDate> ServiceSearch::readDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    QDate date = QDate::fromString(trimmed, DateBox::standardFormat());
    // A short format with a two-digit year would read 3/1/24 as 1924: that year is not
    // guessed, as the date boxes guess none.
    const QString shortFormat = QLocale().dateFormat(QLocale::ShortFormat);
    if (!date.isValid() && shortFormat.contains(QLatin1String("yyyy")))
        date = QLocale().toDate(trimmed, shortFormat);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<ServiceSearch::Statement> ServiceSearch::statementFor(const QString& field,
                                                                    const QString& text)
{
    const SearchField& f = searchField(field);
    const std::optional<QVariant> value = valueOf(f.kind, text);
    if (!value)
        return std::nullopt;
    return Statement{QStringLiteral("SELECT \"ID\" FROM \"Service\" WHERE %1 ORDER BY \"ID\"")
                         .arg(QLatin1String(f.condition)),
                     {{QStringLiteral(":Text"), *value}}};
}
