#include "RowStatement.h"

#include "DatabaseConnection.h"
#include "StoredValue.h"
#include "core/AppError.h"

#include <QHash>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <algorithm>
#include <cstdlib>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <vector>

namespace {
// The server's type numbers (pg_type) of the columns read as numbers or bytes.
constexpr Oid BoolType = 16;
constexpr Oid ByteaType = 17;
constexpr Oid BigintType = 20;
constexpr Oid SmallintType = 21;
constexpr Oid IntegerType = 23;
constexpr Oid OidType = 26;
constexpr Oid RealType = 700;
constexpr Oid DoubleType = 701;
constexpr Oid NumericType = 1700;

struct ResultDeleter
{
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// The statement with its placeholders numbered as the server takes them: each "?" the next
// number, each ":Name" one number however often it appears (`names` gets ":Name" -> number).
// Quoted text, quoted names, comments and "::" casts are left as they are.
QByteArray numberedPlaceholders(const QString& sql, QHash<QString, int>& names, int& count)
{
    QString out;
    out.reserve(sql.size() + 16);
    const qsizetype n = sql.size();
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype last = end < 0 ? n - 1 : end;
            out += QStringView(sql).mid(i, last - i + 1);
            i = last; // a doubled quote reads as two quoted runs side by side
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype last = end < 0 ? n - 1 : end;
            out += QStringView(sql).mid(i, last - i + 1);
            i = last;
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype last = end < 0 ? n - 1 : end + 1;
            out += QStringView(sql).mid(i, last - i + 1);
            i = last;
        } else if (c == u'?') {
            out += u'$' + QString::number(++count);
        } else if (c == u':' && i + 1 < n && sql.at(i + 1) == u':') {
            out += QLatin1String("::");
            ++i;
        } else if (c == u':' && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            const QString name = sql.mid(i, end - i);
            auto it = names.find(name);
            if (it == names.end())
                it = names.insert(name, ++count);
            out += u'$' + QString::number(*it);
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out.toUtf8();
}
} // namespace

// A statement on a server: its text for the server, the values bound, and the rows of the
// last run until they are read.
struct RowStatement::Server
{
    PGconn* connection = nullptr;
    QByteArray sql;
    QHash<QString, int> names;
    int parameterCount = 0;
    std::vector<QByteArray> values; // one per parameter; null: NULL
    std::vector<Oid> types;
    std::vector<int> formats;
    Result result;
    int row = 0; // the next row of the result to read
    QStringList columnNames;
    bool described = false;

    void clearBindings()
    {
        result.reset();
        values.assign(size_t(parameterCount), QByteArray());
        types.assign(size_t(parameterCount), 0);
        formats.assign(size_t(parameterCount), 0);
    }

    // Bound as Qt's driver binds: numbers typed, text left for the server to type from its
    // place in the statement, bytes as bytea.
    void bind(int index, const QVariant& value)
    {
        if (index < 1 || index > parameterCount)
            return;
        const QVariant stored = StoredValue::toStored(value);
        const size_t at = size_t(index - 1);
        types[at] = 0;
        formats[at] = 0;
        if (!stored.isValid() || stored.isNull()) {
            values[at] = QByteArray();
            return;
        }
        switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            values[at] = QByteArray::number(stored.toLongLong());
            types[at] = BigintType;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            values[at] = QByteArray::number(stored.toDouble(), 'g', 17);
            types[at] = DoubleType;
            break;
        case QMetaType::QByteArray:
            values[at] = stored.toByteArray();
            if (values[at].isNull())
                values[at] = QByteArray(""); // an empty array, not NULL
            types[at] = ByteaType;
            formats[at] = 1;
            break;
        default:
            values[at] = stored.toString().toUtf8();
            if (values[at].isNull())
                values[at] = QByteArray("");
        }
    }

