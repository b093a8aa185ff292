#pragma once

#include "db/TableDef.h"

#include <QString>

class ElementCursor;

// Builds one table's definition from the records its describer passes: the table record,
// then its field records, its index records (primary first) and its check records, each in
// order. Every record is checked element by element; a refusal throws AppError.
class DescriptionReader
{
public:
    // `registeredName` is the file name the describer was registered under; the table record
    // must name the same table.
    explicit DescriptionReader(QString registeredName);

    // One record; its first element (the record kind) not yet read. Throws AppError.
    void read(ElementCursor& record);
    // The complete definition. Throws AppError when records are missing.
    TableDef finish() const;

private:
    void readTable(ElementCursor& record);
    void readField(ElementCursor& record);
    void readIndex(ElementCursor& record);
    void readCheck(ElementCursor& record);
    void checkValue(ElementCursor& record, bool integerField);

    QString m_registeredName;
    TableDef m_table;
    bool m_haveTable = false;
    qint32 m_fieldCount = 0;
    qint32 m_indexCount = 0;
    qint32 m_checkCount = 0;
    qint32 m_indexesRead = 0;
    qint32 m_checksRead = 0;
    qint32 m_lastCheckedField = 0;
};
