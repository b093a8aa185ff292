#pragma once

#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "db/TableDef.h"

class DatabaseConnection;
class Dataset;
class QProcess;

// The message of the AppError that action raises, or an empty text when it raises none.
QString errorOf(const std::function<void()>& action);

// What any reader (a report, the export) of a missing `table` stops with.
QString missingTableText(const QString& table);

// The rows a query selects, each as "column=value" texts joined by '|', NULL for no value:
// for comparing a table's whole content before and after an operation.
QStringList rowTexts(DatabaseConnection& db, const QString& sql, const QVariantList& values = {});

// Every row of each of `tables` the database holds (a table it lacks is left out), in key order,
// by table name; a row is its fields' texts joined by '|'. For comparing a whole database before
// and after an operation, on either engine.
QMap<QString, QStringList> tableRows(DatabaseConnection& db, const QList<TableDef>& tables);

// Starts a helper program of the tests with `environment` and waits until it writes the line
// "ready" (it then waits for "go"); null when it does not start or says anything else.
std::unique_ptr<QProcess> startReadyProcess(
    const QString& program, const QStringList& arguments,
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Inserts one row as another program would, on the given connection; returns its new key.
// Column names come from the test itself, never from outside input.
int insertRow(DatabaseConnection& db, const QString& table, const QVariantMap& values);

// Makes `file` a database of the earlier schema version 1 with the given tables and their
// indexes, then runs `statements` on it (rows that version let in). Throws AppError.
void createVersion1Database(const QString& file, const QList<TableDef>& tables,
                            const QStringList& statements = {});

// One field of every row of a dataset, in its order (reads to the end of the order).
QStringList columnValues(Dataset& dataset, const QString& field);

// Damages the database file at `file` as a failing disk would: the second half of a leaf page
// of the table's own rows in the middle of the table (not its indexes, not the first or last
// page) is overwritten with zeros, after the log is emptied into the file. The table needs
// three leaf pages at least. Returns the number of the page, 0 when it could not be done.
int damageTablePage(const QString& file, const QString& table);

// Damages an index of the database file at `file` as a failing disk can: only the rows that
// `keptRows` (a condition on the table's fields) selects keep their entries in it, while the
// schema still defines it whole. SQLite's integrity check then says "row … missing from index";
// its quick check, which leaves indexes unread, says "ok". Throws AppError.
void dropIndexEntries(const QString& file, const QString& index, const QString& keptRows);