    // Runs the statement with the values bound; the server's text of a failure, or "".
    QString run()
    {
        result.reset();
        row = 0;
        // libpq would drop the rest of a statement still reading (a QSqlQuery's one row at a
        // time) without a word; that must never pass for its end.
        if (PQtransactionStatus(connection) == PQTRANS_ACTIVE)
            return QStringLiteral("another statement is still reading rows on this connection");
        std::vector<const char*> texts(values.size());
        std::vector<int> lengths(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            texts[i] = values[i].isNull() ? nullptr : values[i].constData();
            lengths[i] = int(values[i].size());
        }
        result.reset(PQexecParams(connection, sql.constData(), parameterCount, types.data(),
                                  texts.data(), lengths.data(), formats.data(), 0));
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            const char* primary =
                result ? PQresultErrorField(result.get(), PG_DIAG_MESSAGE_PRIMARY) : nullptr;
            QString text = QString::fromUtf8(primary ? primary : PQerrorMessage(connection));
            result.reset();
            const qsizetype end = text.indexOf(u'\n', 1);
            return (end > 0 ? text.left(end) : text).trimmed();
        }
        if (!described) {
            columnNames.clear();
            for (int c = 0; c < PQnfields(result.get()); ++c)
                columnNames << QString::fromUtf8(PQfname(result.get(), c));
            described = true;
        }
        return {};
    }

    // The column names before any run: the statement described by the server.
    void describe()
    {
        if (described)
            return;
        Result prepared(PQprepare(connection, "", sql.constData(), parameterCount, types.data()));
        if (prepared && PQresultStatus(prepared.get()) == PGRES_COMMAND_OK) {
            Result description(PQdescribePrepared(connection, ""));
            if (description && PQresultStatus(description.get()) == PGRES_COMMAND_OK) {
                for (int c = 0; c < PQnfields(description.get()); ++c)
                    columnNames << QString::fromUtf8(PQfname(description.get(), c));
                described = true;
            }
        }
    }
};

RowStatement::RowStatement(DatabaseConnection& connection, const QString& sql, const QString& what)
{
    if (connection.onServer()) {
        m_server = std::make_unique<Server>();
        m_server->connection = connection.serverHandle();
        m_server->sql = numberedPlaceholders(sql, m_server->names, m_server->parameterCount);
        m_server->clearBindings();
        return;
    }
    m_db = connection.handle();
    prepareOnSqlite(sql, what);
}

RowStatement::RowStatement(pg_conn* server, const QString& sql, const QString&)
    : m_server(std::make_unique<Server>())
{
    m_server->connection = server;
    m_server->sql = numberedPlaceholders(sql, m_server->names, m_server->parameterCount);
    m_server->clearBindings();
}

RowStatement::RowStatement(sqlite3* database, const QString& sql, const QString& what)
    : m_db(database)
{
    prepareOnSqlite(sql, what);
}

void RowStatement::prepareOnSqlite(const QString& sql, const QString& what)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        fail(what);
    }
}

RowStatement::~RowStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void RowStatement::bind(const QVariantList& values)
{
    if (m_server) {
        m_server->clearBindings();
        for (int i = 0; i < values.size(); ++i)
            m_server->bind(i + 1, values.at(i));
        return;
    }
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < values.size(); ++i)
        bindOne(i + 1, values.at(i));
}

void RowStatement::bind(const QVariantMap& values)
{
    if (m_server) {
        m_server->clearBindings();
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            m_server->bind(m_server->names.value(it.key()), it.value());
        return;
    }
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int index = sqlite3_bind_parameter_index(m_statement, it.key().toUtf8().constData());
        if (index > 0)
            bindOne(index, it.value());
    }
}

