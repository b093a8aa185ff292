#include "ReportFetcher.h"

#include "core/AppError.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
[[noreturn]] void fail(const QString& reason)
{
    throw AppError(QStringLiteral("The report's data could not be read: %1").arg(reason));
}

QSqlQuery prepared(const QSqlDatabase& database, const QString& sql)
{
    if (!database.isOpen())
        fail(QStringLiteral("the database is not open."));
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError().text());
    return query;
}

// Runs the prepared query with the values bound and appends its rows; the first run names the
// table's columns.
void runInto(QSqlQuery& query, const QVariantList& params, DataTable& table, bool& named)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec())
        fail(query.lastError().text());
    const QSqlRecord record = query.record();
    if (!named) {
        for (int i = 0; i < record.count(); ++i)
            table.addColumn(record.fieldName(i));
        named = true;
    }
    while (query.next()) {
        QVector<QVariant> values(record.count());
        for (int i = 0; i < record.count(); ++i)
            values[i] = query.value(i);
        table.appendRow(std::move(values));
    }
    // A step that fails half-way ends next() like the last row; it must not pass as all rows.
    if (query.lastError().isValid())
        fail(query.lastError().text());
}

// A detail dataset's rows: its statement once per distinct key of its master, in the master's
// order, the key bound after the dataset's own values.
DataTable readDetail(const QSqlDatabase& database, const DatasetDefinition& definition,
                     const QHash<QString, DataTable>& read)
{
    const auto master = read.constFind(definition.master);
    if (master == read.constEnd())
        throw AppError(QStringLiteral("The report's dataset \"%1\" names a master that is not "
                                      "read before it.")
                           .arg(definition.name));
    const int keyColumn = master->column(definition.masterField);
    if (keyColumn < 0)
        throw AppError(QStringLiteral("The report's dataset \"%1\" has no field \"%2\".")
                           .arg(definition.master, definition.masterField));

    QSqlQuery query = prepared(database, definition.sql);
    DataTable table;
    bool named = false;
    QSet<QString> done;
    for (int row = 0; row < master->rowCount(); ++row) {
        const QVariant key = master->row(row).at(keyColumn);
        const QString text = ReportData::keyText(key);
        if (text.isEmpty() || done.contains(text))
            continue;
        done.insert(text);
        runInto(query, definition.params + QVariantList{key}, table, named);
    }
    if (!named) // no master row: the columns still come from the statement
        runInto(query, definition.params + QVariantList{QVariant()}, table, named);
    return table;
}
} // namespace

namespace ReportFetcher {

DataTable read(const QSqlDatabase& database, const QString& sql, const QVariantList& params)
{
    QSqlQuery query = prepared(database, sql);
    DataTable table;
    bool named = false;
    runInto(query, params, table, named);
    return table;
}

ReportData fetch(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets)
{
    QHash<QString, DataTable> tables;
    for (const DatasetDefinition& definition : datasets) {
        tables.insert(definition.name, definition.master.isEmpty()
                                           ? read(database, definition.sql, definition.params)
                                           : readDetail(database, definition, tables));
    }
    return ReportData::build(datasets, std::move(tables));
}

} // namespace ReportFetcher
