#pragma once

#include "DataTable.h"
#include "DatasetDefinition.h"
#include "ReportData.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

// The fetch stage: runs each dataset's statement on the caller's open connection, with its
// values bound, and reads every row before anything is laid out or shown.
namespace ReportFetcher {

// Reads all datasets and builds the report's data. A dataset without master is read once; a
// detail dataset's statement runs once for each key of its master (its masterField), with the
// key bound after its own values ("... where ComputerID = ? order by ID"), so a report on one
// machine reads that machine's parts only. Throws AppError, naming the database's
// complaint, when the connection is not open or a statement fails.
ReportData fetch(const QSqlDatabase& database, const QList<DatasetDefinition>& datasets);

// Reads every row of one statement. Throws as fetch().
DataTable read(const QSqlDatabase& database, const QString& sql, const QVariantList& params);

} // namespace ReportFetcher
