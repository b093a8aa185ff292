#include "ReportData.h"

#include "core/AppError.h"

#include <QDate>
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

void convertDates(DataTable& table, const DatasetDefinition& definition)
{
    for (const QString& field : definition.dateFields) {
        const int column = requireColumn(table, field, definition.name);
        for (int row = 0; row < table.rowCount(); ++row) {
            QVariant& value = table.row(row)[column];
            if (value.typeId() == QMetaType::QDate)
                continue;
            const QDate date = QDate::fromString(value.toString(), Qt::ISODate);
            value = date.isValid() ? QVariant(date) : QVariant();
        }
    }
}
} // namespace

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

ReportData ReportData::build(const QList<DatasetDefinition>& datasets,
                             QHash<QString, DataTable> tables)
{
    ReportData data;
    for (const DatasetDefinition& definition : datasets) {
        auto found = tables.find(definition.name);
        if (found == tables.end())
            throw AppError(
                QStringLiteral("The report's dataset \"%1\" was not read.").arg(definition.name));
        data.add(definition, std::move(found.value()));
        tables.erase(found);
    }
    return data;
}

void ReportData::add(const DatasetDefinition& definition, DataTable table)
{
    convertDates(table, definition);

    // Each detail row's master row, so calculated fields and filters can read the master.
    const DataTable* masterTable = nullptr;
    QList<int> masterRowOf(table.rowCount(), -1);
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
                masterRowOf[kept.size() - 1] = it->first();
            }
        }
        table.keepRows(kept);
        masterRowOf.resize(kept.size());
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

    for (const LookupField& lookup : definition.lookups) {
        const DataTable& source = entry(lookup.source).table;
        const int sourceKey = requireColumn(source, lookup.sourceKey, lookup.source);
        const int sourceField = requireColumn(source, lookup.sourceField, lookup.source);
        const QHash<QString, QList<int>> index = groupByKey(source, sourceKey);
        const int key = requireColumn(table, lookup.keyField, definition.name);
        const int target = table.addColumn(lookup.name);
        for (int row = 0; row < table.rowCount(); ++row) {
            const auto it = index.constFind(keyText(table.row(row).at(key)));
            table.row(row)[target] =
                it == index.constEnd() ? QVariant() : source.row(it->first()).at(sourceField);
        }
    }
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
