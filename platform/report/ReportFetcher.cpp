#include "ReportFetcher.h"

#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/RowStatement.h"
#include "db/SchemaCheck.h"
#include "db/StoredValue.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <vector>

namespace {
// Keys per statement: well under SQLite's limit on bound values.
constexpr int KeysPerStatement = 500;
const QString KeysToken = QStringLiteral("{keys}");

const QString Reading = QStringLiteral("Reading the report's data");

[[noreturn]] void fail(const QString& reason)
{
    throw AppError(QStringLiteral("%1 failed: %2").arg(Reading, reason));
}

} // namespace

// The rows of one statement, read forward.
class ReportRows
{
public:
    virtual ~ReportRows() = default;
    virtual QStringList columnNames() const = 0;
    // The next row into `values`; false after the last. Throws AppError.
    virtual bool next(QVariantList& values) = 0;
};

// Where the statements run.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    // A statement run with its values; throws AppError when it fails.
    virtual std::unique_ptr<ReportRows> run(const QString& sql, const QVariantList& params) = 0;
    // The same for the body's statement, read a batch at a time over a long while.
    virtual std::unique_ptr<ReportRows> runLong(const QString& sql, const QVariantList& params)
    {
        return run(sql, params);
    }
    // Throws when a table the datasets read has a damaged page.
    virtual void checkPages(const QList<DatasetDefinition>&) {}
};

namespace {

// ---- SQLite: statements on the caller's handle, rows straight from SQLite without Qt's copy
// of each row.

class SqliteRows : public ReportRows
{
public:
    SqliteRows(sqlite3* handle, const QString& sql, const QVariantList& params)
        : m_statement(handle, sql, Reading)
    {
        m_statement.bind(params);
    }
    QStringList columnNames() const override { return m_statement.columnNames(); }
    bool next(QVariantList& values) override { return m_statement.next(values, Reading); }

private:
    RowStatement m_statement;
};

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

class SqliteSource : public ReportSource
{
public:
    explicit SqliteSource(sqlite3* handle) : m_handle(handle) {}
    std::unique_ptr<ReportRows> run(const QString& sql, const QVariantList& params) override
    {
        return std::make_unique<SqliteRows>(m_handle, sql, params);
    }
    // SQLite reads many a damaged page without a word (a row left out, a row of blanks, a list
    // that stops early), where the table check finds it: the report checks first.
    void checkPages(const QList<DatasetDefinition>& datasets) override
    {
        SchemaCheck::requireSoundPages(m_handle, tablesRead(m_handle, datasets), Reading);
    }

private:
    sqlite3* m_handle;
};

// ---- A server: a libpq connection of the fetcher's own.

struct ResultFree
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

struct ConnectionFree
{
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

// Type oids of the server's catalogue (pg_type), fixed since long.
enum : Oid
{
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    NumericOid = 1700,
};

// One value as SQLite would give it: integers as qlonglong, other numbers as double.
QVariant serverValue(const PGresult* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return {};
    const char* text = PQgetvalue(result, row, column);
    const int length = PQgetlength(result, row, column);
    switch (PQftype(result, column)) {
    case BoolOid:
        return qlonglong(text[0] == 't' ? 1 : 0);
    case Int2Oid:
    case Int4Oid:
    case Int8Oid:
    case OidOid:
        return QByteArray::fromRawData(text, length).toLongLong();
    case Float4Oid:
    case Float8Oid:
        return QByteArray::fromRawData(text, length).toDouble();
    case NumericOid: {
        // A sum of integers is numeric on the server, an integer on SQLite.
        bool whole = false;
        const qlonglong number = QByteArray::fromRawData(text, length).toLongLong(&whole);
        if (whole)
            return number;
        return QByteArray::fromRawData(text, length).toDouble();
    }
    case ByteaOid: {
        const QByteArray escaped = QByteArray::fromRawData(text, length);
        return escaped.startsWith("\\x") ? QByteArray::fromHex(escaped.mid(2)) : escaped;
    }
    default:
        return QString::fromUtf8(text, length);
    }
}

// The rows of a result held in full.
class ServerRows : public ReportRows
{
public:
    explicit ServerRows(Result result) : m_result(std::move(result)) {}
    QStringList columnNames() const override
    {
        QStringList names;
        for (int column = 0; column < PQnfields(m_result.get()); ++column)
            names.append(QString::fromUtf8(PQfname(m_result.get(), column)));
        return names;
    }
    bool next(QVariantList& values) override
    {
        if (m_row >= PQntuples(m_result.get()))
            return false;
        const int columns = PQnfields(m_result.get());
        values.clear();
        values.reserve(columns);
        for (int column = 0; column < columns; ++column)
            values.append(serverValue(m_result.get(), m_row, column));
        ++m_row;
        return true;
    }

protected:
    void replace(Result result)
    {
        m_result = std::move(result);
        m_row = 0;
    }
    bool usedUp() const { return m_row >= PQntuples(m_result.get()); }
    int size() const { return PQntuples(m_result.get()); }

private:
    Result m_result;
    int m_row = 0;
};

// "?" placeholders as the server numbers them ($1, $2, ...); quoted text and names are kept.
QByteArray numberedPlaceholders(const QString& sql)
{
    QString numbered;
    numbered.reserve(sql.size() + 16);
    QChar quote;
    int count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('?')) {
            numbered += QLatin1Char('$') + QString::number(++count);
            continue;
        }
        numbered += c;
    }
    return numbered.toUtf8();
}

