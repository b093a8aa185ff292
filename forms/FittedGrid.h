#pragma once

#include "data/DatasetModel.h"

#include <QTableView>

// A read-only list grid over a dataset, as every list of the main window is: whole rows, one
// at a time, kept on the dataset's current row (GridLink); the user may size and move the
// columns, and the columns are fitted to the grid's width, each keeping its share as the grid
// grows or shrinks. The grid owns its model; the dataset is not owned.
class FittedGrid : public QTableView
{
    Q_OBJECT

public:
    FittedGrid(const QString& name, Dataset* dataset, const QList<DatasetModel::Column>& columns,
               QWidget* parent = nullptr);

    DatasetModel* datasetModel() const { return m_model; }

    // The columns' shares of the width at the first fit, in column order (equal by default).
    void setColumnShares(const QList<double>& shares) { m_initialShares = shares; }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();

    DatasetModel* m_model;
    QList<double> m_initialShares;
    int m_fittedWidth = 0; // viewport width the columns were last fitted to; 0: never
};
