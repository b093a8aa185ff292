#pragma once

#include "Dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

class Dataset;

// A read-only grid model over a dataset: one column per named field, one row per row the
// dataset has read so far. It reads on (fetchMore) as the grid scrolls to its end and asks
// for values only of the rows the grid shows, so a large table shows its first rows at once.
// Does not own the dataset; rows follow its reads, re-reads and pending values. Keeps Qt's model
// contract under re-entry: it never reads on inside its own change notices (canFetchMore()
// answers false there), and a change of the dataset during one is told after it.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    struct Column
    {
        QString field;   // field of the dataset ("Name", a lookup field, a calculated one)
        QString caption; // column heading ("Machine")
    };

    DatasetModel(Dataset* dataset, const QList<Column>& columns, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    const QList<Column>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // DisplayRole: the value as text (FieldValue::displayText); EditRole: the typed value.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads the next block; a failed read is shown as the dataset shows it
    // (Dataset::reportReadFailure).
    void fetchMore(const QModelIndex& parent) override;

private:
    // Runs one change notice (begin/end calls, or a dataChanged); catches up afterwards with
    // changes of the dataset heard while it ran.
    void notify(const std::function<void()>& notice);
    bool deferredInNotice();
    void onRowsAppended(int first, int last);
    void onRowsReplaced();
    void onRowChanged(int row);
    void onAllValuesChanged();

    QPointer<Dataset> m_dataset;
    QList<Column> m_columns;
    int m_rows = 0;      // rows as the views know them; follows the dataset between begin/end calls
    int m_notifying = 0; // change notices under way (a receiver may cause another)
    bool m_behind = false; // the dataset changed during a notice: told once it is over
};
