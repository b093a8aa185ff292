#include "RowStatement.h"

#include "DatabaseConnection.h"
#include "StoredValue.h"
#include "core/AppError.h"

#include <QVarLengthArray>
#include <cstring>
#include <sqlite3.h>

RowStatement::RowStatement(DatabaseConnection& connection, const QString& sql, const QString& what)
    : RowStatement(connection.handle(), sql, what)
{}

RowStatement::RowStatement(sqlite3* database, const QString& sql, const QString& what)
    : m_db(database)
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
    sqlite3_finalize(m_statement);
}

void RowStatement::bind(const QVariantList& values)
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
    for (int i = 0; i < values.size(); ++i)
        bindOne(i + 1, values.at(i));
}

void RowStatement::bind(const QVariantMap& values)
{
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

// Steps to the next row; false (and the statement reset) after the last.
bool RowStatement::step(const QString& what)
{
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

QList<RowStatement::Row> RowStatement::storedRows(const QString& what)
{
    QList<Row> rows;
    Row row;
    while (next(row, what))
        rows.append(std::move(row));
    return rows;
}

bool RowStatement::next(Row& row, const QString& what)
{
    if (!step(what))
        return false;
    const int columns = columnCount();
    QVarLengthArray<Row::Cell, 64> cells(columns);
    for (int c = 0; c < columns; ++c) {
        Row::Cell& cell = cells[c];
        cell.type = sqlite3_column_type(m_statement, c);
        switch (cell.type) {
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            cell.size = 8;
            break;
        case SQLITE_TEXT:
            cell.bytes = sqlite3_column_text(m_statement, c);
            cell.size = sqlite3_column_bytes(m_statement, c);
            break;
        case SQLITE_BLOB:
            cell.bytes = sqlite3_column_blob(m_statement, c);
            cell.size = sqlite3_column_bytes(m_statement, c);
            break;
        default:
            cell.size = 0;
        }
    }
    // Numbers are read into their cells' 8 bytes as the row is built.
    QVarLengthArray<qint64, 64> numbers(columns);
    for (int c = 0; c < columns; ++c) {
        Row::Cell& cell = cells[c];
        if (cell.type == SQLITE_INTEGER) {
            numbers[c] = sqlite3_column_int64(m_statement, c);
            cell.bytes = &numbers[c];
        } else if (cell.type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(m_statement, c);
            std::memcpy(&numbers[c], &d, sizeof d);
            cell.bytes = &numbers[c];
        }
    }
    row = Row::fromCells(cells.constData(), columns);
    return true;
}

namespace {
quint32 readWord(const char* at)
{
    quint32 word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void writeWord(char* at, quint32 word)
{
    std::memcpy(at, &word, sizeof word);
}

constexpr qsizetype WordSize = sizeof(quint32);
} // namespace

RowStatement::Row RowStatement::Row::fromCells(const Cell* cells, int count)
{
    const qsizetype header = WordSize * (count + 2) + count;
    qsizetype payload = 0;
    for (int c = 0; c < count; ++c)
        payload += cells[c].size;
    Row row;
    row.m_data = QByteArray(header + payload, Qt::Uninitialized);
    char* data = row.m_data.data();
    writeWord(data, quint32(count));
    char* const offsets = data + WordSize;
    char* const types = offsets + WordSize * (count + 1);
    char* const bytes = data + header;
    quint32 at = 0;
    for (int c = 0; c < count; ++c) {
        writeWord(offsets + WordSize * c, at);
        types[c] = char(cells[c].type);
        if (cells[c].size > 0)
            std::memcpy(bytes + at, cells[c].bytes, size_t(cells[c].size));
        at += quint32(cells[c].size);
    }
    writeWord(offsets + WordSize * count, at);
    return row;
}

RowStatement::Row RowStatement::Row::fromValues(const QVariantList& values)
{
    const int count = int(values.size());
    QVarLengthArray<Cell, 64> cells(count);
    QVarLengthArray<qint64, 64> numbers(count);
    QList<QByteArray> texts; // kept until the row is built
    texts.reserve(count);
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
        default:
            cell.type = value.typeId() == QMetaType::QByteArray ? SQLITE_BLOB : SQLITE_TEXT;
            texts.append(cell.type == SQLITE_BLOB ? value.toByteArray()
                                                  : value.toString().toUtf8());
            cell.bytes = texts.last().constData();
            cell.size = texts.last().size();
        }
    }
    return fromCells(cells.constData(), count);
}

int RowStatement::Row::size() const
{
    return m_data.isEmpty() ? 0 : int(readWord(m_data.constData()));
}

QVariant RowStatement::Row::value(int column) const
{
    const int count = size();
    if (column < 0 || column >= count)
        return {};
    const char* data = m_data.constData();
    const char* offsets = data + WordSize;
    const char type = (offsets + WordSize * (count + 1))[column];
    const char* bytes =
        data + WordSize * (count + 2) + count + readWord(offsets + WordSize * column);
    const qsizetype size =
        readWord(offsets + WordSize * (column + 1)) - readWord(offsets + WordSize * column);
    switch (type) {
    case SQLITE_INTEGER: {
        qint64 number;
        std::memcpy(&number, bytes, sizeof number);
        return qlonglong(number);
    }
    case SQLITE_FLOAT: {
        double number;
        std::memcpy(&number, bytes, sizeof number);
        return number;
    }
    case SQLITE_TEXT:
        return QString::fromUtf8(bytes, size);
    case SQLITE_BLOB:
        // SQLite gives no bytes for an empty blob, which the statement reads as a null array.
        return size == 0 ? QByteArray() : QByteArray(bytes, size);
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
    const int rc = sqlite3_step(m_statement);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(what);
    const int changed = sqlite3_changes(m_db);
    sqlite3_reset(m_statement);
    return changed;
}

int RowStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QStringList RowStatement::columnNames() const
{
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
