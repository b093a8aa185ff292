#include "DatasetModel.h"

#include "Dataset.h"
#include "FieldValue.h"
#include "core/AppError.h"

DatasetModel::DatasetModel(Dataset* dataset, const QList<Column>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset), m_columns(columns),
      m_rows(dataset ? dataset->rowCount() : 0)
{
    if (!dataset)
        return;
    connect(dataset, &Dataset::rowsAppended, this, &DatasetModel::onRowsAppended);
    connect(dataset, &Dataset::rowsReplaced, this, &DatasetModel::onRowsReplaced);
    connect(dataset, &Dataset::rowChanged, this, &DatasetModel::onRowChanged);
    connect(dataset, &Dataset::derivedValuesChanged, this, &DatasetModel::onAllValuesChanged);
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataset || !index.isValid() || index.row() >= m_rows ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const QVariant value = m_dataset->valueAt(index.row(), m_columns.at(index.column()).field);
    return role == Qt::DisplayRole ? QVariant(FieldValue::displayText(value)) : value;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_columns.size())
        return m_columns.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->isActive() && !m_dataset->allRowsRead();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_dataset)
        return;
    try {
        m_dataset->fetchMore();
    } catch (const AppError& e) {
        m_dataset->reportReadFailure(e.message());
    }
}

void DatasetModel::onRowsAppended(int first, int last)
{
    if (first != m_rows) {
        onRowsReplaced();
        return;
    }
    beginInsertRows(QModelIndex(), first, last);
    m_rows = last + 1;
    endInsertRows();
}

// A re-read keeps the rows as positions: the views keep their scroll position, and only the
// rows they show are read again.
void DatasetModel::onRowsReplaced()
{
    const int rows = m_dataset ? m_dataset->rowCount() : 0;
    if (rows < m_rows) {
        beginRemoveRows(QModelIndex(), rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    } else if (rows > m_rows) {
        beginInsertRows(QModelIndex(), m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
    onAllValuesChanged();
}

void DatasetModel::onRowChanged(int row)
{
    if (row >= 0 && row < m_rows)
        Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void DatasetModel::onAllValuesChanged()
{
    if (m_rows > 0 && !m_columns.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1));
}
