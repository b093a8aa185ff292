#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Describes one table of the database: the one source from which the SQLite schema, the
// editors' size limits, the required-field checks and the table check's descriptions are made.
// The definitions themselves (the twelve inventory tables) live in the shared data layer.

enum class FieldType
{
    Autoincrement, // 32-bit key numbered by the store; never reused
    LongInteger,   // signed 32-bit integer
    Alpha,         // text of at most `size` characters
    Date,          // calendar date; NULL means no date
    Memo,          // text of any length; `size` is the in-row part of the original format
    Logical        // Boolean, stored 0/1
};

struct FieldDef
{
    QString name; // as the tables spell it, blanks and slashes included ("Serial Number")
    FieldType type;
    int size = 1; // Alpha: maximum characters; Memo: in-row characters; otherwise 1
    // Must not be empty. A required field carries one validity check in the table check's
    // description; its minimum, maximum and default are fixed by the field's type.
    bool required = false;
};

struct IndexDef
{
    QString name;  // secondary index name as the tables spell it ("ComputerName")
    QString field; // the one field it orders by
    int number;    // index number, 256 upwards
};

struct TableDef
{
    QString fileName;        // as the definitions write it: "Computers.DB"
    QString languageDriver;  // "ascii" or "DBWINUS0"
    QList<FieldDef> fields;  // in table order
    QStringList primaryKey;  // field names, in key order
    QList<IndexDef> indexes; // secondary indexes, in the order the definitions pass them

    // The table's name in the database: the file name without ".DB" ("Computers").
    QString name() const
    {
        return fileName.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) ? fileName.chopped(3)
                                                                            : fileName;
    }
    // The field's position counted from 1, as the table check numbers fields; -1 if none.
    int fieldNumber(const QString& fieldName) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).name == fieldName)
                return i + 1;
        }
        return -1;
    }
    // The field of that name (exact spelling), or null.
    const FieldDef* field(const QString& fieldName) const
    {
        for (const FieldDef& f : fields) {
            if (f.name == fieldName)
                return &f;
        }
        return nullptr;
    }
};

// A field that holds another table's key. -1 in it means "none"; rows of the field's table are
// never inserted or deleted with the row they refer to, except that an owned reference (a custom
// value) belongs to that row and has no "none".
struct KeyReference
{
    QString table;     // the table of the referring field ("Components")
    QString field;     // the referring field ("ComputerID")
    QString target;    // the table whose key it holds ("Computers")
    QString kindField; // when set, only rows whose kindField holds kindWord refer to target
    QString kindWord;
    bool owned = false;       // the referring row belongs to the row it refers to
    bool noneAllowed = false; // a new row may hold -1 (none) in the field
};