void RowStatement::bindOne(int index, const QVariant& value)
{
    const QVariant stored = StoredValue::toStored(value);
    int rc = SQLITE_OK;
    if (!stored.isValid() || stored.isNull()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (stored.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_statement, index, stored.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, stored.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = stored.toByteArray();
            rc = sqlite3_bind_blob64(m_statement, index, bytes.constData(),
                                     sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = stored.toString().toUtf8();
            rc = sqlite3_bind_text64(m_statement, index, text.constData(),
                                     sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        fail(QStringLiteral("Binding a value"));
}

QList<QVariantList> RowStatement::rows(const QString& what)
{
    QList<QVariantList> rows;
    QVariantList row;
    while (next(row, what))
        rows.append(std::move(row));
    return rows;
}

// The current row's cells, as SQLite would give them; on a server the row at m_server->row,
// moving on to the next. Numbers are read into their cells' 8 bytes.
template <typename Use> void RowStatement::readCells(Use&& use)
{
    if (!m_server) {
        const int columns = columnCount();
        QVarLengthArray<Row::Cell, 64> cells(columns);
        QVarLengthArray<qint64, 64> numbers(columns);
        for (int c = 0; c < columns; ++c) {
            Row::Cell& cell = cells[c];
            // Each value is taken once and read through sqlite3_value_*, which skip the
            // connection's mutex that every sqlite3_column_* call takes: a connection is only
            // ever used by the thread that opened it (Qt's rule for its connections).
            sqlite3_value* value = sqlite3_column_value(m_statement, c);
            cell.type = sqlite3_value_type(value);
            switch (cell.type) {
            case SQLITE_INTEGER:
                numbers[c] = sqlite3_value_int64(value);
                cell.bytes = &numbers[c];
                cell.size = 8;
                break;
            case SQLITE_FLOAT: {
                const double d = sqlite3_value_double(value);
                std::memcpy(&numbers[c], &d, sizeof d);
                cell.bytes = &numbers[c];
                cell.size = 8;
                break;
            }
            case SQLITE_TEXT:
                cell.bytes = sqlite3_value_text(value);
                cell.size = sqlite3_value_bytes(value);
                break;
            case SQLITE_BLOB:
                cell.bytes = sqlite3_value_blob(value);
                cell.size = sqlite3_value_bytes(value);
                break;
            default:
                cell.bytes = nullptr;
                cell.size = 0;
            }
        }
        use(cells.constData(), columns);
        return;
    }

    PGresult* result = m_server->result.get();
    const int r = m_server->row++;
    const int columns = PQnfields(result);
    QVarLengthArray<Row::Cell, 64> cells(columns);
    QVarLengthArray<qint64, 64> numbers(columns);
    std::vector<std::unique_ptr<unsigned char, decltype(&PQfreemem)>> unescaped;
    for (int c = 0; c < columns; ++c) {
        Row::Cell& cell = cells[c];
        const char* text = PQgetvalue(result, r, c);
        cell.bytes = text;
        cell.size = PQgetlength(result, r, c);
        if (PQgetisnull(result, r, c)) {
            cell.type = SQLITE_NULL;
            cell.size = 0;
            continue;
        }
        const Oid type = PQftype(result, c);
        const bool fraction = type == NumericType && std::strpbrk(text, ".eEN") != nullptr;
        if (type == BigintType || type == IntegerType || type == SmallintType || type == OidType ||
            type == BoolType || (type == NumericType && !fraction)) {
            cell.type = SQLITE_INTEGER;
            numbers[c] = type == BoolType ? (text[0] == 't' ? 1 : 0)
                                          : qint64(std::strtoll(text, nullptr, 10));
        } else if (type == RealType || type == DoubleType || type == NumericType) {
            cell.type = SQLITE_FLOAT;
            const double d = std::strtod(text, nullptr);
            std::memcpy(&numbers[c], &d, sizeof d);
        } else if (type == ByteaType) {
            cell.type = SQLITE_BLOB;
            size_t length = 0;
            unescaped.emplace_back(
                PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length), &PQfreemem);
            cell.bytes = unescaped.back().get();
            cell.size = qsizetype(length);
            continue;
        } else {
            cell.type = SQLITE_TEXT;
            continue;
        }
        cell.bytes = &numbers[c];
        cell.size = 8;
    }
    use(cells.constData(), columns);
}

// Steps to the next row; false (and the statement reset) after the last.
bool RowStatement::step(const QString& what)
{
    if (m_server) {
        if (!m_server->result) {
            const QString failure = m_server->run();
            if (!failure.isEmpty())
                DatabaseConnection::raise(what, failure, 0, QString());
        }
        if (m_server->row < PQntuples(m_server->result.get()))
            return true;
        m_server->result.reset();
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_statement);
        return false;
    }
    if (rc != SQLITE_ROW)
        fail(what);
    return true;
}

bool RowStatement::next(QVariantList& row, const QString& what)
{
    if (m_server) {
        Row stored;
        if (!next(stored, what))
            return false;
        row = stored.values();
        return true;
    }
    if (!step(what))
        return false;
    const int columns = columnCount();
    row.clear();
    row.reserve(columns);
    for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(m_statement, c)) {
        case SQLITE_INTEGER:
            row.append(qlonglong(sqlite3_column_int64(m_statement, c)));
            break;
        case SQLITE_FLOAT:
            row.append(sqlite3_column_double(m_statement, c));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, c));
            row.append(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, c)));
            break;
        }
        case SQLITE_BLOB: {
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, c));
            row.append(QByteArray(bytes, sqlite3_column_bytes(m_statement, c)));
            break;
        }
        default:
            row.append(QVariant());
        }
    }
    return true;
}

