#pragma once

#include "DataTable.h"
#include "DatasetDefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVector>
#include <functional>

// The data a layout reads: every dataset's rows with its lookup and calculated fields, and each
// detail dataset's rows grouped under its master's rows. A report run builds one for each batch
// of its body's rows, so it never holds more than a batch of them.
class ReportData
{
public:
    // For lookup fields: the values of `fields` (in order) of the rows of `table` whose
    // keyField is one of `keys`, by ReportData::keyText of the key. Keys without a row are left
    // out. Throws AppError when the table cannot be read.
    using LookupReader = std::function<QHash<QString, QVector<QVariant>>(
        const QString& table, const QString& keyField, const QStringList& fields,
        const QVariantList& keys)>;

    // Builds the data from tables in memory: each dataset's rows under its name, in the order
    // of the definitions, and the lookups' tables under their table names. A detail dataset
    // must name a dataset defined before it. Throws AppError for a dataset without table or a
    // field the tables lack.
    static ReportData build(const QList<DatasetDefinition>& datasets,
                            QHash<QString, DataTable> tables);

    // Adds a dataset's rows: dates converted, rows without master row dropped, lookups read
    // through `lookups`, calculated fields and the filter applied. Its master must be added
    // before it. Throws AppError for a field the rows lack.
    void add(const DatasetDefinition& definition, DataTable table, const LookupReader& lookups);

    bool contains(const QString& dataset) const { return m_entries.contains(dataset); }
    // Takes a dataset's table out (an empty one for a dataset the report does not have); the
    // dataset is gone from the data.
    DataTable takeTable(const QString& dataset) { return m_entries.take(dataset).table; }
    // Throws AppError for a dataset the report does not have.
    const DataTable& table(const QString& dataset) const;
    QString masterOf(const QString& dataset) const;
    // The rows of a detail dataset under the master's row masterRow, or every row of a dataset
    // without master (masterRow is then ignored).
    QList<int> rows(const QString& dataset, int masterRow) const;

    // A date field's value read from its text: the QDate of an ISO date, null for anything
    // else (empty text included). add() reads a date field's text so, and leaves a QDate as it
    // is, so a reader may read the text so itself.
    static QVariant dateOfText(QStringView text);
    // The text by which keys are matched: integers in decimal, so 5 and "5" match; empty for
    // null, which matches nothing.
    static QString keyText(const QVariant& value);
    // The distinct non-null values of a column, first appearance first.
    static QVariantList distinctKeys(const DataTable& table, int column);

private:
    struct Entry
    {
        DataTable table;
        QString master;
        QVector<QList<int>> children; // by master row
    };
    const Entry& entry(const QString& dataset) const;

    QHash<QString, Entry> m_entries;
};
