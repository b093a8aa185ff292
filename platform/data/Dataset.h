#pragma once

#include "DatasetField.h"
#include "db/RowStatement.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

// A dataset: the rows of one table (TableDataset) or one query (QueryDataset), read through a
// DatabaseConnection that the owner opens, hands in, and keeps open while the dataset is
// active. The owner closes (or destroys) its datasets before it closes the connection. Every
// value is bound through the connection's one conversion (StoredValue), and post() writes in
// its WriteTransaction.
//
// Rows are read lazily, a block at a time, into a window of the order: rowCount() counts the
// rows up to the end of the window, and the next block is read when the cursor or a grid
// reaches it. A block read on its own (opening, scrolling on or back) comes with its values;
// longer reads (a re-read, a search) take only the keys, and the values of a row are read,
// with its block, when something shows the row. A table's window may start deep in the order (after
// last(), a re-read or a search far down): the rows before it are counted by SQLite and read
// when the cursor or a grid goes back to them. So opening, moving to either end, finding a row
// and re-reading cost a few blocks, whatever the size of the table. A query's window always
// starts at its first row.
//
// State: Inactive (closed), Browse (open, nothing pending) or Edit (the current row has
// pending values). A row enters Edit only through edit(), which field links call when the user
// changes an editor; reading or showing a row never does. Every command that moves the cursor
// or re-reads posts a pending edit first, and does nothing more when that post fails.
//
// Values are typed as FieldValue describes: QString, int, QDate, bool, and an invalid QVariant
// for "no value" (NULL, empty text, no date).
//
// Errors are AppError carrying the user's message. Reading values (value(), valueAt()) never
// throws: a failed read is shown to the user as an error (once, soon after, through the error
// guard, so never while a grid paints) and reads blank meanwhile; commands that read rows
// (open, moving, locate, edit, post) throw it. Signals are emitted once the dataset is
// consistent again; slots connected to them must not throw.
class DatabaseConnection;

