#include "InventoryDatabase.h"

#include "TableDefinitions.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "data/Dataset.h"
#include "data/TableDataset.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"
#include "db/WriteTransaction.h"
#include "ui/ErrorGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QMutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QString shown(const QString& directory)
{
    return QDir::toNativeSeparators(QDir::cleanPath(directory));
}

void requireReadableDirectory(const QString& directory)
{
    const QFileInfo info(directory);
    if (directory.isEmpty() || !info.exists() || !info.isDir())
        throw AppError(
            QStringLiteral("The database directory \"%1\" does not exist.").arg(shown(directory)));
    if (!info.isReadable() || !info.isExecutable())
        throw AppError(
            QStringLiteral("The database directory \"%1\" cannot be read.").arg(shown(directory)));
}

bool isProgramFolder(const QString& directory)
{
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    return !canonical.isEmpty() &&
           canonical == QFileInfo(ProgramFolder::path()).canonicalFilePath();
}

const SchemaCheck::Expected& expected()
{
    static const SchemaCheck::Expected instance(InventoryTables());
    return instance;
}

bool canWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

[[noreturn]] void refuse(const QString& file, const QString& why)
{
    throw AppError(
        QStringLiteral("The database \"%1\" cannot be opened. %2").arg(shown(file), why));
}

QString repairNotice(const SchemaCheck::Verdict& verdict)
{
    // The request first: a status bar narrower than the line still shows it.
    return QStringLiteral("The database needs repair (Tools > Repair Databases). %1")
        .arg(verdict.first(SchemaCheck::Kind::Repair));
}

// A database in a folder (or a file) this user cannot write: read as it stands, never written.
std::unique_ptr<DatabaseConnection> openReadOnly(const QString& file)
{
    std::unique_ptr<DatabaseConnection> connection;
    SchemaCheck::Verdict verdict;
    try {
        connection =
            std::make_unique<DatabaseConnection>(file, DatabaseConnection::OpenMode::ReadOnly);
        verdict = SchemaCheck::judge(*connection, expected());
    } catch (const AppError& error) {
        refuse(file, QStringLiteral("Its folder cannot be written, and the database needs to "
                                    "write its log there (%1).")
                         .arg(error.message()));
    }
    if (verdict.refused()) {
        // A log the folder cannot hold reads as "unable to open"; say why, not "not a database".
        if (verdict.first(SchemaCheck::Kind::Refusal).contains(QLatin1String("unable to open")))
            refuse(file, QStringLiteral("Its folder cannot be written, and the database needs to "
                                        "write its log there."));
        refuse(file, verdict.first(SchemaCheck::Kind::Refusal));
    }
    if (verdict.needsUpgrade())
        refuse(file, QStringLiteral("It was made by an earlier version of the programs and must be "
                                    "upgraded, but it or its folder cannot be written."));
    connection->setNotice(QStringLiteral("The database is read-only here: changes cannot be "
                                         "saved."));
    return connection;
}

// The files this process found sound, each with its schema cookie: while the schema is unchanged
// the file needs no judging again (the record libraries open the database on every call). Only a
// sound verdict is kept, so a notice never outlives the repair that answered it.
struct Judged
{
    quint64 inode = 0;
    qint64 schemaCookie = -1;
};

QMutex judgedMutex;
QHash<QString, Judged> judgedFiles;

