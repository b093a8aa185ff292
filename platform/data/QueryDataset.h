#pragma once

#include "Dataset.h"
#include "KeysetOrder.h"
#include "db/TableDef.h"

#include <QVariantMap>
#include <optional>

// The rows of one SELECT statement, read a block at a time. Its values are named parameters
// (":Today") bound at each read, never spliced into the text.
//
// Columns named like fields of the typing table take those fields' types, sizes and required
// flags; other columns read as text and cannot be written. An editable query writes its
// changed fields back into that table by the table's primary key, which it must select; it
// keeps the current row across re-reads by that key whenever the key is selected.
//
// Reading by key: when the statement ends in "ORDER BY" terms that are selected columns
// (each optionally compared without case as either engine writes it, "COLLATE NOCASE" or
// SchemaBuilder::orderTerm's server term, optionally NULLS FIRST; none DESC) and the last terms are
// the table's primary key, the query is read by keyset as a table is (see KeysetOrder): each block
// continues after the place of the last row read, so rows another program adds or removes meanwhile
// are neither read twice nor skipped, and re-reading around the current row, or finding where a row
// that left the query was, costs a few blocks whatever the query's size. Any other statement is
// read by offset, in blocks from its first row. On a server such an ORDER BY is written with the
// server's terms (see KeysetOrder), so callers write one statement for both engines; identifiers
// must then be quoted in their exact case.
class QueryDataset : public Dataset
{
    Q_OBJECT

public:
    explicit QueryDataset(QObject* parent = nullptr);

    // The statement; it must not end in LIMIT or OFFSET, which the dataset adds for its
    // blocks. Only while inactive.
    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }

    // The value of a named parameter (":Today"), used from the next open or re-read. A QDate
    // binds as ISO date text, as dates are stored.
    void setParameter(const QString& name, const QVariant& value);
    QVariant parameter(const QString& name) const { return m_parameters.value(name); }

    // The table that types the columns; editable: post() writes into it. Only while inactive.
    void setTable(const TableDef& table, bool editable);

    // Whether the open query reads by key (see above).
    bool readsByKey() const { return !m_order.isEmpty(); }

protected:
    Layout describe() override;
    // A row's place is its offset in the result, or its order values when read by key.
    Block readAfter(const QVariantList& place, int limit) override;
    bool canPosition() const override { return readsByKey(); }
    Block readBefore(const QVariantList& place, int limit) override;
    int countBefore(const QVariantList& place) override;
    QVariantList placeOf(const StoredRow& stored) override;
    QList<StoredRow> readValues(const QList<QVariantList>& keys) override;
    bool holdsKey(const QVariantList& key) override;
    std::optional<QVariantList> neighbourKey(const QVariantList& goneValues) override;

private:
    using Direction = KeysetOrder::Direction;
    void planKeysetReads(const QStringList& record);
    QString engineSql() const;
    QString blockSql() const;
    QList<QVariantList> run(int limit, int offset);
    QList<QVariantList> runKeyed(const QString& sql, const QVariantList& binds);
    Block blockOf(const QList<QVariantList>& rows, int offset) const;
    Block readKeyed(const QVariantList& place, Direction direction, int limit);
    QString keyCondition(const QVariantList& key, QVariantList& binds) const;
    QVariantList keyOf(const QVariantList& stored) const;
    QVariantList placeOfRow(const QVariantList& stored) const;

    QString m_sql;
    QString m_engineSql; // m_sql as the connection's engine takes it, set at open
    QString m_unordered; // the statement without its ORDER BY, when read by key
    QVariantMap m_parameters;
    std::optional<TableDef> m_table;
    bool m_editable = false;
    QList<int> m_keyColumns;
    QList<int> m_orderColumns; // selected columns of the order terms, when read by key
    KeysetOrder m_order;       // empty: read by offset
    int m_columnCount = 0;
};
