#include "GridLink.h"

#include "Dataset.h"
#include "DatasetModel.h"
#include "ui/ErrorGuard.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>

GridLink::GridLink(QAbstractItemView* view, DatasetModel* model)
    : QObject(view), m_view(view), m_model(model)
{
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { onGridRowChanged(current.row()); });
    if (Dataset* dataset = model->dataset()) {
        // Connected after the model, so the model knows the rows before the grid moves.
        connect(dataset, &Dataset::afterScroll, this, &GridLink::showDatasetRow);
        connect(dataset, &Dataset::rowsReplaced, this, &GridLink::showDatasetRow);
    }
    showDatasetRow();
}

void GridLink::onGridRowChanged(int row)
{
    if (m_syncing || !m_model || !m_model->dataset() || row < 0)
        return;
    Dataset* dataset = m_model->dataset();
    ErrorGuard::run([&] { dataset->moveTo(row); });
    if (dataset->currentRow() != row) {
        showDatasetRow();
        // A mouse press makes the clicked row current before it selects it, so the highlight
        // would land on the refused row: put it back once the press is over.
        QMetaObject::invokeMethod(this, &GridLink::showDatasetRow, Qt::QueuedConnection);
    }
}

void GridLink::showDatasetRow()
{
    if (!m_view || !m_model || !m_model->dataset())
        return;
    const int row = m_model->dataset()->currentRow();
    const QModelIndex current = m_view->currentIndex();
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndexList highlighted = m_view->selectionModel()->selectedRows();
    if (current.row() == row && highlighted.size() == 1 && highlighted.first().row() == row)
        return;
    m_syncing = true;
    const QModelIndex target = m_model->index(row, qMax(0, current.column()));
    m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    m_view->scrollTo(target);
    m_syncing = false;
}
