#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class RecordView;

// A field whose value comes from a row of another table: the row whose sourceKey equals this
// row's keyField. Null when the key is null or no row has it (so -1 reads blank). Only the rows
// the report's rows name are read, by key; the table and field names come from the report's
// description, never from outside input.
struct LookupField
{
    QString name;
    QString keyField;
    QString table; // a database table (or, for ReportData::build, a table passed in by name)
    QString sourceKey;
    QString sourceField;
};

// A field computed for every row once its lookups and the fields before it are known.
struct CalculatedField
{
    QString name;
    std::function<QVariant(const RecordView&)> compute;
};

// One dataset of a report: a statement with bound parameters.
//
// A detail dataset names its master: its rows under a master row are those whose linkField
// equals the master row's masterField, in the order the statement returned them; rows that
// match no master row are dropped. Its statement holds the token {keys} where a list of master
// keys goes ("... WHERE \"ComputerID\" IN ({keys}) ORDER BY \"ComputerID\", \"ID\""): the
// engine reads the details of many master rows in one ordered pass and splits them by key. The
// keys are bound after the dataset's own values, so {keys} follows its own placeholders.
struct DatasetDefinition
{
    QString name;
    QString sql;         // values only as placeholders ("?"), never spliced into the text
    QVariantList params; // bound to the placeholders in order
    QString master;      // empty: a dataset of its own
    QString linkField;
    QString masterField;
    QStringList dateFields; // ISO text read as QDate; empty or invalid text reads as null
    QList<LookupField> lookups;
    QList<CalculatedField> calculated;
    // Rows for which it returns false are left out (after lookups and calculated fields).
    std::function<bool(const RecordView&)> filter;

    static DatasetDefinition query(const QString& name, const QString& sql,
                                   const QVariantList& params = {})
    {
        DatasetDefinition definition;
        definition.name = name;
        definition.sql = sql;
        definition.params = params;
        return definition;
    }
    // A copy linked to its master: its linkField matches the master's masterField.
    DatasetDefinition detailOf(const QString& masterName, const QString& link,
                               const QString& masterKey) const
    {
        DatasetDefinition definition = *this;
        definition.master = masterName;
        definition.linkField = link;
        definition.masterField = masterKey;
        return definition;
    }
};
