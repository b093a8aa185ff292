#include "ReportFetcher.h"

#include "core/AppError.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {
[[noreturn]] void fail(const QSqlError& error)
{
    throw AppError(QStringLiteral("The report's data could not be read: %1").arg(error.text()));
}
} // namespace

namespace ReportFetcher {

DataTable read(const QSqlDatabase& database, const QString& sql, const QVariantList& params)
{
    if (!database.isOpen())
        throw AppError(QStringLiteral("The report's data could not be read: the database is "
                                      "not open."));
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(query.lastError());
    for (const QVariant& value : params)
        query.addBindValue(value);
    if (!query.exec())
        fail(query.lastError());

    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i));
    DataTable table(fields);
    while (query.next()) {
        QVector<QVariant> values(record.count());
        for (int i = 0; i < record.count(); ++i)
            values[i] = query.value(i);
        table.appendRow(std::move(values));
    }
    // A step that fails half-way ends next() like the last row; it must not pass as all rows.
    if (query.lastError().isValid())
        fail(query.lastError());
    return table;
}

ReportData fetch(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets)
{
    QHash<QString, DataTable> tables;
    for (const DatasetDefinition& definition : datasets)
        tables.insert(definition.name, read(database, definition.sql, definition.params));
    return ReportData::build(datasets, std::move(tables));
}

} // namespace ReportFetcher
