#pragma once

#include "Dataset.h"
#include "KeysetOrder.h"
#include "db/TableDef.h"

// The rows of one table in the order of one of its indexes, optionally narrowed by a filter
// and by a master-detail link, editable in place.
//
// Rows are read by keyset: a row's place is its order values, and each block continues after
// (or before) the place of a row already read, so reading on, reading back, re-reading and
// finding a row cost what they return, whatever the size of the table; counting the rows
// before a place is left to SQLite. The order is the index field (Alpha fields compared
// without regard to letter case, as the schema's indexes are built) and then the primary key,
// so it is total.
//
// Identifiers come only from the table definition and are quoted; every value is bound.
class TableDataset : public Dataset
{
    Q_OBJECT

public:
    explicit TableDataset(QObject* parent = nullptr);

    // The table (copied); only while inactive.
    void setTable(const TableDef& table);
    const TableDef& table() const { return m_table; }

    // The secondary index whose field orders the rows ("ComputerName"); empty: primary key
    // order. Only while inactive; open() throws AppError for an index the table lacks.
    void setIndexName(const QString& indexName);
    QString indexName() const { return m_indexName; }

    // The filter: rows for which every condition holds. While open, re-reads from the first
    // row (posting a pending edit first). open() throws AppError for an unknown field.
    void setFilter(const QList<FilterCondition>& conditions);
    const QList<FilterCondition>& filter() const { return m_filter; }

    // Master-detail link: only the rows whose index field equals `masterField` of the master's
    // current row; none while the master is closed or empty. The index must be set. The
    // master (not owned) must outlive this dataset or be destroyed after it. Only while
    // inactive. When the master moves or re-reads, this dataset reads again.
    void setMasterLink(Dataset* master, const QString& masterField);

protected:
    Layout describe() override;
    void restartReading() override;
    Block readAfter(const QVariantList& place, int limit) override;
    bool canPosition() const override { return true; }
    Block readBefore(const QVariantList& place, int limit) override;
    int countBefore(const QVariantList& place) override;
    QVariantList placeOf(const StoredRow& stored) override;
    QList<StoredRow> readValues(const QList<QVariantList>& keys) override;
    bool holdsKey(const QVariantList& key) override;
    std::optional<QVariantList> neighbourKey(const QVariantList& goneValues) override;
    int findFirstRow(const DatasetField& field, const QVariant& bindable) override;
    std::optional<QVariantList> storedRowWhere(const DatasetField& field,
                                               const QVariant& bindable) override;
    QList<int> placementColumns() const override;
    void masterChanged(bool reread) override;

private:
    struct Sql
    {
        QStringList conditions;
        QVariantList binds;
        void add(const QString& condition, const QVariantList& values = {});
        QString where() const;
    };
    using Direction = KeysetOrder::Direction;

    Sql rowsOfDataset() const;
    void addPosition(Sql& sql, const QVariantList& orderValues, Direction direction) const;
    QString orderBy(Direction direction) const;
    QString columnList(const QList<int>& columns) const;
    // Columns (a columnList() of the order terms, or of every column) of the rows in order
    // after the conditions.
    QString selectKeys(const Sql& sql, Direction direction, const QString& limit,
                       const QString& columns) const;
    Block readKeys(const Sql& sql, Direction direction, int limit);
    Block readKeys(const Sql& sql, Direction direction, int limit, bool withValues);
    QList<int> allColumns() const;
    bool noRows() const { return m_linked && m_link.isNull(); }
    QString keyCondition(int keys, QVariantList& binds, const QList<QVariantList>& values) const;
    QVariant linkValue() const;
    // Of a QVariantList or a StoredRow.
    template <typename Row> QVariantList orderValuesOf(const Row& stored) const;
    // The place in the order (the order terms' values, the key's last) of the first row after
    // the conditions.
    std::optional<QVariantList> firstPlace(const Sql& sql, Direction direction);
    std::optional<QVariantList> firstKey(const Sql& sql, Direction direction);

    TableDef m_table;
    QString m_indexName;
    QList<FilterCondition> m_filter;
    QPointer<Dataset> m_masterSource;
    QString m_masterField;

    // Set at open: column numbers of the order terms (index field, then primary key) and of
    // the primary key; the index field's column, or -1.
    QList<int> m_orderColumns;
    KeysetOrder m_order;
    QString m_quotedTable;
    QString m_orderColumnList; // columnList() of m_orderColumns, and of every column
    QString m_allColumnList;
    QList<int> m_keyColumns;
    int m_indexColumn = -1;
    QVariant m_link; // the master's link value the rows were read for
    bool m_linked = false;
};
