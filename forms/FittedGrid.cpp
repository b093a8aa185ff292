/*
 * A read-only QTableView over a DatasetModel it owns, kept on the dataset's current row by a
 * GridLink. Each resize refits the columns to the viewport width, using the designed shares the
 * first time and the current column sizes afterwards. Ctrl+End asks the dataset for its last row
 * instead of stopping at the rows loaded so far.
 */
#include "FittedGrid.h"

#include "data/Dataset.h"
#include "data/GridLink.h"
#include "ui/ErrorGuard.h"

#include <QHeaderView>
#include <QResizeEvent>

FittedGrid::FittedGrid(const QString& name, Dataset* dataset,
                       const QList<DatasetModel::Column>& columns, QWidget* parent)
    : QTableView(parent), m_model(new DatasetModel(dataset, columns, this))
{
    setObjectName(name);
    new GridLink(this, m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed row height: the font's height plus 8 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The stretched last section absorbs the pixels that the integer division in fitColumns leaves
    // over.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
}

QModelIndex FittedGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+End goes to the last row of the list, not the last one read so far.
    if (action == MoveEnd && (modifiers & Qt::ControlModifier)) {
        Dataset* dataset = m_model->dataset();
        // The row is read back afterwards, so the cursor lands wherever last() left the dataset,
        // even when the guard caught an error.
        ErrorGuard::run([dataset] { dataset->last(); });
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        return m_model->index(dataset->currentRow(), column);
    }
    return QTableView::moveCursor(action, modifiers);
}

void FittedGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    fitColumns();
}

void FittedGrid::fitColumns()
{
    const int width = viewport()->width();
    const int count = m_model->columnCount();
    // A resize that leaves the width unchanged, such as a height-only change, keeps the user's
    // column sizes.
    if (width <= 0 || count == 0 || width == m_fittedWidth)
        return;
    QHeaderView* header = horizontalHeader();
    QList<double> shares;
    double total = 0;
    for (int column = 0; column < count; ++column) {
        // The first fit shares the width as designed; later ones keep the user's proportions.
        const double share =
            m_fittedWidth > 0 ? header->sectionSize(column) : m_initialShares.value(column, 1.0);
        shares << share;
        total += share;
    }
    // Recorded before the total check, so a zero total is not retried until the width changes.
    m_fittedWidth = width;
    if (total <= 0)
        return;
    // The last visual column stretches over what rounding leaves.
    for (int column = 0; column < count; ++column)
        header->resizeSection(column, int(width * shares[column] / total));
}
