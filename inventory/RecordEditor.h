#pragma once

#include "db/TableDef.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

class DatabaseConnection;

// Edits one row of a table for an Edit dialog without holding the row while the user types.
// locate() reads the dialog's columns of the row with a key; post() writes only the columns
// whose value now differs from what was read, and only while each of them still holds what was
// read, so another user's change is refused rather than overwritten and the columns the dialog
// left alone keep whatever others wrote meanwhile.
//
// Values are in the field descriptors' form (FieldDescriptor.h): QString (empty is blank),
// QDate (invalid is no date), int, bool. Blank texts and no dates are stored as NULL.
//
// The connection is not owned and must outlive the editor. Every failure throws AppError; a
// failed post changes nothing and leaves the editor as it was, so OK can be tried again.
class RecordEditor
{
public:
    // columns: the dialog's columns, each a field of table; recordName names the kind of row
    // in messages ("vendor", "machine"). Throws AppError for a column the table lacks.
    RecordEditor(DatabaseConnection& db, const TableDef& table, const QString& keyColumn,
                 const QStringList& columns, const QString& recordName);

    // Reads the row whose key is `key`. Returns false when there is none (another user may have
    // deleted it); the editor then holds no row.
    bool locate(int key);
    bool isLocated() const { return m_located; }
    int key() const { return m_key; }

    // The value the located row held in the column, in value form.
    QVariant value(const QString& column) const;

    // Writes the changed columns of values (column -> value form; columns not given are left
    // alone). Nothing changed writes nothing. Throws AppError when the row is gone, when
    // another user changed one of the changed columns, or when the database refuses a value
    // (its message, such as a text longer than the column holds).
    void post(const QHash<QString, QVariant>& values);

private:
    QString quoted(const QString& identifier) const;

    DatabaseConnection& m_db;
    const TableDef& m_table;
    QString m_keyColumn;
    QStringList m_columns;
    QString m_recordName;
    bool m_located = false;
    int m_key = -1;
    QHash<QString, QVariant> m_stored; // column -> what the row held, as stored
};