quint64 inodeOf(const QString& file)
{
    struct stat info
    {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? quint64(info.st_ino) : 0;
}

// The schema cookie and the schema version in one number; -1 when the file cannot be read (the
// judge then says why).
qint64 schemaCookie(DatabaseConnection& connection)
{
    try {
        const QString what =
            QStringLiteral("Reading the schema of \"%1\"").arg(connection.filePath());
        const qint64 cookie =
            connection.selectValue(QStringLiteral("PRAGMA schema_version"), {}, what).toLongLong();
        const qint64 version =
            connection.selectValue(QStringLiteral("PRAGMA user_version"), {}, what).toLongLong();
        return (cookie << 20) ^ version;
    } catch (const AppError&) {
        return -1;
    }
}

// True when the file was judged sound before with the same schema.
bool judgedBefore(DatabaseConnection& connection, const QString& file, quint64 inode)
{
    const qint64 cookie = schemaCookie(connection);
    const QMutexLocker lock(&judgedMutex);
    const auto it = judgedFiles.constFind(file);
    return cookie != -1 && it != judgedFiles.cend() && it->inode == inode &&
           it->schemaCookie == cookie;
}

void remember(DatabaseConnection& connection, const QString& file, quint64 inode)
{
    const qint64 cookie = schemaCookie(connection);
    const QMutexLocker lock(&judgedMutex);
    judgedFiles.insert(file, Judged{inode, cookie});
}

std::unique_ptr<DatabaseConnection> openChecked(const QString& file)
{
    if (QFileInfo(file).size() == 0)
        refuse(file, SchemaCheck::emptyFileText());
    if (!canWrite(file) || !canWrite(QFileInfo(file).absolutePath()))
        return openReadOnly(file);
    auto connection =
        std::make_unique<DatabaseConnection>(file, DatabaseConnection::OpenMode::ExistingFile);
    const quint64 inode = inodeOf(file);
    // A schema found sound before needs only its key counters judged again.
    const SchemaCheck::Depth depth = judgedBefore(*connection, file, inode)
                                         ? SchemaCheck::Depth::KeyCounters
                                         : SchemaCheck::Depth::Structure;
    SchemaCheck::Verdict verdict = SchemaCheck::judge(*connection, expected(), depth);
    if (verdict.refused())
        refuse(file, verdict.first(SchemaCheck::Kind::Refusal));
    QStringList notice;
    if (verdict.needsUpgrade()) {
        WriteTransaction transaction(*connection);
        // Judged again under the write lock: another program may have upgraded it meanwhile.
        verdict = SchemaCheck::judge(*connection, expected());
        if (verdict.refused())
            refuse(file, verdict.first(SchemaCheck::Kind::Refusal));
        if (verdict.needsUpgrade())
            notice << SchemaCheck::upgrade(*connection, expected(), verdict.version);
        transaction.commit();
        verdict = SchemaCheck::judge(*connection, expected());
    }
    if (verdict.needsRepair())
        notice.prepend(repairNotice(verdict));
    connection->setNotice(notice.join(QLatin1Char(' ')));
    connection->useWriteAheadLog();
    if (!verdict.needsRepair())
        remember(*connection, file, inode);
    return connection;
}

// Builds the new database under a private name and then gives it its real name, so another
// program never finds a half-made database, and one made meanwhile by another program wins.
// Returns false when a database of that name appeared meanwhile.
bool buildAndPublish(const QString& directory, const QString& file)
{
    const QString scratch =
        QDir(directory).filePath(QStringLiteral(".%1.new-%2")
                                     .arg(QLatin1String(InventoryDatabase::FileName))
                                     .arg(QCoreApplication::applicationPid()));
    QFile::remove(scratch);
    if (!canWrite(directory))
        throw AppError(QStringLiteral("Could not create the database \"%1\": the folder \"%2\" "
                                      "cannot be written.")
                           .arg(shown(file), shown(directory)));
    try {
        DatabaseConnection connection(scratch, DatabaseConnection::OpenMode::CreateFile);
        connection.useWriteAheadLog();
        SchemaBuilder::create(connection, InventoryTables());
    } catch (const AppError& error) {
        QFile::remove(scratch);
        throw AppError(QStringLiteral("Could not create the database \"%1\": %2")
                           .arg(shown(file), error.message()));
    }
    // The last connection closing has emptied the log into the file; nothing else to move.
    // QFile::rename never replaces an existing file.
    const bool published = QFile::rename(scratch, file);
    QFile::remove(scratch);
    if (!published && !QFileInfo::exists(file))
        throw AppError(QStringLiteral("Could not create the database \"%1\".").arg(shown(file)));
    return published;
}

} // namespace

QString InventoryDatabase::filePath(const QString& directory)
{
    return QDir(directory).filePath(QLatin1String(FileName));
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::open(const QString& directory)
{
    requireReadableDirectory(directory);
    const QString file = filePath(directory);
    if (!QFileInfo::exists(file)) {
        if (!isProgramFolder(directory))
            throw AppError(QStringLiteral("No inventory database was found: the file \"%1\" "
                                          "does not exist.")
                               .arg(shown(file)));
        buildAndPublish(directory, file);
    }
    return openChecked(file);
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::openExisting(const QString& directory)
{
    requireReadableDirectory(directory);
    const QString file = filePath(directory);
    if (!QFileInfo::exists(file))
        throw AppError(QStringLiteral("No inventory database was found: the file \"%1\" "
                                      "does not exist.")
                           .arg(shown(file)));
    return openChecked(file);
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::create(const QString& directory)
{
    requireReadableDirectory(directory);
    const QString file = filePath(directory);
    if (QFileInfo::exists(file) || !buildAndPublish(directory, file))
        throw AppError(
            QStringLiteral("The directory \"%1\" already holds a database.").arg(shown(directory)));
    return openChecked(file);
}

std::unique_ptr<DatabaseUsers> InventoryDatabase::registerUser(const QString& directory)
{
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return std::make_unique<DatabaseUsers>(directory, program);
}

void InventoryDatabase::releaseDatasets(const QList<Dataset*>& datasets)
{
    for (Dataset* dataset : datasets)
        dataset->cancel();
    for (Dataset* dataset : datasets) {
        ErrorGuard::runQuietly(QStringLiteral("Closing %1").arg(dataset->objectName()),
                               [dataset] { dataset->close(); });
        if (!dataset->isActive())
            dataset->setConnection(nullptr);
    }
}

void InventoryDatabase::bindTables(std::initializer_list<TableBinding> bindings)
{
    for (const TableBinding& binding : bindings) {
        binding.dataset->setTable(InventoryTable(QString::fromLatin1(binding.table)));
        binding.dataset->setIndexName(QString::fromLatin1(binding.index));
    }
}