// The rows of one read share one buffer: one allocation for the read rather than one a row.
QList<RowStatement::Row> RowStatement::storedRows(const QString& what)
{
    QString buffer;
    // A statement mostly reads blocks of one size again and again: room for the last read's
    // rows is made at once rather than by growing step by step.
    buffer.reserve(m_lastReadUnits);
    QList<quint32> offsets;
    while (step(what)) {
        offsets.append(quint32(buffer.size()));
        readCells([&](const Row::Cell* cells, int count) { Row::appendCells(buffer, cells, count); });
    }
    m_lastReadUnits = buffer.size();
    buffer.squeeze();
    QList<Row> rows;
    rows.reserve(offsets.size());
    for (const quint32 offset : std::as_const(offsets)) {
        Row row;
        row.m_data = buffer;
        row.m_offset = offset;
        rows.append(std::move(row));
    }
    return rows;
}

bool RowStatement::next(Row& row, const QString& what)
{
    if (!step(what))
        return false;
    readCells([&](const Row::Cell* cells, int count) { row = Row::fromCells(cells, count); });
    return true;
}

namespace {
// The row buffer is counted in UTF-16 units, so that its text can be handed out as QStrings
// sharing it; words, numbers and bytes are copied in and out of it as bytes.
constexpr qsizetype WordUnits = 2; // a quint32
constexpr qsizetype NumberUnits = 4;

quint32 readWord(const char16_t* at)
{
    quint32 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void writeWord(char16_t* at, quint32 word)
{
    std::memcpy(at, &word, sizeof word);
}

// Units before the payload: the column count, the payload offsets (one more than the
// columns), then the columns' types a byte each.
qsizetype headerUnits(int count)
{
    return WordUnits * (count + 2) + (count + 1) / 2;
}

// Most stored text is ASCII, and short: checked and widened eight bytes at a time, the last
// eight overlapping those before when the length is not a multiple of eight.
quint64 wordAt(const char* bytes)
{
    quint64 word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

bool isAscii(const char* bytes, qsizetype size)
{
    quint64 high = 0;
    if (size >= 8) {
        for (qsizetype i = 0; i + 8 <= size; i += 8)
            high |= wordAt(bytes + i);
        high |= wordAt(bytes + size - 8);
    } else {
        for (qsizetype i = 0; i < size; ++i)
            high |= static_cast<unsigned char>(bytes[i]);
    }
    return (high & 0x8080808080808080ULL) == 0;
}

// Widens ASCII text to UTF-16, checking it on the way: false (`out` then holds garbage) when it
// is not all ASCII. Short text, most stored text, is done four or eight bytes at a time as well,
// the last ones overlapping those before.
bool widenIfAscii(char16_t* out, const char* bytes, qsizetype size)
{
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    if (size >= 8) {
        __m128i high = zero;
        const auto widen8 = [&](qsizetype i) {
            const __m128i chunk = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes + i));
            high = _mm_or_si128(high, chunk);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
        };
        for (qsizetype i = 0; i + 8 <= size; i += 8)
            widen8(i);
        widen8(size - 8);
        return _mm_movemask_epi8(high) == 0;
    }
    if (size >= 4) {
        const auto widen4 = [&](qsizetype i) {
            quint32 word;
            std::memcpy(&word, bytes + i, sizeof word);
            const __m128i chunk = _mm_cvtsi32_si128(int(word));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(chunk, zero));
            return word;
        };
        return ((widen4(0) | widen4(size - 4)) & 0x80808080U) == 0;
    }
#endif
    unsigned high = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        high |= byte;
        out[i] = byte;
    }
    return high < 0x80;
}
} // namespace

RowStatement::Row RowStatement::Row::fromCells(const Cell* cells, int count)
{
    Row row;
    appendCells(row.m_data, cells, count);
    return row;
}