// Values bound as the store binds them, in the server's text form; bytes go as binary.
struct ServerParams
{
    explicit ServerParams(const QVariantList& params)
    {
        for (const QVariant& param : params) {
            const QVariant stored = StoredValue::toStored(param);
            Oid type = 0; // the server infers it from where the value goes
            int format = 0;
            QByteArray bytes;
            switch (stored.typeId()) {
            case QMetaType::Bool:
                bytes = stored.toBool() ? "1" : "0";
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                bytes = QByteArray::number(stored.toDouble(), 'g', 17);
                break;
            case QMetaType::QByteArray:
                bytes = stored.toByteArray();
                type = ByteaOid;
                format = 1;
                break;
            default:
                bytes = stored.toString().toUtf8();
            }
            null.push_back(stored.isNull());
            texts.push_back(std::move(bytes));
            types.push_back(type);
            formats.push_back(format);
        }
        for (std::size_t i = 0; i < texts.size(); ++i) {
            values.push_back(null[i] ? nullptr : texts[i].constData());
            lengths.push_back(int(texts[i].size()));
        }
    }
    int count() const { return int(values.size()); }

    std::vector<QByteArray> texts;
    std::vector<bool> null;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<Oid> types;
    std::vector<int> formats;
};

QString serverText(PGconn* connection, const PGresult* result = nullptr)
{
    const char* message = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    // The first line, as the rest of the system shows the server's complaints.
    return QString::fromUtf8(message).trimmed().section(QLatin1Char('\n'), 0, 0);
}

// The copy of a Qt connection's settings, for a connection of the fetcher's own: the same
// server, database, user, program name and security.
std::unique_ptr<PGconn, ConnectionFree> connectLike(PGconn* model)
{
    PQconninfoOption* options = PQconninfo(model);
    if (!options)
        fail(QStringLiteral("out of memory."));
    const auto freed = qScopeGuard([options] { PQconninfoFree(options); });
    std::vector<const char*> keywords;
    std::vector<const char*> values;
    for (PQconninfoOption* option = options; option->keyword; ++option) {
        if (option->val && *option->val && qstrcmp(option->keyword, "client_encoding") != 0) {
            keywords.push_back(option->keyword);
            values.push_back(option->val);
        }
    }
    // Text comes and goes as UTF-8, whatever the server's default.
    keywords.push_back("client_encoding");
    values.push_back("UTF8");
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    std::unique_ptr<PGconn, ConnectionFree> connection(
        PQconnectdbParams(keywords.data(), values.data(), 0));
    if (!connection || PQstatus(connection.get()) != CONNECTION_OK)
        fail(connection ? serverText(connection.get()) : QStringLiteral("out of memory."));
    return connection;
}

class ServerSource;

// The body's rows through a cursor, a good many rows per round trip.
class ServerCursor : public ServerRows
{
public:
    static constexpr int RowsPerFetch = 2000;

    ServerCursor(ServerSource& source, QByteArray name, Result first)
        : ServerRows(std::move(first)), m_source(source), m_name(std::move(name))
    {
        m_ended = size() < RowsPerFetch;
    }
    bool next(QVariantList& values) override;

private:
    ServerSource& m_source;
    QByteArray m_name;
    bool m_ended = false;
};

