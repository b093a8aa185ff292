#include "DatasetModel.h"

#include "Dataset.h"
#include "FieldValue.h"
#include "core/AppError.h"

#include <QScopeGuard>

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

// No reading on inside a change notice of this model: the rows read would be announced inside
// it, and whoever is told after the one that read would hear of them before the change that
// is being told. Views ask again once it is over.
bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_notifying == 0 && m_dataset && m_dataset->isActive() &&
           !m_dataset->allRowsRead();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_dataset || m_notifying > 0)
        return;
    try {
        m_dataset->fetchMore();
    } catch (const AppError& e) {
        m_dataset->reportReadFailure(e.message());
    }
}

void DatasetModel::notify(const std::function<void()>& notice)
{
    ++m_notifying;
    {
        const auto done = qScopeGuard([this] { --m_notifying; });
        notice();
    }
    if (m_notifying == 0 && m_behind) {
        m_behind = false;
        onRowsReplaced();
    }
}

// A change of the dataset during a notice (a receiver moved or read it) is told once the
// notice is over, as the dataset then stands.
bool DatasetModel::deferredInNotice()
{
    if (m_notifying == 0)
        return false;
    m_behind = true;
    return true;
}

void DatasetModel::onRowsAppended(int first, int last)
{
    if (deferredInNotice())
        return;
    if (first != m_rows) {
        onRowsReplaced();
        return;
    }
    notify([&] {
        beginInsertRows(QModelIndex(), first, last);
        m_rows = last + 1;
        endInsertRows();
    });
}

// A re-read keeps the rows as positions: the views keep their scroll position, and only the
// rows they show are read again.
void DatasetModel::onRowsReplaced()
{
    if (deferredInNotice())
        return;
    const int rows = m_dataset ? m_dataset->rowCount() : 0;
    if (rows < m_rows) {
        notify([&] {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        });
    } else if (rows > m_rows) {
        notify([&] {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        });
    }
    onAllValuesChanged();
}

void DatasetModel::onRowChanged(int row)
{
    if (deferredInNotice())
        return;
    if (row >= 0 && row < m_rows)
        notify([&] { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

void DatasetModel::onAllValuesChanged()
{
    if (deferredInNotice())
        return;
    if (m_rows > 0 && !m_columns.isEmpty())
        notify([&] { Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, columnCount() - 1)); });
}
