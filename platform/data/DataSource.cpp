#include "DataSource.h"

#include "Dataset.h"

// Holds the dataset through a QPointer, which turns null once the dataset is destroyed.
DataSource::DataSource(Dataset* dataset, QObject* parent) : QObject(parent), m_dataset(dataset) {}