class Dataset : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Inactive,
        Browse,
        Edit
    };

    explicit Dataset(QObject* parent = nullptr);
    // Drops a pending edit (owners post or cancel before they let a dataset go).
    ~Dataset() override;

    // The connection the dataset reads and writes through (not owned; null: none); only while
    // inactive.
    void setConnection(DatabaseConnection* connection);
    DatabaseConnection* connection() const { return m_connection; }

    static constexpr int DefaultBlockSize = 64;
    // Rows read per block (at least 1; DefaultBlockSize by default); only while inactive.
    void setBlockSize(int rows);
    int blockSize() const { return m_blockSize; }

    // Declares a lookup or calculated field; only while inactive. Throws AppError for a name
    // already used.
    void addLookupField(const LookupFieldDef& def);
    void addCalculatedField(const CalculatedFieldDef& def);

    // Opens: reads the first block and makes its first row current. Throws AppError with the
    // engine's message (closed connection, missing table, bad query), staying inactive.
    void open();
    // Posts a pending edit (throws when that fails, and stays open), then closes.
    void close();
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Fields: data columns in their order, then lookup and calculated fields as declared.
    // Known only while active.
    const QList<DatasetField>& fields() const { return m_fields; }
    const DatasetField* field(const QString& name) const;
    // As field(), but throws AppError for an unknown name.
    const DatasetField& fieldByName(const QString& name) const;

    // Rows up to the end of the window, and the cursor among them (-1: no row).
    int rowCount() const { return m_base + int(m_keys.size()); }
    // Whether rowCount() is every row: the end of the order has been read.
    bool allRowsRead() const { return m_atEnd; }
    int currentRow() const { return m_current; }
    bool isEmpty() const { return rowCount() == 0; }
    bool isFirst() const { return m_current <= 0; }
    bool isLast() const { return m_atEnd && m_current >= rowCount() - 1; }

    // Reads the next block; returns whether rows were added. Throws AppError.
    bool fetchMore();

    // Cursor moves. Each posts a pending edit first and throws, not moving, when that fails.
    void first();
    void prior();
    void next();
    void last();
    void moveTo(int row); // a row below rowCount(); out of range is ignored
    // Moves to the first row, in order, whose field equals value exactly; false (and the
    // cursor stays) when no row does.
    bool locate(const QString& fieldName, const QVariant& value);

    // Values of the current row (the pending ones while editing); blank when there is no row.
    QVariant value(const QString& fieldName);
    // Values of a row below rowCount(); the current row while editing shows its pending values.
    QVariant valueAt(int row, const QString& fieldName);
    // Shows a failed read to the user as an error, soon (not inside the caller, which may be a
    // grid painting); only the first failure until the rows are read again.
    void reportReadFailure(const QString& message);

    // Whether edit() can succeed: active, on a row, and the dataset writable.
    bool canModify() const;
    // Browse -> Edit: emits beforeEdit, then afterEdit. No-op while editing. Throws AppError
    // when there is no row or the dataset cannot be written.
    void edit();
    // Sets a pending value of the row being edited. Throws AppError when not editing or when
    // the field cannot be written; the value itself is checked by post().
    void setValue(const QString& fieldName, const QVariant& value);
    // Writes the changed fields, and only those, with an optimistic check of their original
    // values (nothing changed: nothing is written). Throws AppError, staying in Edit with every
    // pending value, when a required field is empty, a value does not fit its field, another
    // user changed or deleted the row, or the engine refuses. No-op unless editing.
    void post();
    // Drops the pending values and returns to Browse. No-op unless editing.
    void cancel();
    // Puts one pending value back to the row as read; when nothing else is pending then, ends
    // the edit as cancel() does. No-op unless editing. Throws AppError for an unknown field.
    void revert(const QString& fieldName);
    // Whether a pending value differs from the row as read.
    bool isModified();

    // Posts a pending edit, reads the rows again and puts the cursor back on the same row by
    // key, or on the row that now takes its place in the order when it is gone. The window
    // keeps its rows around the cursor. No-op when inactive.
    void refresh();

    // The typed value of `resultField` in the first row whose `keyField` equals `key`, for the
    // lookup fields of other datasets; blank for a blank key or no such row. Cached until this
    // dataset re-reads or posts. Throws AppError on an engine error.
    QVariant lookupValue(const QString& keyField, const QVariant& key, const QString& resultField);

    // Rows the engine has handed this dataset since it was made: what reading costs, for
    // measuring a pass.
    qint64 rowsRead() const { return m_rowsRead; }

    // Posts the pending edits of every detail dataset and then of this one.
    void checkBrowseMode();

    // For detail datasets: a registered detail is posted before this dataset moves or re-reads
    // and told after. Not owned; a detail unregisters itself when destroyed.
    void addDetail(Dataset* detail);
    void removeDetail(Dataset* detail);

Q_SIGNALS:
    void stateChanged(Dataset::State state);
    void beforeOpen();
    void beforeEdit();
    void afterEdit();
    void beforePost();
    void afterPost();
    void afterCancel();
    // Rows are deleted only through the record libraries, never by a dataset, so a dataset never
    // emits this; owners bind their delete handlers to it as they bind the others.
    void afterDelete();
    // The cursor is on another row (also after open, close and re-reads that changed it).
    void afterScroll();
    void afterRefresh();
    // Any value of the current row may differ (moved, re-read, posted, cancelled, closed).
    void currentValuesChanged();
    // One pending value of the current row was set.
    void fieldValueChanged(const QString& fieldName);
    // For grids: rows [first, last] were added at the end of the rows read so far.
    void rowsAppended(int first, int last);
    // For grids: every row was read again; their number may differ.
    void rowsReplaced();
    // For grids: the values shown for one row changed (pending values, a post, a cancel).
    void rowChanged(int row);
    // Values of lookup fields in any row may differ (a lookup source re-read or posted).
    void derivedValuesChanged();
    // This dataset's stored rows were re-read or written; its lookup values are stale.
    void storedRowsChanged();