// Text is kept as UTF-16 followed by a NUL, as a QString holds it; UTF-8 that is all ASCII (most
// stored text) is widened directly, other UTF-8 read as QString::fromUtf8 reads it. A blob is
// its byte count, then its bytes.
void RowStatement::Row::appendCells(QString& buffer, const Cell* cells, int count)
{
    QVarLengthArray<qsizetype, 64> units(count);
    QVarLengthArray<QString, 4> decoded;
    QVarLengthArray<const char16_t*, 64> wide(count);
    qsizetype payload = 0;
    for (int c = 0; c < count; ++c) {
        const Cell& cell = cells[c];
        wide[c] = nullptr;
        switch (cell.type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            units[c] = NumberUnits;
            break;
        case SQLITE_TEXT:
            if (cell.utf16) {
                wide[c] = static_cast<const char16_t*>(cell.bytes);
            } else if (!isAscii(static_cast<const char*>(cell.bytes), cell.size)) {
                decoded.append(QString::fromUtf8(static_cast<const char*>(cell.bytes), cell.size));
                wide[c] = reinterpret_cast<const char16_t*>(decoded.last().constData());
                units[c] = decoded.last().size() + 1;
                break;
            }
            units[c] = cell.size + 1;
            break;
        case SQLITE_BLOB:
            units[c] = WordUnits + (cell.size + 1) / 2;
            break;
        default:
            units[c] = 0;
        }
        payload += units[c];
    }
    // Decoded texts moved as the list grew; their characters did not.
    const qsizetype header = headerUnits(count);
    const qsizetype start = buffer.size();
    if (buffer.capacity() < start + header + payload)
        buffer.reserve(qMax(2 * buffer.capacity(), start + header + payload));
    buffer.resize(start + header + payload);
    char16_t* const row = reinterpret_cast<char16_t*>(buffer.data()) + start;
    writeWord(row, quint32(count));
    char16_t* const offsets = row + WordUnits;
    char* const types = reinterpret_cast<char*>(offsets + WordUnits * (count + 1));
    char16_t* const values = row + header;
    quint32 at = 0;
    for (int c = 0; c < count; ++c) {
        const Cell& cell = cells[c];
        writeWord(offsets + WordUnits * c, at);
        types[c] = char(cell.type);
        char16_t* const out = values + at;
        switch (cell.type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            std::memcpy(out, cell.bytes, sizeof(qint64));
            break;
        case SQLITE_TEXT:
            if (wide[c]) {
                std::memcpy(out, wide[c], size_t(units[c] - 1) * sizeof(char16_t));
            } else {
                // Checked by isAscii() when the row was measured.
                widenIfAscii(out, static_cast<const char*>(cell.bytes), cell.size);
            }
            out[units[c] - 1] = u'\0';
            break;
        case SQLITE_BLOB:
            writeWord(out, quint32(cell.size));
            if (cell.size > 0)
                std::memcpy(out + WordUnits, cell.bytes, size_t(cell.size));
            break;
        default:
            break;
        }
        at += quint32(units[c]);
    }
    writeWord(offsets + WordUnits * count, at);
}

bool RowStatement::next(QVariantList& row, const QString& what, const QList<TextValue>& textValues)
{
    if (!step(what))
        return false;
    readCells(
        [&](const Row::Cell* cells, int count) { m_values.write(row, cells, count, textValues); });
    return true;
}

// Each value is read through sqlite3_value_*, as readCells() reads it, and written straight
// into the rows' buffer.
bool RowStatement::next(CellRows& rows, const QString& what)
{
    if (!step(what))
        return false;
    if (m_server) {
        readCells([&](const Row::Cell* cells, int count) { rows.append(cells, count); });
        return true;
    }
    const int columns = columnCount();
    rows.m_columns = columns;
    ++rows.m_rows;
    for (int c = 0; c < columns; ++c) {
        sqlite3_value* value = sqlite3_column_value(m_statement, c);
        switch (const int type = sqlite3_value_type(value)) {
        case SQLITE_INTEGER: {
            const qint64 number = sqlite3_value_int64(value);
            rows.put(type, &number, sizeof number);
            break;
        }
        case SQLITE_FLOAT: {
            const double number = sqlite3_value_double(value);
            rows.put(type, &number, sizeof number);
            break;
        }
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            // The bytes are counted after they are asked for, which may convert them.
            const void* bytes =
                type == SQLITE_TEXT ? sqlite3_value_text(value) : sqlite3_value_blob(value);
            rows.put(type, bytes, quint32(sqlite3_value_bytes(value)));
            break;
        }
        default:
            rows.put(SQLITE_NULL, nullptr, 0);
        }
    }
    return true;
}

