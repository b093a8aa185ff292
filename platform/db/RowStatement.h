#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <cstring>
#include <memory>

class DatabaseConnection;
struct sqlite3;
struct sqlite3_stmt;
struct pg_conn;

// A statement prepared once on a connection's SQLite handle and run many times, for readers
// that go through many rows (the datasets): rows come straight from SQLite, without Qt's
// per-row record. Values are bound as DatabaseConnection binds them, after
// StoredValue::toStored().
//
// Rows read as: INTEGER -> qlonglong, REAL -> double, TEXT -> QString (bytes that are not valid
// UTF-8 read as U+FFFD), BLOB -> QByteArray, NULL -> an invalid QVariant.
//
// Every failure throws AppError "<what> failed: <SQLite's text>" (DamagedDatabase, with the
// advice, when SQLite found the file damaged): a step that fails never passes for the end of
// the rows. The connection must outlive the statement; not copyable.
//
// On a server (a DatabaseConnection on PostgreSQL, or libpq's handle) the same interface runs
// the statement through libpq: "?" and ":Name" placeholders are numbered for the server, each
// run is one round trip that brings every row (readers ask for a block at a time), and rows
// read as on SQLite: whole numbers (and booleans as 0/1) -> qlonglong, floating and decimal
// numbers with a fraction -> double, bytea -> QByteArray, anything else -> its text as QString,
// NULL -> an invalid QVariant. The column names are known once the statement has run.
// Failures give the server's text (never DamagedDatabase).
class RowStatement
{
public:
    // One row as SQLite gave it, kept in one buffer (its bytes, and each value's type and place),
    // for readers that keep many rows: a value is made a QVariant only when asked for, read as
    // next(QVariantList&) reads it. Copies share the buffer.
    class Row
    {
    public:
        // A row not read (isEmpty()); distinct from a row of no columns.
        Row() = default;
        // The row of these values in their stored form: whole numbers and bools as INTEGER,
        // double and float as REAL, bytes as BLOB, null or invalid as NULL, anything else as its
        // text.
        static Row fromValues(const QVariantList& values);

        bool isEmpty() const { return m_data.isEmpty(); }
        int size() const;
        // An invalid QVariant for a column out of range, as QList::value() gives.
        QVariant value(int column) const;
        QVariantList values() const;

        // A value as it is kept, for readers that convert it themselves without a QVariant
        // between: its kind (SQLite's type codes) and where it is in the row. Null for a column
        // out of range. Valid while the row is.
        enum class Kind : char
        {
            Integer = 1,
            Float = 2,
            Text = 3,
            Blob = 4,
            Null = 5
        };
        struct Stored
        {
            Kind kind = Kind::Null;
            const void* data = nullptr;
            qsizetype size = 0; // Text: UTF-16 units; Blob: bytes
            qint64 integer() const
            {
                qint64 number;
                std::memcpy(&number, data, sizeof number);
                return number;
            }
            double real() const
            {
                double number;
                std::memcpy(&number, data, sizeof number);
                return number;
            }
            const char16_t* text() const { return static_cast<const char16_t*>(data); }
        };
        Stored stored(int column) const;
        // A Text value as a QString sharing the row's buffer (nothing copied); it keeps the
        // buffer while it lives.
        QString text(const Stored& cell) const;

        // A value as it was read (CellRows, ValueWriter): SQLite's type code, numbers as their 8
        // bytes.
        struct Cell
        {
            int type;
            qsizetype size;    // bytes, or UTF-16 units for text given as UTF-16
            const void* bytes; // text: UTF-8, or UTF-16 when utf16
            bool utf16 = false;
        };

    private:
        friend class RowStatement;
        static Row fromCells(const Cell* cells, int count);
        // Appends one row's layout to `buffer`, where several rows may share one allocation.
        static void appendCells(QString& buffer, const Cell* cells, int count);
        const char16_t* data() const
        {
            return reinterpret_cast<const char16_t*>(m_data.constData()) + m_offset;
        }

        // From m_offset (in UTF-16 units): the column count, the payload's offsets (one more
        // than the columns), the types, then the payload: integers and doubles as 8 bytes, text
        // as UTF-16 with a NUL after it, blobs as their size and bytes. The rows of one
        // storedRows() read share one buffer.
        QString m_data;
        quint32 m_offset = 0;
    };

    // A reader's own value of a text it reads its own way (a report's date fields), made from
    // the text's UTF-16 characters.
    using TextValue = QVariant (*)(QStringView text);

    // Rows' cells as SQLite gave them, one row after another in one buffer (each cell its type
    // and, as SQLite holds them, a number's 8 bytes or a text's UTF-8 or a blob's bytes, behind
    // their size), for a reader that steps a statement on one thread and makes the values on
    // another (ValueWriter). Cleared, it keeps its room. Not copyable.
    class CellRows
    {
    public:
        CellRows() = default;
        CellRows(const CellRows&) = delete;
        CellRows& operator=(const CellRows&) = delete;

