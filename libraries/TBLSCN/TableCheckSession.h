#pragma once

#include "TableCheckProtocol.h"
#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>

class DescriptionReader;
class ElementCursor;

// The library's state between DEF calls, for one check at a time:
//   DEF [Boolean, long text directory]  begins a check of the database in that directory;
//   DEF [address, short text file name] registers a describer for that table;
//   DEF [0]                             calls every describer, which passes its table's records
//                                       back through DEF, then checks and repairs the tables;
//   GET                                 hands out the report, empty when all went well.
// The first refusal or failure is kept as the report; later calls, until the next begin, are
// ignored. No exception leaves define() or report().
class TableCheckSession
{
public:
    static TableCheckSession& instance();

    void define(const TblscnElement* first, qint32 lastIndex) noexcept;
    // Writes the report into buffer: a length byte and at most min(capacity, 255) bytes of
    // UTF-8, cut at a character boundary.
    void report(unsigned char* buffer, qint32 capacity) const noexcept;

private:
    struct Registration
    {
        TblscnProcedure describer;
        QString fileName;
    };

    void dispatch(ElementCursor& list);
    void begin(ElementCursor& list);
    void registerDescriber(ElementCursor& list);
    void run(ElementCursor& list);
    QList<TableDef> describeTables();

    enum class Stage
    {
        Idle,
        Begun,
        Done
    };
    Stage m_stage = Stage::Idle;
    QString m_directory;
    QList<Registration> m_registrations;
    DescriptionReader* m_describing = nullptr; // while a describer runs
    bool m_running = false;
    QString m_error;
    QStringList m_problems; // the run's report, sentence by sentence
};