protected:
    // What a subclass describes at open. Data fields are numbered by `column` in stored rows.
    struct Layout
    {
        QList<DatasetField> fields;
        QList<int> keyColumns; // a row's identity; empty: rows are known by position
        QString writeTable;    // table post() writes (quoted by the dataset); empty: read-only
    };
    // A row's stored values as read, each made a QVariant only when asked for: a dataset keeps
    // every row it has read.
    using StoredRow = RowStatement::Row;
    // Rows in ascending order: their keys, the places in the order of the first and last
    // (opaque to the dataset, which hands them back to readAfter and readBefore), and their
    // stored values when the read gave them (empty: read later through readValues()).
    struct Block
    {
        QList<QVariantList> keys;
        QVariantList firstPlace;
        QVariantList lastPlace;
        QList<StoredRow> values;
        bool atEnd = false; // readAfter: nothing follows the last row
        // Appends the rows of a block that follows this one in the order; a row that came
        // without values keeps an empty row in their place when the other block has values.
        void append(Block&& later);
    };

    // Checks the definition and describes the fields. Throws AppError.
    virtual Layout describe() = 0;
    // A read from the first row starts (open, re-read); the subclass may take fresh state.
    virtual void restartReading() {}
    // Up to `limit` rows (-1: all) after the row at `place` (empty: from the first). Throws.
    virtual Block readAfter(const QVariantList& place, int limit) = 0;
    // Whether the subclass can count and read backwards (readBefore, countBefore, placeOf),
    // which lets the window start deep in the order.
    virtual bool canPosition() const { return false; }
    // Up to `limit` rows just before the row at `place` (empty: the last rows). Throws.
    virtual Block readBefore(const QVariantList& place, int limit);
    // The number of rows before the row at `place` (empty: every row). Throws.
    virtual int countBefore(const QVariantList& place);
    // The place in the order of a row, from its stored values as kept.
    virtual QVariantList placeOf(const StoredRow& stored);
    // Stored values of rows by key, in the order asked; an empty list for a row that is gone.
    // Only called for blocks that came without values. Throws AppError.
    virtual QList<StoredRow> readValues(const QList<QVariantList>& keys);
    // Whether the row with this key belongs to the dataset now. The default answers true, so
    // the search reads on until it finds the row or runs out.
    virtual bool holdsKey(const QVariantList& key);
    // For a re-read that lost the current row (stored values as they were): the key of the row
    // that now follows it in the order or, when none follows, precedes it. Default: none, and
    // the cursor keeps its position.
    virtual std::optional<QVariantList> neighbourKey(const QVariantList& goneValues);
    // The first row, in order, whose field equals the value (bindable form), brought into the
    // window; -1 when none. Default: searches the rows, reading on.
    virtual int findFirstRow(const DatasetField& field, const QVariant& bindable);
    // The stored values of the first row whose field equals the value (bindable form), for
    // lookups. Default: searches the rows, reading on.
    virtual std::optional<QVariantList> storedRowWhere(const DatasetField& field,
                                                       const QVariant& bindable);
    // Columns whose change moves a row in the order or out of the dataset: a post that changes
    // one re-reads, so the row shows where it now belongs.
    virtual QList<int> placementColumns() const { return {}; }
    // Told when the master's current row or rows changed (only for details, see addDetail).
    virtual void masterChanged(bool reread) { Q_UNUSED(reread) }

    // Helpers for subclasses.
    // A statement prepared once for this SQL text and kept while the dataset is open, on the
    // connection's own handle (RowStatement). Throws AppError.
    RowStatement& statement(const QString& sql);
    // Runs the statement with the values bound (in order, or named ones by name) in their
    // stored form, and returns every row; no read snapshot stays open. Throws AppError naming
    // `what`. Counted in rowsRead().
    QList<QVariantList> selectRows(const QString& sql, const QVariantList& values,
                                   const QString& what);
    QList<QVariantList> selectRows(const QString& sql, const QVariantMap& values,
                                   const QString& what);
    // As selectRows(), the rows kept as read, for rows the dataset keeps.
    QList<StoredRow> selectStoredRows(const QString& sql, const QVariantList& values,
                                      const QString& what);
    // Posts, then reads again from the first row (a definition or master row changed).
    void rereadFromStart();
    // Posts, then reads again keeping the current row, as refresh() does but without its signal.
    void rereadKeepingCurrent();
    // The row with this key, brought into the window; -1 when the dataset does not hold it.
    // May move the window, which leaves no current row until the caller sets one.
    int seekKey(const QVariantList& key);
    // As seekKey(), for a row the subclass has just read among the dataset's rows, at this place
    // in the order (placeOf()): the window is placed around it without reading it again.
    int seekKey(const QVariantList& key, const QVariantList& place);
    // The first row whose stored values match, reading on; -1 when none.
    int scanRows(const std::function<bool(const StoredRow& stored)>& matches);
    // The value bound to a "LIMIT ?" for `limit` rows, -1 meaning all of them (which the
    // server takes as NULL).
    QVariant boundLimit(int limit) const;
    // Stored values of a row below rowCount() (read now, with its block, when not read yet).
    const StoredRow& storedRow(int row);
    QVariantList storedValues(int row) { return storedRow(row).values(); }
    Dataset* master() const { return m_master; }
    // Whether the readAfter() running reads rows ahead of those asked for, which are kept with
    // their values (a subclass reads values with its keys for such a read, as for a block).
    bool readingAhead() const { return m_readingAhead; }

