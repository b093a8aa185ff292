#pragma once

#include "DataTable.h"
#include "DatasetDefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>

// The data of one report run, complete before the layout starts: every dataset's rows with its
// lookup and calculated fields, and each detail dataset's rows grouped under its master's rows.
class ReportData
{
public:
    // Builds the data from the tables read for the datasets (keyed by dataset name), in the
    // order of the definitions. A detail dataset and a lookup must name a dataset defined
    // before it. Throws AppError for a dataset without table or a field the tables lack.
    static ReportData build(const QList<DatasetDefinition>& datasets,
                            QHash<QString, DataTable> tables);

    bool contains(const QString& dataset) const { return m_entries.contains(dataset); }
    // Throws AppError for a dataset the report does not have.
    const DataTable& table(const QString& dataset) const;
    QString masterOf(const QString& dataset) const;
    // The rows of a detail dataset under the master's row masterRow, or every row of a dataset
    // without master (masterRow is then ignored).
    QList<int> rows(const QString& dataset, int masterRow) const;

    // The text by which keys are matched: integers in decimal, so 5 and "5" match; empty for
    // null, which matches nothing.
    static QString keyText(const QVariant& value);

private:
    struct Entry
    {
        DataTable table;
        QString master;
        QVector<QList<int>> children; // by master row
    };
    const Entry& entry(const QString& dataset) const;
    void add(const DatasetDefinition& definition, DataTable table);

    QHash<QString, Entry> m_entries;
};
