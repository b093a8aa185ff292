#pragma once

#include "db/TableDef.h"

#include <QString>
#include <QVariant>
#include <functional>

class Dataset;

// One field of a dataset as windows see it: a column read from the database, a lookup in
// another dataset, or a value calculated from the other fields of the row.
struct DatasetField
{
    enum class Kind
    {
        Data,
        Lookup,
        Calculated
    };

    QString name;
    Kind kind = Kind::Data;
    FieldType type = FieldType::Alpha;
    int size = 0;          // Alpha: most characters an editor takes; 0: no limit
    bool required = false; // a post with this field empty is refused
    bool readOnly = false; // keys, lookups, calculated fields and columns nobody may write
    int column = -1;       // Data: position of the column in a stored row; otherwise -1
};

// Reads a field of the row being computed, by name, typed as Dataset::value() gives it.
using FieldReader = std::function<QVariant(const QString& field)>;

// A lookup field: `resultField` of the row of `source` whose `sourceKeyField` equals this
// row's `keyField`. Blank (an invalid QVariant) for a blank key, -1, or no such row.
struct LookupFieldDef
{
    QString name;              // "VendorOrganisation"
    QString keyField;          // field of this dataset that holds the key ("VendorID")
    Dataset* source = nullptr; // not owned; outlives this dataset; read only while it is open
    QString sourceKeyField;    // "ID"
    QString resultField;       // "Organisation"
    int size = 0;              // display size only
};

// A calculated field: `compute` gets a reader of the row's other fields (data and lookup).
// It runs whenever the value is read and must not throw.
struct CalculatedFieldDef
{
    QString name;
    FieldType type = FieldType::Alpha;
    int size = 0;
    std::function<QVariant(const FieldReader&)> compute;
};

// One condition of a table's filter; the conditions of a filter all hold. The value is bound,
// never spliced, after the same conversion as a written value (a bool for Logical fields).
struct FilterCondition
{
    enum class Op
    {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        IsNull,
        IsNotNull
    };

    QString field;
    Op op = Op::Equal;
    QVariant value; // unused for IsNull and IsNotNull
};
