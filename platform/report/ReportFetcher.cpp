#include "ReportFetcher.h"

#include "WorkerFault.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/RowStatement.h"
#include "db/SchemaCheck.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QVarLengthArray>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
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
    // Rows read from now on may have the texts of these columns read as ReportData::add()
    // reads a date field's (ReportData::dateOfText), which add() then leaves as they are.
    virtual void readDates(const QList<int>& /*columns*/) {}
    // ReportFetcher::readAhead() and hold(), for the rows that can be read ahead.
    virtual void readAhead() {}
    virtual void hold() {}
};

// Where the statements run.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    // A statement run with its values; throws AppError when it fails.
    virtual std::unique_ptr<ReportRows> run(const QString& sql, const QVariantList& params) = 0;
    // The same for the body's statement, read a batch at a time over a long while; `alone`
    // when no other statement runs while it is read, so that its rows may be read ahead.
    virtual std::unique_ptr<ReportRows> runLong(const QString& sql, const QVariantList& params,
                                                bool /*alone*/)
    {
        return run(sql, params);
    }
    // Throws when a table the datasets read has a damaged page.
    virtual void checkPages(const QList<DatasetDefinition>&) {}
};

namespace {

// By column, the reader of each of `columns` as a date field's text (ReportData::dateOfText);
// none for the others.
QList<RowStatement::TextValue> dateReaders(const QList<int>& columns)
{
    QList<RowStatement::TextValue> readers;
    for (const int column : columns) {
        if (column >= readers.size())
            readers.resize(column + 1);
        readers[column] = &ReportData::dateOfText;
    }
    return readers;
}

// ---- SQLite: statements on the caller's handle, rows straight from SQLite without Qt's copy
// of each row.

// One statement's rows, on SQLite's handle or libpq's. On a server the statement runs at once
// (its first row read ahead): a refused statement fails here, as SQLite's prepare does, and
// the columns come with the rows rather than from a description asked for apart.
class StatementRows : public ReportRows
{
public:
    StatementRows(sqlite3* handle, const QString& sql, const QVariantList& params)
        : m_statement(handle, sql, Reading)
    {
        m_statement.bind(params);
    }
    StatementRows(PGconn* server, const QString& sql, const QVariantList& params)
        : m_statement(server, sql, Reading)
    {
        m_statement.bind(params);
        m_ahead = true;
        m_haveFirst = m_statement.next(m_first, Reading);
    }
    QStringList columnNames() const override { return m_statement.columnNames(); }
    bool next(QVariantList& values) override
    {
        if (m_ahead) {
            m_ahead = false;
            values = std::move(m_first);
            return m_haveFirst;
        }
        // The row's texts share one buffer: a string made for each text would cost an
        // allocation each.
        return m_statement.next(values, Reading, m_textValues);
    }
    void readDates(const QList<int>& columns) override { m_textValues = dateReaders(columns); }

private:
    RowStatement m_statement;
    QList<RowStatement::TextValue> m_textValues; // by column
    QVariantList m_first;
    bool m_ahead = false;
    bool m_haveFirst = false;
};

// The body's rows on SQLite, once allowed (readAhead()), stepped ahead on a thread of their
// own, which only steps the statement and copies each row's cells as SQLite gives them into
// chunks of rows; the reader (next()) makes the chunks' cells values. SQLite's handle serves one
// thread at a time: the thread steps only between readAhead() and hold(), and while no other
// statement runs on the handle, which is the caller's to see to. While held, next() steps on
// the reader's own thread.
//
// A failing step ends the chunk: the reader is given the rows before it, then its error.
class SteppedRows : public ReportRows
{
public:
    // Rows per chunk: a chunk's hand-over is paid once for these.
    static constexpr int ChunkRows = 256;
    // Chunks stepped ahead of the reader at most: the thread steps several in a row rather than
    // waiting for each one taken.
    static constexpr std::size_t ChunksAhead = 4;

