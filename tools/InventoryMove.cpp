#include "InventoryMove.h"

#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "core/AppError.h"
#include "db/SchemaBuilder.h"
#include "db/WriteTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Rows per INSERT: one statement (one round trip to a server) carries this many, well below
// either engine's limit of bound values for the widest table.
constexpr int BatchRows = 500;

QString shown(const QString& directory)
{
    return QDir::toNativeSeparators(QDir::cleanPath(directory));
}

const FieldDef& autoKey(const TableDef& table)
{
    for (const FieldDef& field : table.fields) {
        if (field.type == FieldType::Autoincrement)
            return field;
    }
    throw AppError(
        QStringLiteral("The table \"%1\" has no key numbered by the database.").arg(table.name()));
}

QString columns(const TableDef& table)
{
    QStringList names;
    for (const FieldDef& field : table.fields)
        names << SchemaBuilder::quoted(field.name);
    return names.join(QLatin1Char(','));
}

// A table's key counter: on a server the identity sequence of its key (whose last value is NULL
// until it gave one; the function takes the quoted table name), on SQLite its row in
// sqlite_sequence (none until a key was given). 0 when none was given.
qint64 counterOf(DatabaseConnection& connection, const TableDef& table)
{
    const QString what = QStringLiteral("Reading the key counter of \"%1\" in %2")
                             .arg(table.name(), connection.description());
    if (connection.onServer())
        return connection
            .selectValue(QStringLiteral("SELECT pg_sequence_last_value(pg_get_serial_sequence(?, "
                                        "?)::regclass)"),
                         {SchemaBuilder::quoted(table.name()), autoKey(table).name}, what)
            .toLongLong();
    return connection
        .selectValue(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                     {table.name()}, what)
        .toLongLong();
}

// Sets the counter so that the next key given is above `floor`.
void raiseCounter(DatabaseConnection& connection, const TableDef& table, qint64 floor)
{
    if (floor <= 0)
        return;
    const QString what = QStringLiteral("Setting the key counter of \"%1\" in %2")
                             .arg(table.name(), connection.description());
    if (connection.onServer()) {
        connection.selectValue(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
                               {SchemaBuilder::quoted(table.name()), autoKey(table).name, floor},
                               what);
        return;
    }
    // The keys inserted have raised it to the highest of them already; a table all of whose
    // rows were deleted on the source has no row here yet.
    if (connection.execute(
            QStringLiteral("UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = ?"),
            {floor, table.name()}, what) == 0)
        connection.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                           {table.name(), floor}, what);
}

// A read transaction over the whole source, so every table is read as of one moment.
class Snapshot
{
public:
    explicit Snapshot(DatabaseConnection& connection) : m_connection(connection)
    {
        m_connection.execute(m_connection.onServer()
                                 ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                 : QStringLiteral("BEGIN"),
                             {}, QStringLiteral("Reading %1").arg(m_connection.description()));
    }
    ~Snapshot()
    {
        // Nothing was written; a failed end changes nothing either.
        QSqlQuery end(m_connection.database());
        end.exec(QStringLiteral("ROLLBACK"));
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

private:
    DatabaseConnection& m_connection;
};

// Refuses a target that holds a row in any table, inside the copy's transaction, so a program
// cannot write one between the check and the copy.
void requireEmpty(DatabaseConnection& target)
{
    const QString what = QStringLiteral("Reading %1").arg(target.description());
    for (const TableDef& table : InventoryTables()) {
        const bool holdsRows = target
                                   .selectValue(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)")
                                                    .arg(SchemaBuilder::quoted(table.name())),
                                                {}, what)
                                   .toBool();
        if (holdsRows)
            throw AppError(QStringLiteral("The database %1 is not empty: its table \"%2\" holds "
                                          "rows. An inventory is copied only into an empty "
                                          "database; nothing was copied.")
                               .arg(target.description(), table.name()));
    }
}

// Prepared statements kept until the transaction they ran in has ended: a server cannot free
// one inside a transaction a failure has aborted.
using Statements = std::vector<std::unique_ptr<QSqlQuery>>;

