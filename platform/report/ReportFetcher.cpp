#include "ReportFetcher.h"

#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/RowStatement.h"
#include "db/SchemaCheck.h"

#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

namespace {
// Keys per statement: well under SQLite's limit on bound values.
constexpr int KeysPerStatement = 500;
const QString KeysToken = QStringLiteral("{keys}");

const QString Reading = QStringLiteral("Reading the report's data");

[[noreturn]] void fail(const QString& reason)
{
    throw AppError(QStringLiteral("%1 failed: %2").arg(Reading, reason));
}

// A statement on the connection's SQLite handle, its values bound: rows come straight from
// SQLite, without Qt's copy of each row.
std::unique_ptr<RowStatement> prepared(const QSqlDatabase& database, const QString& sql,
                                       const QVariantList& params)
{
    sqlite3* handle = DatabaseConnection::handleOf(database);
    if (!handle)
        fail(QStringLiteral("the database is not open."));
    auto statement = std::make_unique<RowStatement>(handle, sql, Reading);
    statement->bind(params);
    return statement;
}

// Appends up to `count` rows (-1: all) of a statement; false once it has no more.
bool readRows(RowStatement& statement, DataTable& table, int count)
{
    for (int read = 0; count < 0 || read < count; ++read) {
        QVariantList values;
        if (!statement.next(values, Reading))
            return false;
        table.appendRow(std::move(values));
    }
    return true;
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

int collectTable(void* tables, int action, const char* table, const char*, const char* database,
                 const char*)
{
    if (action == SQLITE_READ && table && (!database || qstrcmp(database, "main") == 0))
        static_cast<QSet<QString>*>(tables)->insert(QString::fromUtf8(table));
    return SQLITE_OK;
}

// The tables the datasets' statements and lookups read, found by preparing each statement
// (nothing runs).
QStringList tablesRead(sqlite3* handle, const QList<DatasetDefinition>& datasets)
{
    QSet<QString> tables;
    sqlite3_set_authorizer(handle, &collectTable, &tables);
    const auto done = qScopeGuard([handle] { sqlite3_set_authorizer(handle, nullptr, nullptr); });
    for (const DatasetDefinition& definition : datasets) {
        const QByteArray sql =
            QString(definition.sql).replace(KeysToken, QLatin1String("NULL")).toUtf8();
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr);
        sqlite3_finalize(statement);
        for (const LookupField& lookup : definition.lookups)
            tables.insert(lookup.table);
    }
    QStringList sorted(tables.cbegin(), tables.cend());
    sorted.sort();
    return sorted;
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
    sqlite3* handle = DatabaseConnection::handleOf(m_database);
    if (!handle)
        fail(QStringLiteral("the database is not open."));
    // SQLite reads many a damaged page without a word (a row left out, a row of blanks, a list
    // that stops early), where the table check finds it: the report checks first.
    SchemaCheck::requireSoundPages(handle, tablesRead(handle, m_datasets), Reading);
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
        m_bodyStatement = prepared(m_database, body->sql, body->params);
        m_bodyFields = m_bodyStatement->columnNames();
    }
}

ReportFetcher::~ReportFetcher() = default;

std::optional<ReportData> ReportFetcher::next(int count)
{
    if (m_done)
        return std::nullopt;
    if (m_body.isEmpty()) {
        m_done = true;
        return m_fixed;
    }
    DataTable rows(m_bodyFields);
    m_done = !readRows(*m_bodyStatement, rows, count);
    if (m_done)
        m_bodyStatement.reset();
    if (rows.rowCount() == 0 && m_started)
        return std::nullopt;
    m_started = true;
    ReportData data = m_fixed;
    for (const DatasetDefinition& definition : m_datasets) {
        if (definition.name == m_body) {
            addWithDetails(data, definition, std::move(rows));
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
        const std::unique_ptr<RowStatement> statement =
            prepared(m_database, sql, definition.params + chunk);
        if (from == 0)
            table = DataTable(statement->columnNames());
        readRows(*statement, table, -1);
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
        const std::unique_ptr<RowStatement> statement =
            prepared(m_database,
                     QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                         .arg(columns.join(QLatin1String(", ")), quoted(table), quoted(keyField),
                              placeholders(chunk.size())),
                     chunk);
        QVariantList row;
        while (statement->next(row, Reading)) {
            const QString key = ReportData::keyText(row.takeFirst());
            found.insert(key, std::move(row));
        }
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
    const std::unique_ptr<RowStatement> statement = prepared(database, sql, params);
    DataTable table(statement->columnNames());
    readRows(*statement, table, -1);
    return table;
}
