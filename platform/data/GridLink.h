#pragma once

#include <QObject>
#include <QPointer>

class QAbstractItemView;
class DatasetModel;

// Keeps a grid and its dataset on the same row. Choosing a row in the grid moves the dataset,
// which posts a pending edit first; when that fails the error is shown (error guard) and the
// grid's current row and highlight go back to the dataset's row, so the grid, the panels and
// the commands always name one row. Moving or re-reading the dataset moves the grid.
// Sets the model on the view, which selects whole rows, one at a time, and is read-only.
// Parented to the view; owns neither the view nor the model.
class GridLink : public QObject
{
    Q_OBJECT

public:
    GridLink(QAbstractItemView* view, DatasetModel* model);

private:
    void onGridRowChanged(int row);
    void showDatasetRow();

    QPointer<QAbstractItemView> m_view;
    QPointer<DatasetModel> m_model;
    bool m_syncing = false;
};