void RowStatement::CellRows::clear()
{
    m_used = 0;
    m_rows = 0;
}

void RowStatement::CellRows::grow(qsizetype size)
{
    const qsizetype capacity = std::max({m_used + size, 2 * m_capacity, qsizetype(16384)});
    std::unique_ptr<char[]> bytes(new char[size_t(capacity)]);
    if (m_used > 0)
        std::memcpy(bytes.get(), m_bytes.get(), size_t(m_used));
    m_bytes = std::move(bytes);
    m_capacity = capacity;
}

// The cells as readCells() gives them: text as UTF-8.
void RowStatement::CellRows::append(const Row::Cell* cells, int count)
{
    m_columns = count;
    ++m_rows;
    for (int c = 0; c < count; ++c)
        put(cells[c].type, cells[c].bytes, quint32(cells[c].size));
}

void RowStatement::CellRows::put(int type, const void* bytes, quint32 size)
{
    switch (type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: {
        char* const out = room(1 + sizeof(qint64));
        out[0] = char(type);
        std::memcpy(out + 1, bytes, sizeof(qint64));
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        char* const out = room(1 + sizeof size + size);
        out[0] = char(type);
        std::memcpy(out + 1, &size, sizeof size);
        if (size > 0)
            std::memcpy(out + 1 + sizeof size, bytes, size);
        break;
    }
    default:
        room(1)[0] = char(SQLITE_NULL);
    }
}

qsizetype RowStatement::CellRows::read(qsizetype at, Row::Cell* cells) const
{
    const char* const bytes = m_bytes.get();
    for (int c = 0; c < m_columns; ++c) {
        Row::Cell& cell = cells[c];
        cell.type = bytes[at++];
        cell.utf16 = false;
        switch (cell.type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            cell.size = sizeof(qint64);
            cell.bytes = bytes + at;
            at += sizeof(qint64);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            quint32 size;
            std::memcpy(&size, bytes + at, sizeof size);
            at += sizeof size;
            cell.size = size;
            cell.bytes = bytes + at;
            at += size;
            break;
        }
        default:
            cell.size = 0;
            cell.bytes = nullptr;
        }
    }
    return at;
}

namespace {
// The room for texts taken at once: a batch of a few hundred short rows' texts.
constexpr qsizetype RoomUnits = 4096;
} // namespace

RowStatement::ValueWriter::~ValueWriter()
{
    releaseRoom();
}

void RowStatement::ValueWriter::takeRoom(qsizetype units)
{
    releaseRoom();
    const qsizetype size = std::max(units, RoomUnits);
    const auto allocated = QTypedArrayData<char16_t>::allocate(size);
    if (!allocated.first)
        qBadAlloc();
    m_room = allocated.first;
    m_roomNext = allocated.second;
    m_roomLeft = size;
}

void RowStatement::ValueWriter::releaseRoom()
{
    if (m_room && !m_room->deref())
        QTypedArrayData<char16_t>::deallocate(m_room);
    m_room = nullptr;
    m_roomNext = nullptr;
    m_roomLeft = 0;
}

