#pragma once

#include <QObject>
#include <QPointer>

class Dataset;

// A named handle on one dataset, which windows reach by name ("srcComputers") to bind their
// grids, field links and navigators to that dataset. Does not own the dataset.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }

private:
    QPointer<Dataset> m_dataset;
};
