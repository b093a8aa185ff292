#pragma once

#include "Dataset.h"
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

protected:
    Layout describe() override;
    // A row's place is its offset in the result.
    Block readAfter(const QVariantList& place, int limit) override;

private:
    QString blockSql() const;
    QList<QVariantList> run(int limit, int offset);

    QString m_sql;
    QVariantMap m_parameters;
    std::optional<TableDef> m_table;
    bool m_editable = false;
    QList<int> m_keyColumns;
    int m_columnCount = 0;
};
