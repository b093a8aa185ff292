#include "ReportData.h"

#include "core/AppError.h"

#include <QDate>
#include <QSet>
#include <numeric>

namespace {
int requireColumn(const DataTable& table, const QString& field, const QString& dataset)
{
    const int index = table.column(field);
    if (index < 0)
        throw AppError(
            QStringLiteral("The report's dataset \"%1\" has no field \"%2\".").arg(dataset, field));
    return index;
}

// Row indexes by key text, first row first; rows with a null key are left out.
QHash<QString, QList<int>> groupByKey(const DataTable& table, int column)
{
    QHash<QString, QList<int>> groups;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QString key = ReportData::keyText(table.row(row).at(column));
        if (!key.isEmpty())
            groups[key].append(row);
    }
    return groups;
}

// QDate(year, month, day) for a year of our era, without the calendar's general path: the
// same days valid (none in year 0) and the same Julian day.
QDate gregorianDate(unsigned year, unsigned month, unsigned day)
{
    static constexpr unsigned Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > Days[month - 1]) {
        const bool leapDay = year > 0 && month == 2 && day == 29 && year % 4 == 0 &&
                             (year % 100 != 0 || year % 400 == 0);
        if (!leapDay)
            return {};
    }
    // March first: the leap day ends the year.
    const unsigned early = month <= 2 ? 1 : 0;
    const unsigned y = year + 4800 - early;
    const unsigned m = month + 12 * early - 3;
    return QDate::fromJulianDay(
        qint64(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400) - 32045);
}

// The date of an ISO date text. Stored dates are mostly plain "yyyy-MM-dd": read digit by
// digit, they spare Qt's general parsing, to the same result.
QDate isoDate(QStringView text)
{
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        // A digit's value; any other character's comes out above 9.
        const auto digit = [&text](qsizetype i) { return unsigned(text[i].unicode()) - u'0'; };
        const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
        const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
        if (y0 <= 9 && y1 <= 9 && y2 <= 9 && y3 <= 9 && m0 <= 9 && m1 <= 9 && d0 <= 9 && d1 <= 9)
            return gregorianDate(y0 * 1000 + y1 * 100 + y2 * 10 + y3, m0 * 10 + m1, d0 * 10 + d1);
    }
    return QDate::fromString(text, Qt::ISODate);
}

QVariant dateValue(QDate date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

QDate isoDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return isoDate(QStringView(*static_cast<const QString*>(value.constData())));
    return QDate::fromString(value.toString(), Qt::ISODate);
}

void convertDates(DataTable& table, const DatasetDefinition& definition)
{
    for (const QString& field : definition.dateFields) {
        const int column = requireColumn(table, field, definition.name);
        for (int row = 0; row < table.rowCount(); ++row) {
            QVariant& value = table.row(row)[column];
            // Null stays null; the reader may have read the text as a date already.
            if (value.typeId() == QMetaType::QDate || !value.isValid())
                continue;
            value = dateValue(isoDate(value));
        }
    }
}

// Adds the columns of the lookups, then of the calculated fields, growing the rows once. A
// lookup's key must be there before its own column, as when the columns are added in turn.
void addColumns(DataTable& table, const DatasetDefinition& definition)
{
    QStringList columns;
    for (const LookupField& lookup : definition.lookups) {
        if (!columns.contains(lookup.keyField))
            requireColumn(table, lookup.keyField, definition.name);
        columns.append(lookup.name);
    }
    for (const CalculatedField& calculated : definition.calculated)
        columns.append(calculated.name);
    table.addColumns(columns);
}

// Lookups that read the same table by the same keys share one read.
struct LookupGroup
{
    QString table;
    QString keyField;
    QString sourceKey;
    QStringList fields;
    QList<QPair<int, int>> targets; // (column in the rows, index in fields)
};

void applyLookups(DataTable& table, const DatasetDefinition& definition,
                  const ReportData::LookupReader& reader)
{
    QList<LookupGroup> groups;
    for (const LookupField& lookup : definition.lookups) {
        requireColumn(table, lookup.keyField, definition.name);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const LookupGroup& g) {
            return g.table == lookup.table && g.keyField == lookup.keyField &&
                   g.sourceKey == lookup.sourceKey;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(),
                                  {lookup.table, lookup.keyField, lookup.sourceKey, {}, {}});
        if (!group->fields.contains(lookup.sourceField))
            group->fields.append(lookup.sourceField);
        group->targets.append(
            {table.addColumn(lookup.name), int(group->fields.indexOf(lookup.sourceField))});
    }
    for (const LookupGroup& group : groups) {
        const int key = table.column(group.keyField);
        const QVariantList keys = ReportData::distinctKeys(table, key);
        const QHash<QString, QVector<QVariant>> found =
            keys.isEmpty() ? QHash<QString, QVector<QVariant>>()
                           : reader(group.table, group.sourceKey, group.fields, keys);
        for (int row = 0; row < table.rowCount(); ++row) {
            const auto it = found.constFind(ReportData::keyText(table.row(row).at(key)));
            for (const auto& [column, field] : group.targets)
                table.row(row)[column] = it == found.constEnd() ? QVariant() : it->value(field);
        }
    }
}

