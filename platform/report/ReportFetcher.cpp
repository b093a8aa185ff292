#include "ReportFetcher.h"

#include "core/AppError.h"

#include <QSqlError>
#include <QSqlRecord>

namespace {
// Keys per statement: well under SQLite's limit on bound values.
constexpr int KeysPerStatement = 500;
const QString KeysToken = QStringLiteral("{keys}");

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

void execute(QSqlQuery& query, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        query.bindValue(i, params.at(i));
    if (!query.exec())
        fail(query.lastError().text());
}

QStringList fieldsOf(const QSqlQuery& query)
{
    const QSqlRecord record = query.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields.append(record.fieldName(i));
    return fields;
}

// Appends up to `count` rows (-1: all) of an executed query; false once it has no more.
bool readRows(QSqlQuery& query, DataTable& table, int count)
{
    const int columns = int(table.fields().size());
    for (int read = 0; count < 0 || read < count; ++read) {
        if (!query.next()) {
            // A step that fails half-way ends next() like the last row; it must not pass as
            // all rows.
            if (query.lastError().isValid())
                fail(query.lastError().text());
            return false;
        }
        QVector<QVariant> values(columns);
        for (int i = 0; i < columns; ++i)
            values[i] = query.value(i);
        table.appendRow(std::move(values));
    }
    return true;
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString placeholders(qsizetype count)
{
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(QLatin1String(", "));
}

} // namespace

ReportFetcher::ReportFetcher(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets,
                             const QString& bodyDataset)
    : m_database(database), m_datasets(datasets), m_body(bodyDataset)
{
    QStringList known;
    for (const DatasetDefinition& definition : m_datasets) {
        if (!definition.master.isEmpty() && !known.contains(definition.master))
            throw AppError(QStringLiteral("The report's dataset \"%1\" names a master that is "
                                          "not read before it.")
                               .arg(definition.name));
        if (!definition.master.isEmpty() && !definition.sql.contains(KeysToken))
            throw AppError(QStringLiteral("The report's dataset \"%1\" has no place for its "
                                          "master's keys.")
                               .arg(definition.name));
        known.append(definition.name);
    }
    for (const DatasetDefinition& definition : m_datasets) {
        if (!definition.master.isEmpty() || definition.name == m_body)
            continue;
        addWithDetails(m_fixed, definition, read(m_database, definition.sql, definition.params));
    }
    if (!m_body.isEmpty()) {
        const auto body =
            std::find_if(m_datasets.cbegin(), m_datasets.cend(),
                         [&](const DatasetDefinition& d) { return d.name == m_body; });
        if (body == m_datasets.cend())
            throw AppError(QStringLiteral("The report has no dataset \"%1\".").arg(m_body));
        m_bodyQuery = prepared(m_database, body->sql);
        execute(m_bodyQuery, body->params);
        m_bodyFields = fieldsOf(m_bodyQuery);
    }
}

std::optional<ReportData> ReportFetcher::next(int count)
{
    if (m_done)
        return std::nullopt;
    if (m_body.isEmpty()) {
        m_done = true;
        return m_fixed;
    }
    DataTable rows(m_bodyFields);
    m_done = !readRows(m_bodyQuery, rows, count);
    if (m_done)
        m_bodyQuery.finish();
    if (rows.rowCount() == 0 && m_started)
        return std::nullopt;
    m_started = true;
    ReportData data = m_fixed;
    for (const DatasetDefinition& definition : m_datasets) {
        if (definition.name == m_body) {
            addWithDetails(data, definition, rows);
            break;
        }
    }
    return data;
}

// Adds a dataset, then, in the order of their definitions, the details under it.
void ReportFetcher::addWithDetails(ReportData& data, const DatasetDefinition& definition,
                                   DataTable table)
{
    const auto reader = [this](const QString& name, const QString& keyField,
                               const QStringList& fields, const QVariantList& keys) {
        return lookUp(name, keyField, fields, keys);
    };
    data.add(definition, std::move(table), reader);
    for (const DatasetDefinition& detail : m_datasets) {
        if (detail.master == definition.name)
            addWithDetails(data, detail, readDetail(detail, data.table(definition.name)));
    }
}

// The detail's rows under the master's rows: its statement once per chunk of master keys.
DataTable ReportFetcher::readDetail(const DatasetDefinition& definition, const DataTable& master)
{
    const int keyColumn = master.column(definition.masterField);
    if (keyColumn < 0)
        throw AppError(QStringLiteral("The report's dataset \"%1\" has no field \"%2\".")
                           .arg(definition.master, definition.masterField));
    QVariantList keys = ReportData::distinctKeys(master, keyColumn);
    if (keys.isEmpty()) // no master row: the columns still come from the statement
        keys.append(QVariant());
    DataTable table;
    for (qsizetype from = 0; from < keys.size(); from += KeysPerStatement) {
        const QVariantList chunk = keys.mid(from, KeysPerStatement);
        QString sql = definition.sql;
        sql.replace(KeysToken, placeholders(chunk.size()));
        QSqlQuery query = prepared(m_database, sql);
        execute(query, definition.params + chunk);
        if (from == 0)
            table = DataTable(fieldsOf(query));
        readRows(query, table, -1);
    }
    return table;
}

QHash<QString, QVector<QVariant>> ReportFetcher::lookUp(const QString& table,
                                                        const QString& keyField,
                                                        const QStringList& fields,
                                                        const QVariantList& keys)
{
    QStringList columns{quoted(keyField)};
    for (const QString& field : fields)
        columns.append(quoted(field));
    QHash<QString, QVector<QVariant>> found;
    for (qsizetype from = 0; from < keys.size(); from += KeysPerStatement) {
        const QVariantList chunk = keys.mid(from, KeysPerStatement);
        QSqlQuery query =
            prepared(m_database, QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                                     .arg(columns.join(QLatin1String(", ")), quoted(table),
                                          quoted(keyField), placeholders(chunk.size())));
        execute(query, chunk);
        while (query.next()) {
            QVector<QVariant> values(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                values[i] = query.value(i + 1);
            found.insert(ReportData::keyText(query.value(0)), values);
        }
        if (query.lastError().isValid())
            fail(query.lastError().text());
    }
    return found;
}

ReportData ReportFetcher::fetch(const QSqlDatabase& database,
                                const QList<DatasetDefinition>& datasets)
{
    // Every dataset without master is read in full by the constructor.
    ReportFetcher fetcher(database, datasets, QString());
    return *fetcher.next(0);
}

DataTable ReportFetcher::read(const QSqlDatabase& database, const QString& sql,
                              const QVariantList& params)
{
    QSqlQuery query = prepared(database, sql);
    execute(query, params);
    DataTable table(fieldsOf(query));
    readRows(query, table, -1);
    return table;
}
