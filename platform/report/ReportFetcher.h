#pragma once

#include "DataTable.h"
#include "DatasetDefinition.h"
#include "ReportData.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>
#include <optional>

class ReportRows;
class ReportSource;

// The fetch stage: runs the datasets' statements with their values bound as the store binds
// them (StoredValue). Rows read INTEGER as qlonglong, REAL as double, TEXT as QString and NULL
// as an invalid QVariant.
//
// On SQLite the statements run on the caller's open connection (which must stay open as long as
// the fetcher reads). On a server (a QPSQL connection) the fetcher opens a connection of its own
// to the same database, with the same settings, and reads everything in one read-only
// transaction (repeatable read), the body through a cursor: every batch sees the same data, and
// the caller's connection stays free between batches. Server values read as SQLite's do:
// integers (and whole sums) as qlonglong, other numbers as double, logicals as 0/1.
//
// The functions are for one thread at a time.
//
// The body's dataset is read in batches of rows; each batch comes with the rows of the details
// under it (one ordered statement per detail and batch, split by master key) and the lookups its
// rows name (read by key). Every other dataset, and its details, is read in full once, first.
class ReportFetcher
{
public:
    // Checks the pages of every table the datasets read (SQLite's quick check, as the table
    // check judges it; a server has no pages to check), prepares the body's statement and reads the
    // other datasets. Throws AppError ("Reading the report's data failed: " and the database's
    // complaint) when the connection is not open or a statement fails, or when a detail names a
    // master that is not defined before it or has no {keys} token; DamagedDatabase, with the table
    // check's text, when a table has a damaged page, which SQLite often reads without a word.
    ReportFetcher(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets,
                  const QString& bodyDataset);
    ~ReportFetcher();

    // The data of the next batch of at most `count` body rows (with everything read in full);
    // the first call always answers, even for no rows or no body dataset; later calls give
    // nothing once the rows are used up. Throws as the constructor.
    std::optional<ReportData> next(int count);
    // Lets the body's rows be stepped ahead of next() on a thread of the fetcher's own, until
    // hold(). Only a SQLite body that needs nothing else from the connection while it is read
    // (no detail under it, no lookup; its calculated fields and filter read only its rows) is
    // read so; for any other, and on a server, these do nothing. The caller must see that
    // nothing else uses the connection from readAhead() until hold() returns (SQLite's handle
    // serves one thread at a time); next() may be called either way, and steps itself while
    // held. A failing step reaches next() after the rows before it, as it would without the
    // thread. The thread is stopped and joined when the fetcher goes, wherever it is. Throws
    // (std::system_error) when the thread cannot be started; the rows are then stepped by
    // next() itself.
    void readAhead();
    // Returns once the thread has stopped stepping; it steps again at readAhead().
    void hold();
    // Takes back a batch next() gave once it is done with: the room of its body rows (of at
    // most `keepRows` rows in all kept) serves the rows of the batches after it, rather than
    // being freed and allocated anew.
    void recycle(ReportData spent, qsizetype keepRows);

    // Reads every dataset in full at once. Throws as above.
    static ReportData fetch(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets);
    // Reads every row of one statement. Throws as above.
    static DataTable read(const QSqlDatabase& database, const QString& sql,
                          const QVariantList& params);

private:
    void addWithDetails(ReportData& data, const DatasetDefinition& definition, DataTable table);
    DataTable readDetail(const DatasetDefinition& definition, const DataTable& master);
    QHash<QString, QVector<QVariant>> lookUp(const QString& table, const QString& keyField,
                                             const QStringList& fields, const QVariantList& keys);

    std::unique_ptr<ReportSource> m_source;
    QList<DatasetDefinition> m_datasets;
    QString m_body;
    ReportData m_fixed;                          // the datasets read in full
    std::unique_ptr<ReportRows> m_bodyStatement; // null once read to the end
    QStringList m_bodyFields;
    QList<QVariantList> m_spareRows;  // emptied rows of spent batches
    QList<QVariantList> m_spareTable; // an emptied list of a spent batch's rows
    bool m_started = false;
    bool m_done = false;
};