// Copies one table's rows in key order, several rows to a statement; returns how many, and the
// highest key in `highestKey`.
qint64 copyTable(DatabaseConnection& source, DatabaseConnection& target, const TableDef& table,
                 qint64& highestKey, Statements& statements)
{
    const QString name = SchemaBuilder::quoted(table.name());
    const QString readWhat =
        QStringLiteral("Reading the table \"%1\" of %2").arg(table.name(), source.description());
    const int width = int(table.fields.size());
    const int keyColumn = table.fieldNumber(autoKey(table).name) - 1;
    QSqlQuery read = source.select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(columns(table), name, SchemaBuilder::orderByKey(table)),
                                   {}, readWhat);

    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(name, columns(table));
    const QString tuple = QLatin1Char('(') +
                          QStringList(width, QStringLiteral("?")).join(QLatin1Char(',')) +
                          QLatin1Char(')');
    const auto statement = [&](int rows) {
        return head + QStringList(rows, tuple).join(QLatin1Char(','));
    };
    QSqlQuery* fullBatch = nullptr; // prepared once the first batch is full
    QVariantList values;
    values.reserve(BatchRows * width);
    qint64 firstKey = 0;
    const auto writeWhat = [&] {
        return QStringLiteral("Copying the table \"%1\" (rows from key %2 on) to %3")
            .arg(table.name())
            .arg(firstKey)
            .arg(target.description());
    };

    qint64 count = 0;
    int pending = 0;
    while (DatabaseConnection::next(read, readWhat)) {
        for (int i = 0; i < width; ++i)
            values << read.value(i);
        const qint64 key = read.value(keyColumn).toLongLong();
        if (pending == 0)
            firstKey = key;
        highestKey = std::max(highestKey, key);
        ++count;
        if (++pending < BatchRows)
            continue;
        if (!fullBatch) {
            statements.push_back(
                std::make_unique<QSqlQuery>(target.prepare(statement(BatchRows), writeWhat())));
            fullBatch = statements.back().get();
        }
        target.run(*fullBatch, values, writeWhat());
        values.clear();
        pending = 0;
    }
    if (pending > 0) {
        statements.push_back(
            std::make_unique<QSqlQuery>(target.prepare(statement(pending), writeWhat())));
        target.run(*statements.back(), values, writeWhat());
    }
    return count;
}

// Where the copy goes: the target's connection and, for a new SQLite file, the private folder it
// is built in and the name it then takes.
struct Target
{
    std::unique_ptr<QTemporaryDir> scratch;
    QString file;
    std::unique_ptr<DatabaseConnection> connection;
};

Target openTarget(const QString& directory)
{
    Target target;
    if (InventoryDatabase::onServer(directory)) {
        target.connection = InventoryDatabase::serverHoldsNothing(directory)
                                ? InventoryDatabase::create(directory)
                                : InventoryDatabase::openExisting(directory);
        return target;
    }
    if (!QFileInfo::exists(directory) && !QDir().mkpath(directory))
        throw AppError(
            QStringLiteral("The directory \"%1\" could not be made.").arg(shown(directory)));
    target.file = InventoryDatabase::filePath(directory);
    if (QFileInfo::exists(target.file)) {
        target.connection = InventoryDatabase::openExisting(directory);
        target.file.clear();
    } else {
        // Beside its final place, so that taking its name is a rename within one file system.
        target.scratch = std::make_unique<QTemporaryDir>(
            QDir(directory).filePath(QStringLiteral(".corvantis-move-XXXXXX")));
        if (!target.scratch->isValid())
            throw AppError(QStringLiteral("Could not write in the directory \"%1\": %2")
                               .arg(shown(directory), target.scratch->errorString()));
        target.connection = InventoryDatabase::create(target.scratch->path());
    }
    if (!target.connection->onServer()) {
        // One large transaction: a page cache that holds it spares SQLite spilling to the log.
        target.connection->execute(QStringLiteral("PRAGMA cache_size = -262144"), {},
                                   QStringLiteral("Sizing the cache"));
    }
    return target;
}

// Gives a new SQLite file its real name once its connection is closed (which empties the log
// into it). QFile::rename never replaces a database made there meanwhile.
void publish(Target& target)
{
    const QString built = target.connection->filePath();
    target.connection.reset();
    if (!QFile::rename(built, target.file))
        throw AppError(QStringLiteral("The copy could not be given its name \"%1\"%2; nothing was "
                                      "copied.")
                           .arg(shown(target.file),
                                QFileInfo::exists(target.file)
                                    ? QStringLiteral(": another database was made there meanwhile")
                                    : QString()));
}

} // namespace

InventoryMove::Outcome InventoryMove::copy(const QString& fromDirectory, const QString& toDirectory,
                                           const Progress& progress)
{
    const std::unique_ptr<DatabaseConnection> source =
        InventoryDatabase::openExisting(fromDirectory);
    Target target = openTarget(toDirectory);
    Outcome outcome{source->description(),
                    target.file.isEmpty() ? target.connection->description() : target.file,
                    {}};
    {
        Statements statements;
        const Snapshot snapshot(*source);
        WriteTransaction transaction(*target.connection);
        requireEmpty(*target.connection);
        for (const TableDef& table : InventoryTables()) {
            qint64 highestKey = 0;
            const qint64 rows =
                copyTable(*source, *target.connection, table, highestKey, statements);
            raiseCounter(*target.connection, table,
                         std::max(highestKey, counterOf(*source, table)));
            outcome.tables << TableRows{table.name(), rows};
            if (progress)
                progress(outcome.tables.constLast());
        }
        transaction.commit();
    }
    if (target.scratch)
        publish(target);
    return outcome;
}