class ServerSource : public ReportSource
{
public:
    explicit ServerSource(PGconn* model) : m_connection(connectLike(model))
    {
        // One snapshot for every statement, batch after batch; a report only reads.
        command("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    }

    std::unique_ptr<ReportRows> run(const QString& sql, const QVariantList& params) override
    {
        return std::make_unique<ServerRows>(query(numberedPlaceholders(sql), params));
    }

    std::unique_ptr<ReportRows> runLong(const QString& sql, const QVariantList& params) override
    {
        const QByteArray name = "report_rows_" + QByteArray::number(++m_cursors);
        query("DECLARE " + name + " NO SCROLL CURSOR FOR " + numberedPlaceholders(sql), params);
        return std::make_unique<ServerCursor>(*this, name, fetch(name));
    }

    Result fetch(const QByteArray& cursor)
    {
        return query("FETCH FORWARD " + QByteArray::number(ServerCursor::RowsPerFetch) + " FROM " +
                         cursor,
                     {});
    }

private:
    void command(const char* sql) { query(sql, {}); }

    Result query(const QByteArray& sql, const QVariantList& params)
    {
        const ServerParams values(params);
        Result result(PQexecParams(m_connection.get(), sql.constData(), values.count(),
                                   values.types.data(), values.values.data(), values.lengths.data(),
                                   values.formats.data(), 0));
        if (!result)
            fail(serverText(m_connection.get()));
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
            fail(serverText(m_connection.get(), result.get()));
        return result;
    }

    std::unique_ptr<PGconn, ConnectionFree> m_connection;
    int m_cursors = 0;
};

bool ServerCursor::next(QVariantList& values)
{
    if (usedUp()) {
        if (m_ended)
            return false;
        replace(m_source.fetch(m_name));
        m_ended = size() < RowsPerFetch;
        if (usedUp())
            return false;
    }
    return ServerRows::next(values);
}

PGconn* serverHandleOf(const QSqlDatabase& database)
{
    if (!database.isOpen() || !database.driver())
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // Qt names the type by libpq's struct or its typedef, as its build declared it.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

std::unique_ptr<ReportSource> sourceFor(const QSqlDatabase& database)
{
    if (sqlite3* handle = DatabaseConnection::handleOf(database))
        return std::make_unique<SqliteSource>(handle);
    if (PGconn* server = serverHandleOf(database))
        return std::make_unique<ServerSource>(server);
    fail(QStringLiteral("the database is not open."));
}

// Appends up to `count` rows (-1: all) of a statement; false once it has no more.
bool readRows(ReportRows& statement, DataTable& table, int count)
{
    for (int read = 0; count < 0 || read < count; ++read) {
        QVariantList values;
        if (!statement.next(values))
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

QString placeholders(qsizetype count)
{
    QStringList marks(count, QStringLiteral("?"));
    return marks.join(QLatin1String(", "));
}

DataTable readAll(ReportSource& source, const QString& sql, const QVariantList& params)
{
    const std::unique_ptr<ReportRows> statement = source.run(sql, params);
    DataTable table(statement->columnNames());
    readRows(*statement, table, -1);
    return table;
}

} // namespace

ReportFetcher::ReportFetcher(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets,
                             const QString& bodyDataset)
    : m_datasets(datasets), m_body(bodyDataset)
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
    m_source = sourceFor(database);
    m_source->checkPages(m_datasets);
    for (const DatasetDefinition& definition : m_datasets) {
        if (!definition.master.isEmpty() || definition.name == m_body)
            continue;
        addWithDetails(m_fixed, definition, readAll(*m_source, definition.sql, definition.params));
    }
    if (!m_body.isEmpty()) {
        const auto body =
            std::find_if(m_datasets.cbegin(), m_datasets.cend(),
                         [&](const DatasetDefinition& d) { return d.name == m_body; });
        if (body == m_datasets.cend())
            throw AppError(QStringLiteral("The report has no dataset \"%1\".").arg(m_body));
        m_bodyStatement = m_source->runLong(body->sql, body->params);
        m_bodyFields = m_bodyStatement->columnNames();
    }
}

ReportFetcher::~ReportFetcher()
{
    // The statements go before the connection they read.
    m_bodyStatement.reset();
    m_source.reset();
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
        const std::unique_ptr<ReportRows> statement = m_source->run(sql, definition.params + chunk);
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
        const std::unique_ptr<ReportRows> statement =
            m_source->run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 IN (%4)")
                              .arg(columns.join(QLatin1String(", ")), quoted(table),
                                   quoted(keyField), placeholders(chunk.size())),
                          chunk);
        QVariantList row;
        while (statement->next(row)) {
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
    return readAll(*sourceFor(database), sql, params);
}
