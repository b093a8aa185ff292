#include "InventoryDatabase.h"

#include "TableDefinitions.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "data/Dataset.h"
#include "data/TableDataset.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"
#include "db/ServerAddress.h"
#include "db/ServerSchema.h"
#include "db/WriteTransaction.h"
#include "ui/ErrorGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QThread>

#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// The users' registry finds a server directory by the same file.
static_assert(std::string_view(InventoryDatabase::ServerFileName) ==
              std::string_view(DatabaseUsers::ConnectionFileName));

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
    static const SchemaCheck::Expected instance(InventoryTables(), InventoryReferences());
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

// A table missing while the others are there: Repair Databases makes it anew, so the programs
// must open to reach it.
bool onlyTablesMissing(const SchemaCheck::Verdict& verdict)
{
    const QList<SchemaCheck::Finding> refusals = verdict.of(SchemaCheck::Kind::Refusal);
    return !refusals.isEmpty() &&
           std::all_of(refusals.cbegin(), refusals.cend(),
                       [](const SchemaCheck::Finding& f) { return f.tableMissing; });
}

QString repairNotice(const SchemaCheck::Verdict& verdict)
{
    // The request first: a status bar narrower than the line still shows it. A lost table is
    // the graver news.
    const QString why = verdict.refused() ? verdict.first(SchemaCheck::Kind::Refusal)
                                          : verdict.first(SchemaCheck::Kind::Repair);
    return QStringLiteral("The database needs repair (Tools > Repair Databases). %1").arg(why);
}

// Objects someone added work on every write unseen (a trigger above all): the line names them.
QStringList extrasNotice(const SchemaCheck::Verdict& verdict)
{
    QStringList texts;
    for (const SchemaCheck::Finding& f : verdict.of(SchemaCheck::Kind::Extra))
        texts << f.text;
    return texts;
}

// An empty table of this connection alone in place of a missing one, so the views over it
// show nothing instead of failing; the file is not written, and the record libraries, which open
// their own connections, still fail on it.
void makeStandIn(DatabaseConnection& connection, const QString& table)
{
    const QString sql = SchemaBuilder::createTable(InventoryTable(table), connection.engine());
    connection.execute(QStringLiteral("CREATE TEMP TABLE ") +
                           sql.mid(int(qstrlen("CREATE TABLE "))),
                       {}, QStringLiteral("Opening the database %1").arg(connection.description()));
}

void standInForMissingTables(DatabaseConnection& connection, const SchemaCheck::Verdict& verdict)
{
    for (const SchemaCheck::Finding& f : verdict.of(SchemaCheck::Kind::Refusal))
        makeStandIn(connection, f.table);
}

QString tempSchema(const DatabaseConnection& connection)
{
    return connection.onServer() ? QStringLiteral("pg_temp") : QStringLiteral("temp");
}

// The inventory tables this connection reads through a stand-in of its own.
QStringList standInsOf(DatabaseConnection& connection)
{
    const QString what = QStringLiteral("Reading the tables of %1").arg(connection.description());
    QSqlQuery query = connection.select(
        connection.onServer() ? QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                                               "pg_my_temp_schema() AND relkind = 'r'")
                              : QStringLiteral("SELECT name FROM temp.sqlite_schema WHERE type = "
                                               "'table'"),
        {}, what);
    QStringList names;
    while (DatabaseConnection::next(query, what)) {
        const QString name = query.value(0).toString();
        if (std::any_of(InventoryTables().cbegin(), InventoryTables().cend(),
                        [&](const TableDef& table) { return table.name() == name; }))
            names << name;
    }
    return names;
}

bool prepares(DatabaseConnection& connection, const QString& sql)
{
    try {
        connection.prepare(sql, QStringLiteral("Preparing a statement"));
        return true;
    } catch (const AppError&) {
        return false;
    }
}

