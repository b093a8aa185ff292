#pragma once

// The floor a benchmark sets its figure beside: plain SQLite stepping a statement to its end and
// reading every value of every row as SQLite holds it, with no Qt string or variant made.

#include <QDate>
#include <QElapsedTimer>
#include <QString>
#include <QVariantList>
#include <sqlite3.h>

namespace BenchSupport {

// Milliseconds to prepare `sql` on `handle`, bind `params` in order and read every row; the
// rows read go to `rows`. -1 when the statement fails.
inline double statementFloorMs(sqlite3* handle, const QString& sql, const QVariantList& params,
                               qlonglong* rows = nullptr)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) !=
        SQLITE_OK)
        return -1;
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& value = params.at(i);
        if (value.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong ||
                   value.typeId() == QMetaType::Bool) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            const QByteArray bound = value.typeId() == QMetaType::QDate
                                         ? value.toDate().toString(Qt::ISODate).toUtf8()
                                         : value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, bound.constData(), int(bound.size()),
                              SQLITE_TRANSIENT);
        }
    }
    qlonglong count = 0;
    qint64 bytes = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++count;
        const int columns = sqlite3_column_count(statement);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                bytes += sqlite3_column_int64(statement, c) & 1;
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(statement, c) > 0;
                break;
            case SQLITE_NULL:
                break;
            default:
                bytes += sqlite3_column_text(statement, c) != nullptr
                             ? sqlite3_column_bytes(statement, c)
                             : 0;
            }
        }
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE)
        return -1;
    if (rows)
        *rows = count + (bytes < 0 ? 1 : 0); // the values are used, so none is left unread
    return timer.nsecsElapsed() / 1e6;
}

} // namespace BenchSupport