// The texts are written into the room first, made for the longest they can be (UTF-16 has no
// more units than UTF-8 has bytes), so that the strings sharing it are counted at once: one
// atomic change for the row, where a string made and copied into its value would change the
// count twice. Text that is not all ASCII is read by QString::fromUtf8 into a string of its
// own, as next(QVariantList&) reads it.
void RowStatement::ValueWriter::write(QVariantList& row, const Row::Cell* cells, int count,
                                      const QList<TextValue>& textValues)
{
    const auto reader = [&textValues](int column) {
        return column < textValues.size() ? textValues.at(column) : nullptr;
    };
    qsizetype units = 0;
    for (int c = 0; c < count; ++c) {
        if (cells[c].type == SQLITE_TEXT && !reader(c))
            units += cells[c].size + 1;
    }
    if (units > m_roomLeft)
        takeRoom(units);
    QVarLengthArray<char16_t*, 64> written(count);
    int shared = 0;
    for (int c = 0; c < count; ++c) {
        const Row::Cell& cell = cells[c];
        written[c] = nullptr;
        if (cell.type != SQLITE_TEXT || reader(c))
            continue;
        char16_t* const out = m_roomNext;
        if (cell.utf16)
            std::memcpy(out, cell.bytes, size_t(cell.size) * sizeof(char16_t));
        else if (!widenIfAscii(out, static_cast<const char*>(cell.bytes), cell.size))
            continue;
        out[cell.size] = u'\0';
        written[c] = out;
        m_roomNext += cell.size + 1;
        m_roomLeft -= cell.size + 1;
        ++shared;
    }
    int uncounted = 0; // strings counted but not made, should making the row fail
    if (shared > 0) {
        m_room->ref_.fetchAndAddRelaxed(shared);
        uncounted = shared;
    }
    const auto counted = qScopeGuard([&] {
        if (uncounted > 0) // never the last count: the statement holds one
            m_room->ref_.fetchAndSubRelaxed(uncounted);
    });
    row.clear();
    if (row.capacity() < count)
        row.reserve(count);
    QVarLengthArray<char16_t, 64> widened;
    for (int c = 0; c < count; ++c) {
        const Row::Cell& cell = cells[c];
        switch (cell.type) {
        case SQLITE_INTEGER: {
            qint64 number;
            std::memcpy(&number, cell.bytes, sizeof number);
            row.emplaceBack(qlonglong(number));
            break;
        }
        case SQLITE_FLOAT: {
            double number;
            std::memcpy(&number, cell.bytes, sizeof number);
            row.emplaceBack(number);
            break;
        }
        case SQLITE_TEXT: {
            const auto* bytes = static_cast<const char*>(cell.bytes);
            if (written[c]) {
                // Moved into its value: a QVariant made from a string would count a copy.
                QString text(QString::DataPointer(m_room, written[c], cell.size));
                --uncounted;
                row.emplaceBack(QString()).setValue(std::move(text));
            } else if (const TextValue read = reader(c)) {
                if (cell.utf16) {
                    row.emplaceBack(
                        read(QStringView(static_cast<const char16_t*>(cell.bytes), cell.size)));
                    break;
                }
                widened.resize(cell.size);
                if (widenIfAscii(widened.data(), bytes, cell.size))
                    row.emplaceBack(read(QStringView(widened.constData(), cell.size)));
                else
                    row.emplaceBack(read(QString::fromUtf8(bytes, cell.size)));
            } else {
                row.emplaceBack(QString::fromUtf8(bytes, cell.size));
            }
            break;
        }
        case SQLITE_BLOB:
            // SQLite gives no bytes for an empty blob, which the statement reads as a null array.
            row.emplaceBack(cell.size == 0
                                ? QByteArray()
                                : QByteArray(static_cast<const char*>(cell.bytes), cell.size));
            break;
        default:
            row.emplaceBack();
        }
    }
}

RowStatement::Row RowStatement::Row::fromValues(const QVariantList& values)
{
    const int count = int(values.size());
    QVarLengthArray<Cell, 64> cells(count);
    QVarLengthArray<qint64, 64> numbers(count);
    QList<QString> texts; // kept until the row is built
    QList<QByteArray> blobs;
    for (int c = 0; c < count; ++c) {
        const QVariant& value = values.at(c);
        Cell& cell = cells[c];
        cell.size = 8;
        cell.bytes = &numbers[c];
        if (!value.isValid() || value.isNull()) {
            cell.type = SQLITE_NULL;
            cell.size = 0;
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            cell.type = SQLITE_INTEGER;
            numbers[c] = value.toLongLong();
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            cell.type = SQLITE_FLOAT;
            const double d = value.toDouble();
            std::memcpy(&numbers[c], &d, sizeof d);
            break;
        }
        case QMetaType::QByteArray:
            cell.type = SQLITE_BLOB;
            blobs.append(value.toByteArray());
            cell.bytes = blobs.last().constData();
            cell.size = blobs.last().size();
            break;
        default:
            cell.type = SQLITE_TEXT;
            cell.utf16 = true;
            texts.append(value.toString());
            cell.bytes = texts.last().constData();
            cell.size = texts.last().size();
        }
    }
    return fromCells(cells.constData(), count);
}

