/*
 * Builds the report's data one dataset at a time: `add()` turns date fields into dates, keeps only
 * detail rows whose link key matches a master row, fills lookup columns from other tables,
 * computes calculated fields, applies the filter, and lists each master row's detail rows. Keys
 * are compared as their `keyText()`, so values of different numeric types can match. A detail
 * dataset reads its master's entry, so `build()` needs each master listed before its details, or
 * `entry()` throws.
 */
#include "ReportData.h"

#include "core/AppError.h"
#include "core/IsoDate.h"

#include <QDate>
#include <QSet>
#include <numeric>

namespace {
// Returns the column or throws `AppError` naming the dataset and field, so a missing field stops
// the build instead of yielding column -1.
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
        // A value whose key text is empty, such as an empty string, is left out like a null.
        const QString key = ReportData::keyText(table.row(row).at(column));
        if (!key.isEmpty())
            groups[key].append(row);
    }
    return groups;
}

// The date of an ISO date text. Stored dates are mostly plain "yyyy-MM-dd": read digit by
// digit, they spare Qt's general parsing, to the same result.
QDate isoDate(QStringView text)
{
    // Text that `IsoDate::read` does not accept still gets Qt's ISO parsing, so its result
    // decides.
    if (const std::optional<QDate> date = IsoDate::read(text))
        return *date;
    return QDate::fromString(text, Qt::ISODate);
}

QVariant dateValue(QDate date)
{
    // Text that is not a valid date becomes null rather than an invalid `QDate`.
    return date.isValid() ? QVariant(date) : QVariant();
}

QDate isoDate(const QVariant& value)
{
    // A held `QString` is read in place as a view; other types go through `toString()` first.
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
    // Names of the columns about to be added, so a lookup keyed on an earlier lookup's column is
    // not required to exist in the table yet.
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
        // Lookups with the same table, key field and source key land in one group, so the reader
        // is called once per group.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const LookupGroup& g) {
            return g.table == lookup.table && g.keyField == lookup.keyField &&
                   g.sourceKey == lookup.sourceKey;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(),
                                  {lookup.table, lookup.keyField, lookup.sourceKey, {}, {}});
        // A source field wanted by several lookups is read once: with lookups "City" and "Town"
        // both reading "city", fields is ["city"] and targets is [(City's column, 0), (Town's
        // column, 0)].
        if (!group->fields.contains(lookup.sourceField))
            group->fields.append(lookup.sourceField);
        group->targets.append(
            {table.addColumn(lookup.name), int(group->fields.indexOf(lookup.sourceField))});
    }
    for (const LookupGroup& group : groups) {
        // Groups run in the order of their first lookup, so a key that is another lookup's column
        // is filled only if that lookup's group came earlier.
        const int key = table.column(group.keyField);
        const QVariantList keys = ReportData::distinctKeys(table, key);
        // With no keys the reader is not called and every target column gets null.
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
    // The reader refers to `tables`, so it must not be used after that hash is gone.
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
            // Only keys asked for are kept, and the first source row with a key wins.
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
    // Null gives empty text, which the callers here take as no key.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        // Numeric and boolean values go through `toLongLong()`, so 5 held as int, unsigned or
        // double all give "5" and match, and true gives "1".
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
        // The first value of each key is kept with its own type, for the reader to look up.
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
    // Datasets are added in the order given, and each lookup reads the tables as they were passed
    // in.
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
        // The master must already be added: `entry()` throws otherwise.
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
                // With duplicate master keys, a detail row is linked to the first master row
                // holding that key.
                masterRowOf.append(it->first());
            }
        }
        table.keepRows(kept);
    }
    // `masterRowOf` lines up with the rows only until the filter's `keepRows()`, so this must not
    // be used after that.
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
        // Calculated fields are computed in their order, so one can read those before it.
        const int target = table.addColumn(calculated.name);
        forEachRow([&](int row, const RecordView& view) {
            table.row(row)[target] = calculated.compute(view);
        });
    }
    if (definition.filter) {
        QList<int> kept;
        forEachRow([&](int row, const RecordView& view) {
            // Rows the filter rejects are dropped before the children lists are built, so they
            // never print.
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
    // A dataset added twice under one name replaces the earlier entry.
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
        // A dataset without a master gives all its rows, 0 to rowCount() - 1, whatever `masterRow`
        // is.
        QList<int> all(found.table.rowCount());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    // A master row out of range gives no rows rather than throwing.
    return masterRow >= 0 && masterRow < found.children.size() ? found.children.at(masterRow)
                                                               : QList<int>();
}
