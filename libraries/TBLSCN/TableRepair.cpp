#include "TableRepair.h"

#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"
#include "db/ServerSchema.h"
#include "db/WriteTransaction.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

using SchemaCheck::Finding;
using SchemaCheck::Kind;

namespace {

const QString BackupPattern = QStringLiteral("Corvantis-backup-*.sqlite");
// A copy being written: never named like a backup, so one cut short is never taken for one.
const QString UnfinishedPattern = QStringLiteral(".Corvantis-backup-*.unfinished-*");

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

// The unfinished copy's name carries the writer's process id, so what a check killed part way
// left behind is told from a copy another program is writing now.
QString unfinishedPath(const QString& finalPath)
{
    const QFileInfo info(finalPath);
    return info.dir().filePath(QStringLiteral(".%1.unfinished-%2")
                                   .arg(info.fileName())
                                   .arg(QCoreApplication::applicationPid()));
}

void removeUnfinished(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QLatin1String("-journal"));
}

// Copies that a killed check left (their writer is gone) are removed: they are no backup and
// may be as big as the database.
void removeAbandonedCopies(const QString& directory)
{
    const QStringList names =
        QDir(directory).entryList({UnfinishedPattern}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String("-journal")))
            continue;
        bool ok = false;
        const qint64 pid = name.section(QLatin1String(".unfinished-"), -1).toLongLong(&ok);
        if (ok && pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno != ESRCH))
            continue; // its writer still runs
        removeUnfinished(QDir(directory).filePath(name));
    }
}