private:
    enum class Keep
    {
        Nothing,
        CurrentRow
    };
    void buildFields();
    void reread(Keep keep);
    void announceReread(bool scrolled, bool rereadDetails);
    // Reads `limit` rows (-1: all) on after the window; reading `ahead` rows (when more) in the
    // same statement and keeping the rest for the next calls.
    void readOn(int limit, int ahead = 0);
    void appendRows(const Block& block, int from, int count);
    void readBack(int limit);
    bool ensureRead(int row);
    bool windowAround(const QVariantList& key, int after);
    bool windowAt(const QVariantList& key, const QVariantList& place, int after);
    void startWindow(int base, const Block& block, bool atEnd);
    void scheduleReread();
    void setCurrent(int row);
    void announceWindowMove();
    void setState(State state);
    void notifyDetails(bool reread);
    void clearRows();
    int findKeyInRead(const QVariantList& key) const;
    const QVariantList& keyAt(int row) const { return m_keys.at(row - m_base); }
    const DatasetField& fieldAtColumn(int column) const;
    QVariant typedValue(int row, const DatasetField& f);
    QVariant lookupFieldValue(int row, const DatasetField& f);
    QVariant calculatedValue(int row, const DatasetField& f);
    void writeChanges(const QList<int>& columns, const QVariantList& newValues);
    bool unchangedSinceRead(const QList<int>& columns, const QVariantList& stored,
                            const QStringList& keyConditions, const QVariantList& keyBinds);
    void connectLookupSources(bool connect);
    void releaseStatements();

    DatabaseConnection* m_connection = nullptr;
    int m_blockSize = DefaultBlockSize;
    State m_state = State::Inactive;

    QList<LookupFieldDef> m_lookupDefs;
    QList<CalculatedFieldDef> m_calculatedDefs;
    Layout m_layout;
    int m_columnCount = 0; // stored values per row
    QList<DatasetField> m_fields;
    QHash<QString, int> m_fieldIndex;
    // Where field() found a field last: readers of whole rows ask for the one after it next.
    mutable qsizetype m_lastField = -1;

    // The window: rows [m_base, rowCount()) with their keys and, once read, stored values.
    int m_base = 0;
    QList<QVariantList> m_keys;
    QList<StoredRow> m_values; // per row; empty: not read yet
    QVariantList m_firstPlace; // places of the window's first and last rows
    QVariantList m_lastPlace;
    bool m_atEnd = true;
    Block m_ahead;            // rows read after the window's last; from m_aheadFrom on not in
    int m_aheadFrom = 0;      // the window yet
    int m_fetchRun = 0;       // fetchMore() calls since the window was placed
    bool m_readingAhead = false;
    bool m_gapBefore = false;   // the rows before the window no longer match their count
    bool m_windowMoved = false; // the window moved and grids have not been told yet
    bool m_rereadScheduled = false;
    bool m_readFailureReported = false;
    bool m_replacing = false; // a re-read is rebuilding the window
    StoredRow m_blankRow;     // shown for a row whose values cannot be read
    int m_current = -1;
    QVariantList m_pending; // typed values of the current row while editing

    QHash<QString, std::shared_ptr<RowStatement>> m_statements;
    QHash<QString, std::optional<QVariantList>> m_lookupCache;
    QList<QMetaObject::Connection> m_sourceConnections;
    QList<QPointer<Dataset>> m_details;
    Dataset* m_master = nullptr;
    qint64 m_rowsRead = 0;
};
