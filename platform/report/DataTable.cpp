/*
 * Keeps every row exactly as long as the column list: adding columns widens each existing row with
 * nulls, and appended rows are padded or cut to fit. RecordView reads a row's value by column name
 * and fails when the name is absent.
 */
#include "DataTable.h"

#include "core/AppError.h"

DataTable::DataTable(const QStringList& fields)
{
    for (const QString& field : fields)
        addColumn(field);
}

int DataTable::addColumn(const QString& field)
{
    if (const int existing = column(field); existing >= 0)
        return existing;
    m_fields.append(field);
    const int index = int(m_fields.size()) - 1;
    for (QVector<QVariant>& values : m_rows)
        values.resize(m_fields.size());
    return index;
}

void DataTable::addColumns(const QStringList& fields)
{
    const qsizetype before = m_fields.size();
    for (const QString& field : fields) {
        // Checked against the list as it grows, so a name given twice is added once.
        if (column(field) < 0)
            m_fields.append(field);
    }
    if (m_fields.size() == before)
        return;
    for (QVector<QVariant>& values : m_rows)
        values.resize(m_fields.size());
}

void DataTable::appendRow(QVector<QVariant> values)
{
    if (values.size() != m_fields.size())
        values.resize(m_fields.size());
    m_rows.append(std::move(values));
}

void DataTable::keepRows(const QList<int>& rows)
{
    QList<QVector<QVariant>> kept;
    kept.reserve(rows.size());
    // Rows come out in the order listed: {2, 0} leaves old row 2 first, then old row 0.
    for (int index : rows)
        kept.append(std::move(m_rows[index]));
    m_rows = std::move(kept);
}

QVariant RecordView::value(const QString& field) const
{
    const int index = m_table.column(field);
    if (index < 0)
        throw AppError(QStringLiteral("The report has no field \"%1\".").arg(field));
    return m_table.row(m_row).at(index);
}