bool isTable(const QString& anySpelling, const QString& table)
{
    try {
        return InventoryTable(anySpelling).name() == table;
    } catch (const AppError&) {
        return false; // a name of the reader's own, no inventory table
    }
}

[[noreturn]] void refuseMissingTable(const QString& table)
{
    throw AppError(QStringLiteral("The table \"%1\" is missing from the database: nothing can be "
                                  "read from it. The database needs repair (Tools > Repair "
                                  "Databases), which makes it anew, empty.")
                       .arg(table));
}

// A database in a folder (or a file) this user cannot write: read as it stands, never written.
std::unique_ptr<DatabaseConnection> openReadOnly(const QString& file)
{
    // With no log beside the file no program is writing it, and none has left rows in a log:
    // the file alone is the database. A log this user cannot create otherwise stops every read
    // ("attempt to write a readonly database").
    const bool logShared = QFileInfo::exists(file + QLatin1String("-wal"));
    const DatabaseConnection::OpenMode mode = logShared || canWrite(QFileInfo(file).absolutePath())
                                                  ? DatabaseConnection::OpenMode::ReadOnly
                                                  : DatabaseConnection::OpenMode::ReadOnlyUnshared;
    std::unique_ptr<DatabaseConnection> connection;
    SchemaCheck::Verdict verdict;
    try {
        connection = std::make_unique<DatabaseConnection>(file, mode);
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

// With `missingTablesOpen`, a database missing a table (only that) opens with stand-ins and a
// notice asking for Repair Databases: the programs' views, never the record libraries.
std::unique_ptr<DatabaseConnection> openChecked(const QString& file, bool missingTablesOpen)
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
    const auto refuseIfRefused = [&] {
        if (verdict.refused() && !(missingTablesOpen && onlyTablesMissing(verdict)))
            refuse(file, verdict.first(SchemaCheck::Kind::Refusal));
    };
    refuseIfRefused();
    QStringList notice;
    if (verdict.needsUpgrade()) {
        WriteTransaction transaction(*connection);
        // Judged again under the write lock: another program may have upgraded it meanwhile.
        verdict = SchemaCheck::judge(*connection, expected());
        refuseIfRefused();
        if (verdict.needsUpgrade())
            notice << SchemaCheck::upgrade(*connection, expected(), verdict.version);
        transaction.commit();
        verdict = SchemaCheck::judge(*connection, expected());
    }
    const bool sound = !verdict.needsRepair() && !verdict.refused();
    if (!sound)
        notice.prepend(repairNotice(verdict));
    notice << extrasNotice(verdict);
    connection->setNotice(notice.join(QLatin1Char(' ')));
    connection->useWriteAheadLog();
    if (verdict.refused())
        standInForMissingTables(*connection, verdict);
    // Added objects are named at every open, so they are judged every time.
    if (sound && !verdict.has(SchemaCheck::Kind::Extra))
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

QString programName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Whether the server database holds no relation of any kind: made empty for the programs.
bool holdsNothing(DatabaseConnection& connection)
{
    return connection
        .selectValue(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM pg_class WHERE relnamespace "
                                    "= current_schema()::regnamespace AND relkind IN ('r', 'v', "
                                    "'m', 'p', 'f', 'S'))"),
                     {}, QStringLiteral("Reading the tables of %1").arg(connection.description()))
        .toBool();
}

// Gives an empty server database the tables; another program doing the same at once finishes
// first (the writers' lock) and this one then finds them made.
void createTablesOnServer(DatabaseConnection& connection)
{
    try {
        SchemaBuilder::create(connection, InventoryTables());
    } catch (const AppError&) {
        if (holdsNothing(connection))
            throw;
    }
}

std::unique_ptr<DatabaseConnection> openServer(const QString& directory, bool missingTablesOpen,
                                               bool createWhenEmpty)
{
    auto connection = InventoryDatabase::connectServer(directory);
    if (createWhenEmpty && holdsNothing(*connection))
        createTablesOnServer(*connection);
    const SchemaCheck::Verdict verdict = SchemaCheck::judge(*connection, expected());
    if (verdict.refused() && !(missingTablesOpen && onlyTablesMissing(verdict)))
        throw AppError(QStringLiteral("The server database %1 (connection file \"%2\") cannot be "
                                      "opened. %3")
                           .arg(connection->description(), shown(connection->filePath()),
                                verdict.first(SchemaCheck::Kind::Refusal)));
    QStringList notice;
    if (verdict.needsRepair() || verdict.refused())
        notice << repairNotice(verdict);
    notice << extrasNotice(verdict);
    connection->setNotice(notice.join(QLatin1Char(' ')));
    if (verdict.refused())
        standInForMissingTables(*connection, verdict);
    return connection;
}

// The main thread's kept server connection (see useExisting()).
struct KeptConnection
{
    QString directory;
    QString connectionString;
    QString stamp;
    std::unique_ptr<DatabaseConnection> connection;
};

KeptConnection& kept()
{
    static KeptConnection instance;
    return instance;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

DatabaseConnection& keptConnection(const QString& directory)
{
    KeptConnection& k = kept();
    const ServerAddress address =
        ServerAddress::fromFile(InventoryDatabase::serverFilePath(directory));
    if (k.connection && k.directory == directory &&
        k.connectionString == address.connectionString()) {
        try {
            if (ServerSchema::catalogueStamp(*k.connection) == k.stamp)
                return *k.connection;
        } catch (const AppError&) {
            // Dropped by the server (restarted, or the session ended): opened afresh below,
            // where a server that is really gone says so.
        }
    }
    static const bool closedAtExit = [] {
        qAddPostRoutine([] { kept().connection.reset(); });
        return true;
    }();
    Q_UNUSED(closedAtExit);
    k.connection.reset();
    auto fresh = openServer(directory, false, false);
    // Notices nobody reads would pile up on an idle connection, and hold up the server's queue.
    fresh->execute(QStringLiteral("UNLISTEN *"), {}, QStringLiteral("Opening the database"));
    k.stamp = ServerSchema::catalogueStamp(*fresh);
    k.directory = directory;
    k.connectionString = address.connectionString();
    k.connection = std::move(fresh);
    return *k.connection;
}

} // namespace

void InventoryDatabase::useExisting(const QString& directory,
                                    const std::function<void(DatabaseConnection&)>& work)
{
    if (!onMainThread() || !onServer(directory)) {
        const std::unique_ptr<DatabaseConnection> connection = openExisting(directory);
        work(*connection);
        return;
    }
    requireReadableDirectory(directory);
    work(keptConnection(directory));
}

QString InventoryDatabase::filePath(const QString& directory)
{
    return QDir(directory).filePath(QLatin1String(FileName));
}

QString InventoryDatabase::serverFilePath(const QString& directory)
{
    return QDir(directory).filePath(QLatin1String(ServerFileName));
}

bool InventoryDatabase::onServer(const QString& directory)
{
    return QFileInfo::exists(serverFilePath(directory));
}

QString InventoryDatabase::description(const QString& directory)
{
    if (!onServer(directory))
        return shown(filePath(directory));
    try {
        return ServerAddress::fromFile(serverFilePath(directory)).description();
    } catch (const AppError&) {
        return shown(serverFilePath(directory));
    }
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::connectServer(const QString& directory)
{
    const ServerAddress address = ServerAddress::fromFile(serverFilePath(directory));
    return std::make_unique<DatabaseConnection>(address, programName());
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::open(const QString& directory)
{
    requireReadableDirectory(directory);
    if (onServer(directory))
        return openServer(directory, true, true);
    const QString file = filePath(directory);
    if (!QFileInfo::exists(file)) {
        if (!isProgramFolder(directory))
            throw AppError(QStringLiteral("No inventory database was found: the file \"%1\" "
                                          "does not exist.")
                               .arg(shown(file)));
        buildAndPublish(directory, file);
    }
    return openChecked(file, true);
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::openExisting(const QString& directory)
{
    requireReadableDirectory(directory);
    if (onServer(directory))
        return openServer(directory, false, false);
    const QString file = filePath(directory);
    if (!QFileInfo::exists(file))
        throw AppError(QStringLiteral("No inventory database was found: the file \"%1\" "
                                      "does not exist.")
                           .arg(shown(file)));
    return openChecked(file, false);
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::create(const QString& directory)
{
    requireReadableDirectory(directory);
    if (onServer(directory)) {
        {
            auto connection = InventoryDatabase::connectServer(directory);
            if (!holdsNothing(*connection))
                throw AppError(QStringLiteral("The server database %1 already holds tables.")
                                   .arg(connection->description()));
            SchemaBuilder::create(*connection, InventoryTables());
        }
        return openServer(directory, false, false);
    }
    const QString file = filePath(directory);
    if (QFileInfo::exists(file) || !buildAndPublish(directory, file))
        throw AppError(
            QStringLiteral("The directory \"%1\" already holds a database.").arg(shown(directory)));
    return openChecked(file, false);
}

bool InventoryDatabase::serverHoldsNothing(const QString& directory)
{
    requireReadableDirectory(directory);
    return holdsNothing(*connectServer(directory));
}

void InventoryDatabase::dropStandIns(DatabaseConnection& connection)
{
    const QString what = QStringLiteral("Reopening the database \"%1\"").arg(connection.filePath());
    QStringList found;
    {
        QSqlQuery query = connection.select(
            connection.onServer()
                ? QStringLiteral("SELECT t.relname FROM pg_class t WHERE t.relnamespace = "
                                 "pg_my_temp_schema() AND t.relkind = 'r' AND t.relname IN (SELECT "
                                 "relname FROM pg_class WHERE relnamespace = "
                                 "current_schema()::regnamespace AND relkind = 'r')")
                : QStringLiteral(
                      "SELECT name FROM temp.sqlite_schema WHERE type = 'table' AND name "
                      "NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name IN (SELECT name FROM "
                      "main.sqlite_schema WHERE type = 'table')"),
            {}, what);
        while (DatabaseConnection::next(query, what))
            found << query.value(0).toString();
    }
    for (const QString& name : std::as_const(found))
        connection.execute(QStringLiteral("DROP TABLE %1.%2")
                               .arg(tempSchema(connection), SchemaBuilder::quoted(name)),
                           {}, what);
}

void InventoryDatabase::requireTables(DatabaseConnection& connection, const QStringList& statements,
                                      const QStringList& tables)
{
    const QStringList standIns = standInsOf(connection);
    if (standIns.isEmpty())
        return;
    for (const QString& standIn : standIns) {
        if (std::any_of(tables.cbegin(), tables.cend(),
                        [&](const QString& name) { return isTable(name, standIn); }))
            refuseMissingTable(standIn);
    }
    // A statement reads a missing table when it prepares with every stand-in in place but not
    // without that table's: the engine's own reading of it, whatever its joins and sub-selects.
    QStringList readable;
    for (const QString& sql : statements) {
        if (prepares(connection, sql))
            readable << sql;
    }
    const QString what = QStringLiteral("Reading the tables of %1").arg(connection.description());
    for (const QString& standIn : standIns) {
        connection.execute(QStringLiteral("DROP TABLE %1.%2")
                               .arg(tempSchema(connection), SchemaBuilder::quoted(standIn)),
                           {}, what);
        const bool read = std::any_of(readable.cbegin(), readable.cend(), [&](const QString& sql) {
            return !prepares(connection, sql);
        });
        makeStandIn(connection, standIn);
        if (read)
            refuseMissingTable(standIn);
    }
}

std::unique_ptr<DatabaseUsers> InventoryDatabase::registerUser(const QString& directory)
{
    return std::make_unique<DatabaseUsers>(directory, programName());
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