    SteppedRows(sqlite3* handle, const QString& sql, const QVariantList& params)
        : m_statement(handle, sql, Reading)
    {
        m_statement.bind(params);
        m_columns = m_statement.columnNames();
    }
    ~SteppedRows() override
    {
        {
            const std::lock_guard guard(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    SteppedRows(const SteppedRows&) = delete;
    SteppedRows& operator=(const SteppedRows&) = delete;

    QStringList columnNames() const override { return m_columns; }

    bool next(QVariantList& values) override
    {
        while (!m_chunk || m_at == m_chunk->rows.rowCount()) {
            if (m_chunk && m_chunk->error)
                std::rethrow_exception(m_chunk->error);
            if (m_chunk && m_chunk->last)
                return false;
            takeChunk();
        }
        const int columns = m_chunk->rows.columnCount();
        QVarLengthArray<RowStatement::Row::Cell, 64> cells(columns);
        m_next = m_chunk->rows.read(m_next, cells.data());
        ++m_at;
        m_values.write(values, cells.constData(), columns, m_textValues);
        return true;
    }

    void readDates(const QList<int>& columns) override { m_textValues = dateReaders(columns); }

    // Throws when the thread cannot be started; the rows are then stepped as while held.
    void readAhead() override
    {
        {
            const std::lock_guard guard(m_lock);
            if (m_allowed || m_ended)
                return;
            if (!m_thread.joinable()) {
                WorkerFault::reach(WorkerFault::Point::StartStepping);
                m_thread = std::thread([this] { stepAhead(); });
            }
            m_allowed = true;
        }
        m_wake.notify_all();
    }

    void hold() override
    {
        std::unique_lock guard(m_lock);
        m_allowed = false;
        m_changed.wait(guard, [this] { return !m_stepping; });
    }

private:
    struct Chunk
    {
        RowStatement::CellRows rows;
        std::exception_ptr error; // after the rows
        bool last = false;        // no rows after these
    };

    // Steps up to a chunk's rows into `chunk`.
    void fill(Chunk& chunk)
    {
        chunk.rows.clear();
        chunk.error = nullptr;
        chunk.last = false;
        try {
            while (chunk.rows.rowCount() < ChunkRows) {
                if (!m_statement.next(chunk.rows, Reading)) {
                    chunk.last = true;
                    break;
                }
            }
        } catch (...) {
            chunk.error = std::current_exception();
            chunk.last = true;
        }
    }

    // The thread's loop: a chunk at a time while allowed and not too far ahead. A failure
    // outside a chunk's steps (no room for a chunk) ends the stepping and reaches the reader
    // after the chunks before it: leaving the thread, it would end the program.
    void stepAhead()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_wake.wait(guard, [this] {
                return m_stop ||
                       (m_allowed && !m_stepping && !m_ended && m_ready.size() < ChunksAhead);
            });
            if (m_stop)
                return;
            try {
                m_ready.push_back(stepChunk(guard));
            } catch (...) {
                m_failure = WorkerFault::caught(Reading);
                m_ended = true;
            }
            m_changed.notify_all();
        }
    }

    // The next chunk in m_chunk, the one before kept for its room; stepped here when the thread
    // is held and has none ready.
    void takeChunk()
    {
        std::unique_lock guard(m_lock);
        if (m_chunk)
            m_spare.push_back(std::move(m_chunk));
        m_changed.wait(
            guard, [this] { return !m_ready.empty() || m_failure || (!m_allowed && !m_stepping); });
        if (m_ready.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            m_chunk = stepChunk(guard);
        } else {
            m_chunk = std::move(m_ready.front());
            m_ready.pop_front();
            // Woken once half the chunks are taken, the thread steps several in a row.
            if (m_ready.size() <= ChunksAhead / 2)
                m_wake.notify_all();
        }
        m_at = 0;
        m_next = 0;
    }

    // A chunk stepped by the calling thread, which holds `guard` (m_lock) and holds it again
    // on return; the lock is let go while stepping.
    std::unique_ptr<Chunk> stepChunk(std::unique_lock<std::mutex>& guard)
    {
        std::unique_ptr<Chunk> chunk = spareChunk();
        m_stepping = true;
        guard.unlock();
        fill(*chunk);
        guard.lock();
        m_stepping = false;
        m_ended = chunk->last;
        return chunk;
    }

    std::unique_ptr<Chunk> spareChunk()
    {
        WorkerFault::reach(WorkerFault::Point::StepRows);
        if (m_spare.empty())
            return std::make_unique<Chunk>();
        std::unique_ptr<Chunk> chunk = std::move(m_spare.back());
        m_spare.pop_back();
        return chunk;
    }

    RowStatement m_statement; // used by one thread at a time: whichever is m_stepping
    QStringList m_columns;

    // The reader's.
    RowStatement::ValueWriter m_values;
    QList<RowStatement::TextValue> m_textValues; // by column
    std::unique_ptr<Chunk> m_chunk;              // the chunk being read
    int m_at = 0;                                // its next row
    qsizetype m_next = 0;                        // where that row starts

    std::mutex m_lock;
    std::condition_variable m_wake;    // the thread waits here for room or leave to step
    std::condition_variable m_changed; // the reader waits here for a chunk or the thread to stop
    std::deque<std::unique_ptr<Chunk>> m_ready;
    std::vector<std::unique_ptr<Chunk>> m_spare;
    bool m_allowed = false;  // the thread may step
    bool m_stepping = false; // a thread is inside the statement
    bool m_ended = false;    // the last chunk is stepped
    bool m_stop = false;
    std::exception_ptr m_failure; // what ended the thread's stepping, for the reader
    std::thread m_thread;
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
        return std::make_unique<StatementRows>(m_handle, sql, params);
    }
    std::unique_ptr<ReportRows> runLong(const QString& sql, const QVariantList& params,
                                        bool alone) override
    {
        if (alone)
            return std::make_unique<SteppedRows>(m_handle, sql, params);
        return run(sql, params);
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

// ---- A server: a libpq connection of the fetcher's own, its statements through RowStatement,
// which gives the rows SQLite would.

struct ConnectionFree
{
    void operator()(PGconn* connection) const { PQfinish(connection); }
};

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
    if (!connection)
        fail(QStringLiteral("out of memory."));
    if (PQstatus(connection.get()) != CONNECTION_OK)
        fail(QString::fromUtf8(PQerrorMessage(connection.get()))
                 .trimmed()
                 .section(QLatin1Char('\n'), 0, 0));
    return connection;
}

// The body's rows through a cursor, a good many rows per round trip (each run of the FETCH
// brings the next block).
class ServerCursor : public ReportRows
{
public:
    static constexpr int RowsPerFetch = 2000;

