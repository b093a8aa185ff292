#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <utility>

// Rows of values under named columns, as read from the database and extended by the report's
// lookup and calculated fields.
class DataTable
{
public:
    DataTable() = default;
    explicit DataTable(const QStringList& fields);

    const QStringList& fields() const { return m_fields; }
    // The column's index, -1 when there is none. Tables have a few dozen columns at most:
    // comparing names (lengths first) is cheaper than hashing the name asked for.
    int column(const QString& field) const { return int(m_fields.indexOf(field)); }
    // Adds a column (null in every row) unless it exists; returns its index.
    int addColumn(const QString& field);
    // Adds each of the columns that does not exist yet, in order, as addColumn() one by one
    // would, growing each row once.
    void addColumns(const QStringList& fields);

    int rowCount() const { return int(m_rows.size()); }
    const QVector<QVariant>& row(int index) const { return m_rows.at(index); }
    QVector<QVariant>& row(int index) { return m_rows[index]; }
    // Appends a row; missing trailing values are null, extra ones are dropped.
    void appendRow(QVector<QVariant> values);
    // Makes room for `count` rows in all, so that appending them does not move the rows.
    void reserveRows(qsizetype count) { m_rows.reserve(count); }
    // The rows, taken out of the table, which is left without rows.
    QList<QVector<QVariant>> takeRows() { return std::exchange(m_rows, {}); }
    // Puts `rows` (each as long as the table has columns) in place of the table's; an empty
    // list's room serves the rows appended after.
    void setRows(QList<QVector<QVariant>> rows) { m_rows = std::move(rows); }
    void keepRows(const QList<int>& rows);

private:
    QStringList m_fields;
    QList<QVector<QVariant>> m_rows;
};

// One row of a table, as calculated fields and filters see it.
class RecordView
{
public:
    RecordView(const DataTable& table, int row, const RecordView* master = nullptr)
        : m_table(table), m_row(row), m_master(master)
    {}

    // The field's value; throws AppError when the table has no such field.
    QVariant value(const QString& field) const;
    QString text(const QString& field) const { return value(field).toString(); }
    bool has(const QString& field) const { return m_table.column(field) >= 0; }
    // The master row of a detail row (a detail row always has one); null for a dataset
    // without master.
    const RecordView* master() const { return m_master; }

private:
    const DataTable& m_table;
    int m_row;
    const RecordView* m_master;
};
