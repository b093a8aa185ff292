#include "RowStatement.h"

#include "DatabaseConnection.h"
#include "StoredValue.h"
#include "core/AppError.h"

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

bool RowStatement::next(QVariantList& row, const QString& what)
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        sqlite3_reset(m_statement);
        return false;
    }
    if (rc != SQLITE_ROW)
        fail(what);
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