    ServerCursor(PGconn* connection, const QString& name)
        : m_fetch(connection,
                  QStringLiteral("FETCH FORWARD %1 FROM %2").arg(RowsPerFetch).arg(name), Reading)
    {
        // The first block now: a statement the server refuses fails here, and the columns
        // are known.
        m_ended = !fill();
    }
    QStringList columnNames() const override { return m_fetch.columnNames(); }
    bool next(QVariantList& values) override
    {
        if (m_next == m_block.size()) {
            if (m_ended)
                return false;
            m_ended = !fill();
            if (m_block.isEmpty())
                return false;
        }
        values = std::move(m_block[m_next++]);
        return true;
    }

private:
    // Reads the next block; false when it was the last.
    bool fill()
    {
        m_block.clear();
        m_next = 0;
        QVariantList row;
        while (m_fetch.next(row, Reading))
            m_block.append(std::move(row));
        return m_block.size() == RowsPerFetch;
    }

    RowStatement m_fetch;
    QList<QVariantList> m_block;
    qsizetype m_next = 0;
    bool m_ended = false;
};

class ServerSource : public ReportSource
{
public:
    explicit ServerSource(PGconn* model) : m_connection(connectLike(model))
    {
        // A lock wait (a repair rebuilding an index) ends as the program's own connections'
        // do. One snapshot for every statement, batch after batch; a report only reads.
        for (const QString& sql :
             {QStringLiteral("SET lock_timeout = %1").arg(DatabaseConnection::BusyTimeoutMs),
              QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")})
            RowStatement(m_connection.get(), sql, Reading).execute(Reading);
    }

    std::unique_ptr<ReportRows> run(const QString& sql, const QVariantList& params) override
    {
        return std::make_unique<StatementRows>(m_connection.get(), sql, params);
    }

    std::unique_ptr<ReportRows> runLong(const QString& sql, const QVariantList& params,
                                        bool /*alone*/) override
    {
        const QString name = QStringLiteral("report_rows_%1").arg(++m_cursors);
        RowStatement declare(m_connection.get(),
                             QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR ").arg(name) + sql,
                             Reading);
        declare.bind(params);
        declare.execute(Reading);
        return std::make_unique<ServerCursor>(m_connection.get(), name);
    }

private:
    std::unique_ptr<PGconn, ConnectionFree> m_connection;
    int m_cursors = 0;
};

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

// The columns a dataset's rows grow by once read: its lookup and calculated fields.
qsizetype addedColumns(const DatasetDefinition& definition)
{
    return definition.lookups.size() + definition.calculated.size();
}

// Appends up to `count` rows (-1: all) of a statement, each with room for `added` more columns,
// so that adding them does not move every row, and its `dateFields` read as dates as they are
// read; false once it has no more. Rows are read into the `spare` ones first, if given.
bool readRows(ReportRows& statement, DataTable& table, int count, qsizetype added = 0,
              const QStringList& dateFields = {}, QList<QVariantList>* spare = nullptr)
{
    if (count > 0)
        table.reserveRows(table.rowCount() + count);
    if (!dateFields.isEmpty()) {
        // The columns where ReportData::add() looks for them.
        QList<int> columns;
        for (const QString& field : dateFields) {
            if (const int column = table.column(field); column >= 0)
                columns.append(column);
        }
        statement.readDates(columns);
    }
    for (int read = 0; count < 0 || read < count; ++read) {
        QVariantList values = spare && !spare->isEmpty() ? spare->takeLast() : QVariantList();
        if (const qsizetype room = table.fields().size() + added; values.capacity() < room)
            values.reserve(room);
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

DataTable readAll(ReportSource& source, const QString& sql, const QVariantList& params,
                  qsizetype added = 0, const QStringList& dateFields = {})
{
    const std::unique_ptr<ReportRows> statement = source.run(sql, params);
    DataTable table(statement->columnNames());
    readRows(*statement, table, -1, added, dateFields);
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
        addWithDetails(m_fixed, definition,
                       readAll(*m_source, definition.sql, definition.params,
                               addedColumns(definition), definition.dateFields));
    }
    if (!m_body.isEmpty()) {
        const auto body =
            std::find_if(m_datasets.cbegin(), m_datasets.cend(),
                         [&](const DatasetDefinition& d) { return d.name == m_body; });
        if (body == m_datasets.cend())
            throw AppError(QStringLiteral("The report has no dataset \"%1\".").arg(m_body));
        // Read ahead only when nothing else is read per batch: no detail under the body, no
        // lookup of its own.
        const bool alone =
            body->lookups.isEmpty() &&
            std::none_of(m_datasets.cbegin(), m_datasets.cend(),
                         [&](const DatasetDefinition& d) { return d.master == m_body; });
        m_bodyStatement = m_source->runLong(body->sql, body->params, alone);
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
    const DatasetDefinition& body =
        *std::find_if(m_datasets.cbegin(), m_datasets.cend(),
                      [&](const DatasetDefinition& d) { return d.name == m_body; });
    DataTable rows(m_bodyFields);
    rows.setRows(std::exchange(m_spareTable, {}));
    m_done =
        !readRows(*m_bodyStatement, rows, count, addedColumns(body), body.dateFields, &m_spareRows);
    if (m_done) {
        m_bodyStatement.reset();
        m_spareRows.clear();
        m_spareTable.clear();
    }
    if (rows.rowCount() == 0 && m_started)
        return std::nullopt;
    m_started = true;
    ReportData data = m_fixed;
    addWithDetails(data, body, std::move(rows));
    return data;
}

void ReportFetcher::readAhead()
{
    if (m_bodyStatement)
        m_bodyStatement->readAhead();
}

void ReportFetcher::hold()
{
    if (m_bodyStatement)
        m_bodyStatement->hold();
}

void ReportFetcher::recycle(ReportData spent, qsizetype keepRows)
{
    if (m_done || !spent.contains(m_body))
        return;
    WorkerFault::reach(WorkerFault::Point::ReuseRows);
    QList<QVariantList> rows = spent.takeTable(m_body).takeRows();
    // Rows someone else still holds are theirs.
    if (!rows.isDetached())
        return;
    for (QVariantList& row : rows) {
        if (m_spareRows.size() >= keepRows)
            break;
        if (row.isDetached()) {
            row.clear();
            m_spareRows.append(std::move(row));
        }
    }
    if (rows.capacity() > m_spareTable.capacity()) {
        rows.clear();
        m_spareTable = std::move(rows);
    }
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
        readRows(*statement, table, -1, addedColumns(definition), definition.dateFields);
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
