#include "TableRepair.h"

#include "InventoryDatabase.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"
#include "db/WriteTransaction.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

using SchemaCheck::Finding;
using SchemaCheck::Kind;

namespace {

const QString BackupPattern = QStringLiteral("Corvantis-backup-*.sqlite");

bool canWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

QString backupPath(const QString& directory)
{
    const QString stem =
        QStringLiteral("Corvantis-backup-%1")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    QString path = QDir(directory).filePath(stem + QLatin1String(".sqlite"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(directory).filePath(QStringLiteral("%1-%2.sqlite").arg(stem).arg(n));
    return path;
}

// Keeps the newest copies: a full copy of a large inventory is big, and a program may check at
// every start.
void pruneBackups(const QString& directory)
{
    const QFileInfoList copies =
        QDir(directory).entryInfoList({BackupPattern}, QDir::Files, QDir::Time);
    for (qsizetype i = TableRepair::KeptBackups; i < copies.size(); ++i)
        QFile::remove(copies.at(i).filePath());
}

void makeBackup(DatabaseConnection& connection, const QString& directory)
{
    const QString path = backupPath(directory);
    try {
        connection.execute(QStringLiteral("VACUUM INTO ?"), {path},
                           QStringLiteral("Copying the database"));
    } catch (const AppError& error) {
        QFile::remove(path); // a copy cut short is no backup
        throw AppError(QStringLiteral("No backup copy of the database could be made, so nothing "
                                      "was repaired. %1")
                           .arg(error.message()));
    }
    pruneBackups(directory);
}

bool writes(const SchemaCheck::Verdict& verdict)
{
    return verdict.needsUpgrade() || verdict.needsRepair() ||
           std::any_of(verdict.findings.cbegin(), verdict.findings.cend(),
                       [](const Finding& f) { return f.tableMissing; });
}

// What can never be written: the file as a whole is not one of ours.
bool fileRefused(const SchemaCheck::Verdict& verdict)
{
    for (const Finding& f : verdict.findings) {
        if (f.kind == Kind::Refusal && f.table.isEmpty())
            return true;
    }
    return false;
}

QString remake(DatabaseConnection& connection, const TableDef& table)
{
    const QString what = QStringLiteral("Making the table \"%1\" anew").arg(table.name());
    connection.execute(SchemaBuilder::createTable(table), {}, what);
    for (const QString& statement : SchemaBuilder::createIndexes(table))
        connection.execute(statement, {}, what);
    return QStringLiteral("The table \"%1\" was missing and has been made anew, empty: its rows "
                          "are lost.")
        .arg(table.name());
}

// One repair inside the open transaction; one that fails is undone on its own and reported,
// and the others still run.
QString repair(DatabaseConnection& connection, const Finding& finding)
{
    const QString what = QStringLiteral("Repairing the table \"%1\"").arg(finding.table);
    connection.execute(QStringLiteral("SAVEPOINT table_repair"), {}, what);
    try {
        SchemaCheck::apply(connection, finding, what);
    } catch (const AppError& error) {
        connection.execute(QStringLiteral("ROLLBACK TO table_repair"), {}, what);
        connection.execute(QStringLiteral("RELEASE table_repair"), {}, what);
        return QStringLiteral("%1 It could not be repaired: %2").arg(finding.text, error.message());
    }
    connection.execute(QStringLiteral("RELEASE table_repair"), {}, what);
    return QString();
}

QStringList repairAll(DatabaseConnection& connection, const SchemaCheck::Expected& expected,
                      const SchemaCheck::Verdict& first)
{
    QStringList report;
    WriteTransaction transaction(connection);
    // Judged again under the write lock: another program may have written meanwhile. The
    // integrity findings of the first pass stand (a rebuild of indexes is harmless).
    SchemaCheck::Verdict verdict = SchemaCheck::judge(connection, expected);
    if (verdict.needsUpgrade()) {
        report << SchemaCheck::upgrade(connection, expected, verdict.version);
        verdict = SchemaCheck::judge(connection, expected);
    }
    for (const Finding& f : first.of(Kind::Repair)) {
        if (f.statements.value(0).sql.startsWith(QLatin1String("REINDEX")))
            verdict.findings << f;
    }
    for (const Finding& f : std::as_const(verdict.findings)) {
        if (f.tableMissing) {
            if (const TableDef* table = expected.table(f.table.toLower()))
                report << remake(connection, *table);
        } else if (f.kind == Kind::Repair) {
            const QString failed = repair(connection, f);
            if (!failed.isEmpty())
                report << failed;
        }
    }
    transaction.commit();
    return report;
}

QString unrepaired(const Finding& f)
{
    if (f.text.contains(QLatin1String("differs from its definition")))
        return f.text.chopped(1) +
               QStringLiteral("; it was left as it is, since repairing it would change its data.");
    return f.text;
}

} // namespace

QStringList TableRepair::run(const QString& directory, const QList<TableDef>& tables)
{
    const QString file = InventoryDatabase::filePath(directory);
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(file).isFile())
        throw AppError(
            QStringLiteral("No inventory database was found: the file \"%1\" does not exist.")
                .arg(shown));
    // SQLite takes an empty file for an empty database and would make the tables in it.
    if (QFileInfo(file).size() == 0)
        return {QStringLiteral("\"%1\": %2").arg(shown, SchemaCheck::emptyFileText())};

    const SchemaCheck::Expected expected(tables);
    DatabaseConnection connection(file, DatabaseConnection::OpenMode::ExistingFile);
    const SchemaCheck::Verdict verdict =
        SchemaCheck::judge(connection, expected, SchemaCheck::Depth::Content);
    if (fileRefused(verdict))
        return {QStringLiteral("\"%1\": %2").arg(shown, verdict.first(Kind::Refusal))};

    QStringList report;
    for (const Finding& f : verdict.findings) {
        if (f.kind == Kind::Refusal && !f.tableMissing)
            report << unrepaired(f);
    }
    if (writes(verdict)) {
        if (!canWrite(file) || !canWrite(directory)) {
            report << QStringLiteral("The database \"%1\" needs repair, but it or its folder "
                                     "cannot be written, so nothing was repaired.")
                          .arg(shown);
            for (const Finding& f : verdict.findings) {
                if (f.kind == Kind::Repair || f.tableMissing)
                    report << f.text;
            }
            return report;
        }
        makeBackup(connection, directory);
        report << repairAll(connection, expected, verdict);
    }
    for (const Finding& f : verdict.of(Kind::Rows))
        report << f.text;
    // Objects someone added are named, and fail nothing on their own.
    for (const Finding& f : verdict.of(Kind::Extra)) {
        qInfo().noquote() << f.text;
        if (!report.isEmpty())
            report << f.text;
    }
    return report;
}