// Looks rows up in tables held in memory.
ReportData::LookupReader memoryReader(const QHash<QString, DataTable>& tables)
{
    return [&tables](const QString& name, const QString& keyField, const QStringList& fields,
                     const QVariantList& keys) {
        const auto found = tables.constFind(name);
        if (found == tables.constEnd())
            throw AppError(QStringLiteral("The report has no table \"%1\".").arg(name));
        const DataTable& source = *found;
        const int key = requireColumn(source, keyField, name);
        QList<int> columns;
        for (const QString& field : fields)
            columns.append(requireColumn(source, field, name));
        QSet<QString> wanted;
        for (const QVariant& value : keys)
            wanted.insert(ReportData::keyText(value));
        QHash<QString, QVector<QVariant>> rows;
        for (int row = 0; row < source.rowCount(); ++row) {
            const QString text = ReportData::keyText(source.row(row).at(key));
            if (!wanted.contains(text) || rows.contains(text))
                continue;
            QVector<QVariant> values;
            for (int column : columns)
                values.append(source.row(row).at(column));
            rows.insert(text, values);
        }
        return rows;
    };
}
} // namespace

QVariant ReportData::dateOfText(QStringView text)
{
    return dateValue(isoDate(text));
}

QString ReportData::keyText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}

QVariantList ReportData::distinctKeys(const DataTable& table, int column)
{
    QVariantList keys;
    QSet<QString> seen;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QVariant& value = table.row(row).at(column);
        const QString text = keyText(value);
        if (!text.isEmpty() && !seen.contains(text)) {
            seen.insert(text);
            keys.append(value);
        }
    }
    return keys;
}

ReportData ReportData::build(const QList<DatasetDefinition>& datasets,
                             QHash<QString, DataTable> tables)
{
    ReportData data;
    const LookupReader reader = memoryReader(tables);
    for (const DatasetDefinition& definition : datasets) {
        const auto found = tables.constFind(definition.name);
        if (found == tables.constEnd())
            throw AppError(
                QStringLiteral("The report's dataset \"%1\" was not read.").arg(definition.name));
        data.add(definition, *found, reader);
    }
    return data;
}

void ReportData::add(const DatasetDefinition& definition, DataTable table,
                     const LookupReader& lookups)
{
    convertDates(table, definition);

    // Each detail row's master row, so calculated fields and filters can read the master.
    const DataTable* masterTable = nullptr;
    QList<int> masterRowOf;
    int masterColumn = -1;
    if (!definition.master.isEmpty()) {
        masterTable = &entry(definition.master).table;
        masterColumn = requireColumn(*masterTable, definition.masterField, definition.master);
        const int link = requireColumn(table, definition.linkField, definition.name);
        const QHash<QString, QList<int>> masters = groupByKey(*masterTable, masterColumn);
        // Rows without a master row never print; dropping them first spares their lookups
        // and calculations, which may then rely on the master.
        QList<int> kept;
        for (int row = 0; row < table.rowCount(); ++row) {
            const auto it = masters.constFind(keyText(table.row(row).at(link)));
            if (it != masters.constEnd()) {
                kept.append(row);
                masterRowOf.append(it->first());
            }
        }
        table.keepRows(kept);
    }
    auto forEachRow = [&](const auto& visit) {
        for (int row = 0; row < table.rowCount(); ++row) {
            if (masterTable) {
                const RecordView master(*masterTable, masterRowOf[row]);
                visit(row, RecordView(table, row, &master));
            } else {
                visit(row, RecordView(table, row));
            }
        }
    };

    addColumns(table, definition);
    applyLookups(table, definition, lookups);
    for (const CalculatedField& calculated : definition.calculated) {
        const int target = table.addColumn(calculated.name);
        forEachRow([&](int row, const RecordView& view) {
            table.row(row)[target] = calculated.compute(view);
        });
    }
    if (definition.filter) {
        QList<int> kept;
        forEachRow([&](int row, const RecordView& view) {
            if (definition.filter(view))
                kept.append(row);
        });
        table.keepRows(kept);
    }

    Entry added{std::move(table), definition.master, {}};
    if (masterTable) {
        const QHash<QString, QList<int>> groups =
            groupByKey(added.table, added.table.column(definition.linkField));
        added.children.resize(masterTable->rowCount());
        for (int row = 0; row < masterTable->rowCount(); ++row)
            added.children[row] = groups.value(keyText(masterTable->row(row).at(masterColumn)));
    }
    m_entries.insert(definition.name, std::move(added));
}

const ReportData::Entry& ReportData::entry(const QString& dataset) const
{
    const auto it = m_entries.constFind(dataset);
    if (it == m_entries.constEnd())
        throw AppError(QStringLiteral("The report has no dataset \"%1\".").arg(dataset));
    return *it;
}

const DataTable& ReportData::table(const QString& dataset) const
{
    return entry(dataset).table;
}

QString ReportData::masterOf(const QString& dataset) const
{
    return entry(dataset).master;
}

QList<int> ReportData::rows(const QString& dataset, int masterRow) const
{
    const Entry& found = entry(dataset);
    if (found.master.isEmpty()) {
        QList<int> all(found.table.rowCount());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    return masterRow >= 0 && masterRow < found.children.size() ? found.children.at(masterRow)
                                                               : QList<int>();
}
