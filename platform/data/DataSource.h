#pragma once

#include <QObject>
#include <QPointer>

class Dataset;

// A named handle on one dataset, which windows reach by name ("srcComputers") to bind their
// grids, field links and navigators to that dataset. Does not own the dataset. Its owner
// points it at its dataset once, before anything binds to it.
class DataSource : public QObject
{
    Q_OBJECT

public:
    explicit DataSource(Dataset* dataset, QObject* parent = nullptr);

    Dataset* dataset() const { return m_dataset; }
    void setDataset(Dataset* dataset) { m_dataset = dataset; }

private:
    QPointer<Dataset> m_dataset;
};