        int rowCount() const { return m_rows; }
        int columnCount() const { return m_columns; }
        // Reads the row that starts at `at` (0 for the first; each row starts where the one
        // before ends) into `cells`, columnCount() of them, whose bytes stay valid until rows
        // are added or cleared; returns where the next row starts.
        qsizetype read(qsizetype at, Row::Cell* cells) const;
        void clear();

    private:
        friend class RowStatement;
        // Room for `size` more bytes; where they go.
        char* room(qsizetype size)
        {
            if (m_used + size > m_capacity)
                grow(size);
            char* const at = m_bytes.get() + m_used;
            m_used += size;
            return at;
        }
        void grow(qsizetype size);
        void append(const Row::Cell* cells, int count);
        // Appends one cell of SQLite's type `type`: a number's 8 bytes at `bytes` (`size` unread),
        // a text's or blob's `size` bytes, nothing for any other type.
        void put(int type, const void* bytes, quint32 size);

        std::unique_ptr<char[]> m_bytes;
        qsizetype m_used = 0;
        qsizetype m_capacity = 0;
        int m_columns = 0;
        int m_rows = 0;
    };

    // Makes a row's values of its cells as next(QVariantList&, what, textValues) makes them: the
    // texts of the rows it writes share allocations of a few thousand characters (a string
    // keeps its allocation while it lives), and the text of a column given a TextValue (by
    // column; missing or null: none) is read by it, without a QString between. `row` keeps its
    // room. For one thread at a time; not copyable.
    class ValueWriter
    {
    public:
        ValueWriter() = default;
        ~ValueWriter();
        ValueWriter(const ValueWriter&) = delete;
        ValueWriter& operator=(const ValueWriter&) = delete;

        void write(QVariantList& row, const Row::Cell* cells, int count,
                   const QList<TextValue>& textValues);

    private:
        // Room of at least `units` UTF-16 units for texts, in place of what is left.
        void takeRoom(qsizetype units);
        void releaseRoom();

        // Where texts are written: an allocation the writer holds a count of while it writes
        // there.
        QTypedArrayData<char16_t>* m_room = nullptr;
        char16_t* m_roomNext = nullptr;
        qsizetype m_roomLeft = 0;
    };

    RowStatement(DatabaseConnection& connection, const QString& sql, const QString& what);
    // On a SQLite handle of the caller's (DatabaseConnection::handleOf()), which must not be null.
    RowStatement(sqlite3* database, const QString& sql, const QString& what);
    // On libpq's handle beneath a server connection (DatabaseConnection::serverHandle()).
    RowStatement(pg_conn* server, const QString& sql, const QString& what);
    ~RowStatement();
    RowStatement(const RowStatement&) = delete;
    RowStatement& operator=(const RowStatement&) = delete;

    // Binds by position (1, 2, ...), or by name (":Today"; names the statement lacks are
    // skipped). Earlier bindings are cleared first.
    void bind(const QVariantList& values);
    void bind(const QVariantMap& values);

    // Runs the statement and reads every row, then resets it, so no read snapshot stays open.
    QList<QVariantList> rows(const QString& what);
    // Runs the statement on the first call after binding, then reads one row into `row` each
    // call; false (and the statement reset) after the last.
    bool next(QVariantList& row, const QString& what);
    // As rows() and next(), a row kept as SQLite gave it.
    QList<Row> storedRows(const QString& what);
    bool next(Row& row, const QString& what);
    // As next(QVariantList&), for readers that keep many rows: the row made as
    // ValueWriter::write() makes it, by a writer of the statement's own.
    bool next(QVariantList& row, const QString& what, const QList<TextValue>& textValues);
    // Steps to the next row and appends its cells to `rows` (which must hold only this
    // statement's rows); false (and the statement reset) after the last. Throws as next().
    bool next(CellRows& rows, const QString& what);
    // Runs a statement that returns no rows; the number of rows it changed.
    int execute(const QString& what);

    int columnCount() const;
    QStringList columnNames() const;

private:
    struct Server;
    void prepareOnSqlite(const QString& sql, const QString& what);
    // Reads the current row's cells (SQLite's or the server's) and hands them to `use`.
    template <typename Use> void readCells(Use&& use);
    void bindOne(int index, const QVariant& value);
    bool step(const QString& what);
    [[noreturn]] void fail(const QString& what);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::unique_ptr<Server> m_server; // set on a server, where m_db and m_statement are null
    qsizetype m_lastReadUnits = 0;    // the size of the last storedRows() read's buffer
    ValueWriter m_values;             // for next(QVariantList&, what, textValues)
};

// A row is a shared buffer and an offset: moved as bytes when a list of rows grows.
Q_DECLARE_TYPEINFO(RowStatement::Row, Q_RELOCATABLE_TYPE);