bool syncPath(const QString& path, int flags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Whether a backup holds a database the programs accept as it stands (no table missing or
// different); one that cannot be read is not.
bool isSoundCopy(const QString& path, const SchemaCheck::Expected& expected)
{
    try {
        DatabaseConnection copy(path, DatabaseConnection::OpenMode::ReadOnly);
        return !SchemaCheck::judge(copy, expected).refused();
    } catch (const AppError&) {
        return false;
    }
}

// Keeps the newest copies: a full copy of a large inventory is big, and a program may check at
// every start. The newest copy of a sound database stays too, when the newer ones were all taken
// of a damaged one: it may be the only one left with the rows the damage lost.
void pruneBackups(const QString& directory, const SchemaCheck::Expected& expected)
{
    const QFileInfoList copies =
        QDir(directory).entryInfoList({BackupPattern}, QDir::Files, QDir::Time);
    bool soundKept = false;
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const QString path = copies.at(i).filePath();
        if (i < TableRepair::KeptBackups) {
            soundKept = soundKept || isSoundCopy(path, expected);
        } else if (!soundKept && isSoundCopy(path, expected)) {
            soundKept = true;
        } else {
            QFile::remove(path);
        }
    }
}

// Written under a name no backup has, made durable, and only then given a backup's name, so a
// copy cut short (a full disk, a killed program, a power cut) never looks like a backup.
void makeBackup(DatabaseConnection& connection, const QString& directory)
{
    removeAbandonedCopies(directory);
    const QString path = backupPath(directory);
    const QString unfinished = unfinishedPath(path);
    removeUnfinished(unfinished);
    try {
        connection.execute(QStringLiteral("VACUUM INTO ?"), {unfinished},
                           QStringLiteral("Copying the database"));
        if (!syncPath(unfinished, O_RDONLY))
            throw AppError(QStringLiteral("Writing the copy to disk failed: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
        if (::rename(QFile::encodeName(unfinished).constData(),
                     QFile::encodeName(path).constData()) != 0)
            throw AppError(QStringLiteral("Naming the copy failed: %1")
                               .arg(QString::fromLocal8Bit(std::strerror(errno))));
        syncPath(directory, O_RDONLY | O_DIRECTORY); // the new name is durable too
    } catch (const AppError& error) {
        removeUnfinished(unfinished); // a copy cut short is no backup
        throw AppError(QStringLiteral("No backup copy of the database could be made, so nothing "
                                      "was repaired. %1")
                           .arg(error.message()));
    }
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

// Its key counter starts above every key still referred to: a new row keyed like a lost one
// would take over the machines, parts and jobs that pointed at the lost one.
QString remake(DatabaseConnection& connection, const SchemaCheck::Expected& expected,
               const TableDef& table)
{
    const QString what = QStringLiteral("Making the table \"%1\" anew").arg(table.name());
    const SqlEngine engine = connection.engine();
    connection.execute(SchemaBuilder::createTable(table, engine), {}, what);
    for (const QString& statement : SchemaBuilder::createIndexes(table, engine))
        connection.execute(statement, {}, what);
    if (connection.onServer())
        connection.execute(ServerSchema::changeTrigger(table), {}, what);
    QString text = QStringLiteral("The table \"%1\" was missing and has been made anew, empty: "
                                  "its rows are lost.")
                       .arg(table.name());
    const qint64 floor = SchemaCheck::keyFloor(connection, expected, table.name());
    if (floor > 0) {
        SchemaCheck::raiseCounter(connection, table.name(), floor, what);
        text += QStringLiteral(" Other rows still refer to its lost rows; its new rows get keys "
                               "from %1 on.")
                    .arg(floor + 1);
    }
    // No copy of a server database is made here: the administrator's backups stand in for it.
    if (connection.onServer())
        text += QStringLiteral(" Only the server's backups (e.g. pg_dump) hold its rows.");
    return text;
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
    // On a server even the changes of tables and indexes are part of the transaction: the
    // repair is saved whole or not at all, so one failure undoes it all (see runOnServer).
    const bool whole = connection.onServer();
    // Judged again under the write lock: another program may have written meanwhile. The
    // integrity findings of the first pass stand (a rebuild of indexes is harmless). The
    // server's content judgement reads only the catalogue, so it is simply made again.
    const SchemaCheck::Depth depth =
        whole ? SchemaCheck::Depth::Content : SchemaCheck::Depth::Structure;
    SchemaCheck::Verdict verdict = SchemaCheck::judge(connection, expected, depth);
    // The missing tables first: the upgrade and the repairs read every table.
    bool remade = false;
    for (const Finding& f : std::as_const(verdict.findings)) {
        if (!f.tableMissing)
            continue;
        if (const TableDef* table = expected.table(f.table.toLower())) {
            report << remake(connection, expected, *table);
            remade = true;
        }
    }
    if (verdict.needsUpgrade())
        report << SchemaCheck::upgrade(connection, expected, verdict.version);
    if (remade || verdict.needsUpgrade())
        verdict = SchemaCheck::judge(connection, expected, depth);
    for (const Finding& f : first.of(Kind::Repair)) {
        if (!whole && f.statements.value(0).sql.startsWith(QLatin1String("REINDEX")))
            verdict.findings << f;
    }
    for (const Finding& f : std::as_const(verdict.findings)) {
        if (f.kind == Kind::Repair && whole) {
            SchemaCheck::apply(connection, f,
                               QStringLiteral("Repairing the table \"%1\"").arg(f.table));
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

// The table check of a server database. The server keeps its own pages and its administrator
// its backups, so no copy is made: the repair runs as one transaction (tables and indexes
// included) under the writers' lock and is saved whole or not at all.
QStringList runOnServer(const QString& directory, const QList<TableDef>& tables)
{
    const SchemaCheck::Expected expected(tables, InventoryReferences());
    const auto connection = InventoryDatabase::connectServer(directory);
    const QString shown = connection->description();
    const SchemaCheck::Verdict verdict =
        SchemaCheck::judge(*connection, expected, SchemaCheck::Depth::Content);
    if (fileRefused(verdict))
        return {QStringLiteral("%1: %2").arg(shown, verdict.first(Kind::Refusal))};

    QStringList report;
    for (const Finding& f : verdict.findings) {
        if (f.kind == Kind::Refusal && !f.tableMissing)
            report << unrepaired(f);
    }
    if (writes(verdict)) {
        try {
            report << repairAll(*connection, expected, verdict);
        } catch (const AppError& error) {
            report << QStringLiteral("The repair failed and was undone whole, so nothing was "
                                     "changed: %1")
                          .arg(error.message());
            for (const Finding& f : verdict.findings) {
                if (f.kind == Kind::Repair || f.tableMissing)
                    report << f.text;
            }
        }
    }
    for (const Finding& f : verdict.of(Kind::Extra)) {
        qInfo().noquote() << f.text;
        report << f.text;
    }
    return report;
}

} // namespace

QStringList TableRepair::run(const QString& directory, const QList<TableDef>& tables)
{
    const QString file = InventoryDatabase::filePath(directory);
    const QString shown = QDir::toNativeSeparators(file);
    if (!QFileInfo(directory).isDir())
        throw AppError(QStringLiteral("The database directory \"%1\" does not exist.")
                           .arg(QDir::toNativeSeparators(QDir::cleanPath(directory))));
    if (InventoryDatabase::onServer(directory))
        return runOnServer(directory, tables);
    if (!QFileInfo(file).isFile())
        throw AppError(
            QStringLiteral("No inventory database was found: the file \"%1\" does not exist.")
                .arg(shown));
    // SQLite takes an empty file for an empty database and would make the tables in it.
    if (QFileInfo(file).size() == 0)
        return {QStringLiteral("\"%1\": %2").arg(shown, SchemaCheck::emptyFileText())};

    const SchemaCheck::Expected expected(tables, InventoryReferences());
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
        // While the file stays damaged, every older copy may hold rows it lacks.
        const SchemaCheck::Verdict after = SchemaCheck::judge(connection, expected);
        const bool damaged =
            after.refused() || after.needsRepair() ||
            std::any_of(verdict.findings.cbegin(), verdict.findings.cend(), [](const Finding& f) {
                return f.kind == Kind::Refusal && !f.tableMissing;
            });
        if (!damaged)
            pruneBackups(directory, expected);
    }
    for (const Finding& f : verdict.of(Kind::Rows))
        report << f.text;
    // Objects someone added are named: a trigger works on every write, unseen otherwise.
    for (const Finding& f : verdict.of(Kind::Extra)) {
        qInfo().noquote() << f.text;
        report << f.text;
    }
    return report;
}