static_assert(int(RowStatement::Row::Kind::Integer) == SQLITE_INTEGER &&
              int(RowStatement::Row::Kind::Float) == SQLITE_FLOAT &&
              int(RowStatement::Row::Kind::Text) == SQLITE_TEXT &&
              int(RowStatement::Row::Kind::Blob) == SQLITE_BLOB &&
              int(RowStatement::Row::Kind::Null) == SQLITE_NULL);

int RowStatement::Row::size() const
{
    return m_data.isEmpty() ? 0 : int(readWord(data()));
}

RowStatement::Row::Stored RowStatement::Row::stored(int column) const
{
    if (m_data.isEmpty())
        return {};
    const char16_t* row = data();
    const int count = int(readWord(row));
    if (column < 0 || column >= count)
        return {};
    const char16_t* offsets = row + WordUnits;
    const quint32 from = readWord(offsets + WordUnits * column);
    const char16_t* at = row + headerUnits(count) + from;
    Stored value;
    value.kind = Kind(reinterpret_cast<const char*>(offsets + WordUnits * (count + 1))[column]);
    switch (value.kind) {
    case Kind::Integer:
    case Kind::Float:
        value.data = at;
        value.size = sizeof(qint64);
        break;
    case Kind::Text:
        value.data = at;
        value.size = qsizetype(readWord(offsets + WordUnits * (column + 1)) - from) - 1;
        break;
    case Kind::Blob:
        value.data = at + WordUnits;
        value.size = readWord(at);
        break;
    default:
        break;
    }
    return value;
}

QString RowStatement::Row::text(const Stored& cell) const
{
    // A QString over the characters in the row's buffer: the copy of the buffer's pointer holds
    // a reference to it, so the text outlives the row if it must, and Qt copies it before any
    // change (as the buffer is shared) or, once it is the last holder, changes it in place.
    QString::DataPointer shared = m_data.data_ptr();
    shared.ptr = const_cast<char16_t*>(cell.text());
    shared.size = cell.size;
    return QString(std::move(shared));
}

QVariant RowStatement::Row::value(int column) const
{
    const Stored cell = stored(column);
    switch (cell.kind) {
    case Kind::Integer:
        return qlonglong(cell.integer());
    case Kind::Float:
        return cell.real();
    case Kind::Text:
        return text(cell);
    case Kind::Blob:
        // SQLite gives no bytes for an empty blob, which the statement reads as a null array.
        return cell.size == 0 ? QByteArray()
                              : QByteArray(static_cast<const char*>(cell.data), cell.size);
    default:
        return {};
    }
}

QVariantList RowStatement::Row::values() const
{
    const int count = size();
    QVariantList values;
    values.reserve(count);
    for (int c = 0; c < count; ++c)
        values.append(value(c));
    return values;
}

int RowStatement::execute(const QString& what)
{
    if (m_server) {
        const QString failure = m_server->run();
        if (!failure.isEmpty())
            DatabaseConnection::raise(what, failure, 0, QString());
        const int changed = std::atoi(PQcmdTuples(m_server->result.get()));
        m_server->result.reset();
        return changed;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(what);
    const int changed = sqlite3_changes(m_db);
    sqlite3_reset(m_statement);
    return changed;
}

int RowStatement::columnCount() const
{
    if (m_server) {
        m_server->describe();
        return int(m_server->columnNames.size());
    }
    return sqlite3_column_count(m_statement);
}

QStringList RowStatement::columnNames() const
{
    if (m_server) {
        m_server->describe();
        return m_server->columnNames;
    }
    QStringList names;
    for (int c = 0; c < columnCount(); ++c)
        names << QString::fromUtf8(sqlite3_column_name(m_statement, c));
    return names;
}

void RowStatement::fail(const QString& what)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int code = sqlite3_errcode(m_db);
    sqlite3_reset(m_statement);
    const char* file = sqlite3_db_filename(m_db, "main");
    DatabaseConnection::raise(what, text, code, file ? QString::fromUtf8(file) : QString());
}
