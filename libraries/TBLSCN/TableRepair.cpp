#include "TableRepair.h"

#include "InventoryDatabase.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "db/WriteTransaction.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace {

struct LiveObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
};

// The file's schema objects by lower-case name (SQLite's names ignore case).
using Schema = QMap<QString, LiveObject>;

struct Column
{
    QString name;
    QString type;
    bool notNull;
    int keyPosition;

    bool operator==(const Column&) const = default;
};

// What one table needs. Everything but `problem` is a repair that loses no data.
struct Plan
{
    const TableDef* table = nullptr;
    bool createTable = false;
    QStringList dropIndexes;   // names
    QStringList createIndexes; // statements
    bool rebuildIndexes = false;
    std::optional<qint64> raiseCounterTo;
    bool counterRowExists = false;
    QString problem;

    bool needsRepair() const
    {
        return createTable || !dropIndexes.isEmpty() || !createIndexes.isEmpty() ||
               rebuildIndexes || raiseCounterTo.has_value();
    }
};

QString tableWhat(const TableDef& table, const char* doing)
{
    return QStringLiteral("%1 the table \"%2\"").arg(QLatin1String(doing), table.name());
}

Schema readSchema(DatabaseConnection& connection)
{
    Schema schema;
    QSqlQuery query =
        connection.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"), {},
                          QStringLiteral("Reading the tables of the database"));
    while (query.next()) {
        LiveObject object{query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toString(), query.value(3).toString()};
        schema.insert(object.name.toLower(), object);
    }
    return schema;
}

QList<Column> readColumns(QSqlQuery& query)
{
    QList<Column> columns;
    while (query.next())
        columns << Column{query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toInt() != 0, query.value(3).toInt()};
    return columns;
}

const QString ColumnsSql =
    QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid");

// The columns the definition makes, as SQLite reads them back from a scratch database.
QList<Column> definedColumns(const TableDef& table)
{
    const QString connectionName = QStringLiteral("tblscn-definition");
    QList<Column> columns;
    {
        QSqlDatabase scratch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        scratch.setDatabaseName(QStringLiteral(":memory:"));
        if (scratch.open()) {
            QSqlQuery query(scratch);
            if (query.exec(SchemaBuilder::createTable(table)) && query.prepare(ColumnsSql)) {
                query.addBindValue(table.name());
                if (query.exec())
                    columns = readColumns(query);
            }
        }
        scratch.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    return columns;
}

// Says how the table in the file differs from its definition, naming the first field that does.
QString difference(DatabaseConnection& connection, const TableDef& table, const LiveObject& live)
{
    if (live.type != QLatin1String("table"))
        return QStringLiteral("its name is taken by a %1").arg(live.type);
    QSqlQuery query = connection.select(ColumnsSql, {live.name}, tableWhat(table, "Reading"));
    const QList<Column> actual = readColumns(query);
    const QList<Column> expected = definedColumns(table);
    for (qsizetype i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        if (i >= actual.size())
            return QStringLiteral("the field \"%1\" is missing").arg(expected.at(i).name);
        if (i >= expected.size())
            return QStringLiteral("it holds the field \"%1\", which is not described")
                .arg(actual.at(i).name);
        if (!(actual.at(i) == expected.at(i)))
            return QStringLiteral("the field \"%1\" differs").arg(expected.at(i).name);
    }
    return QStringLiteral("the checks on its fields differ");
}

QString integrityProblem(DatabaseConnection& connection, const TableDef& table)
{
    // A pragma takes no bound parameter; the name is quoted as an identifier.
    const QVariant result = connection.selectValue(
        QStringLiteral("PRAGMA integrity_check(%1)").arg(SchemaBuilder::quoted(table.name())), {},
        tableWhat(table, "Checking"));
    return result.toString() == QLatin1String("ok") ? QString() : result.toString();
}

QList<QPair<QString, QString>> definedIndexes(const TableDef& table)
{
    const QStringList statements = SchemaBuilder::createIndexes(table);
    QStringList names;
    if (table.primaryKey.size() > 1)
        names << SchemaBuilder::primaryKeyIndexName(table);
    for (const IndexDef& index : table.indexes)
        names << SchemaBuilder::indexName(table, index);
    QList<QPair<QString, QString>> indexes;
    for (qsizetype i = 0; i < names.size(); ++i)
        indexes.append({names.at(i), statements.at(i)});
    return indexes;
}

const FieldDef& keyField(const TableDef& table)
{
    return *table.field(table.primaryKey.first()); // the reader made sure it is the Autoincrement
}

void planIndexes(const Schema& schema, const TableDef& table, Plan& plan)
{
    QSet<QString> defined;
    for (const auto& [name, statement] : definedIndexes(table)) {
        defined.insert(name.toLower());
        const auto live = schema.constFind(name.toLower());
        if (live != schema.cend() && live->type != QLatin1String("index")) {
            plan.problem = QStringLiteral("The table \"%1\" cannot get its index \"%2\": the "
                                          "name is taken by a %3.")
                               .arg(table.name(), name, live->type);
            plan.dropIndexes.clear();
            plan.createIndexes.clear();
            return;
        }
        if (live != schema.cend() && live->sql == statement)
            continue;
        if (live != schema.cend())
            plan.dropIndexes << live->name;
        plan.createIndexes << statement;
    }
    // Indexes of the table that nobody defined; SQLite's own (no SQL) stay.
    for (const LiveObject& object : schema) {
        if (object.type == QLatin1String("index") && !object.sql.isEmpty() &&
            object.table.compare(table.name(), Qt::CaseInsensitive) == 0 &&
            !defined.contains(object.name.toLower()))
            plan.dropIndexes << object.name;
    }
}

void planCounter(DatabaseConnection& connection, const Schema& schema, const TableDef& table,
                 Plan& plan)
{
    const QVariant highest = connection.selectValue(
        QStringLiteral("SELECT max(%1) FROM %2")
            .arg(SchemaBuilder::quoted(keyField(table).name), SchemaBuilder::quoted(table.name())),
        {}, tableWhat(table, "Reading the keys of"));
    if (highest.isNull())
        return;
    QVariant counter;
    if (schema.contains(QStringLiteral("sqlite_sequence")))
        counter =
            connection.selectValue(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                                   {table.name()}, tableWhat(table, "Reading the key counter of"));
    if (!counter.isNull() && counter.toLongLong() >= highest.toLongLong())
        return;
    plan.raiseCounterTo = highest.toLongLong();
    plan.counterRowExists = !counter.isNull();
}

Plan planTable(DatabaseConnection& connection, const Schema& schema, const TableDef& table)
{
    Plan plan;
    plan.table = &table;
    const auto live = schema.constFind(table.name().toLower());
    if (live == schema.cend()) {
        plan.createTable = true;
        plan.createIndexes = SchemaBuilder::createIndexes(table);
        return plan;
    }
    if (live->type != QLatin1String("table") || live->sql != SchemaBuilder::createTable(table)) {
        plan.problem = QStringLiteral("The table \"%1\" differs from its description (%2); it was "
                                      "left as it is, since repairing it would change its data.")
                           .arg(table.name(), difference(connection, table, *live));
        return plan;
    }
    planIndexes(schema, table, plan);
    if (!plan.problem.isEmpty())
        return plan;
    planCounter(connection, schema, table, plan);
    plan.rebuildIndexes = !integrityProblem(connection, table).isEmpty();
    return plan;
}

QList<Plan> planAll(DatabaseConnection& connection, const QList<TableDef>& tables)
{
    const Schema schema = readSchema(connection);
    QList<Plan> plans;
    for (const TableDef& table : tables)
        plans << planTable(connection, schema, table);
    return plans;
}

void applyRepairs(DatabaseConnection& connection, const Plan& plan)
{
    const TableDef& table = *plan.table;
    const QString what = tableWhat(table, "Repairing");
    if (plan.createTable)
        connection.execute(SchemaBuilder::createTable(table), {}, what);
    for (const QString& name : plan.dropIndexes)
        connection.execute(QStringLiteral("DROP INDEX %1").arg(SchemaBuilder::quoted(name)), {},
                           what);
    for (const QString& statement : plan.createIndexes)
        connection.execute(statement, {}, what);
    if (plan.rebuildIndexes)
        connection.execute(QStringLiteral("REINDEX %1").arg(SchemaBuilder::quoted(table.name())),
                           {}, what);
    if (plan.raiseCounterTo) {
        connection.execute(plan.counterRowExists
                               ? QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?")
                               : QStringLiteral("INSERT INTO sqlite_sequence (seq, name) "
                                                "VALUES (?, ?)"),
                           {*plan.raiseCounterTo, table.name()}, what);
    }
}

// Repairs one table inside the open transaction; a repair that fails (a unique key that the rows
// break, say) is undone on its own and reported, and the other tables are still repaired.
QString repairTable(DatabaseConnection& connection, const Plan& plan)
{
    const QString what = tableWhat(*plan.table, "Repairing");
    connection.execute(QStringLiteral("SAVEPOINT table_repair"), {}, what);
    try {
        applyRepairs(connection, plan);
        if (plan.rebuildIndexes) {
            const QString damage = integrityProblem(connection, *plan.table);
            if (!damage.isEmpty())
                throw AppError(damage);
        }
    } catch (const AppError& error) {
        connection.execute(QStringLiteral("ROLLBACK TO table_repair"), {}, what);
        connection.execute(QStringLiteral("RELEASE table_repair"), {}, what);
        return QStringLiteral("The table \"%1\" could not be repaired: %2")
            .arg(plan.table->name(), error.message());
    }
    connection.execute(QStringLiteral("RELEASE table_repair"), {}, what);
    return QString();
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

void makeBackup(DatabaseConnection& connection, const QString& directory)
{
    const QString path = backupPath(directory);
    try {
        connection.execute(QStringLiteral("VACUUM INTO ?"), {path},
                           QStringLiteral("Copying the database"));
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("No backup copy of the database could be made, so nothing "
                                      "was repaired. %1")
                           .arg(error.message()));
    }
}

} // namespace

QStringList TableRepair::run(const QString& directory, const QList<TableDef>& tables)
{
    const QString file = InventoryDatabase::filePath(directory);
    if (!QFileInfo(file).isFile())
        throw AppError(
            QStringLiteral("No inventory database was found: the file \"%1\" does not exist.")
                .arg(QDir::toNativeSeparators(file)));
    DatabaseConnection connection(file, DatabaseConnection::OpenMode::ExistingFile);

    QList<Plan> plans = planAll(connection, tables);
    const auto anyRepair = [&] {
        return std::any_of(plans.cbegin(), plans.cend(),
                           [](const Plan& plan) { return plan.needsRepair(); });
    };
    if (anyRepair()) {
        makeBackup(connection, directory);
        WriteTransaction transaction(connection);
        // Planned again under the write lock: another program may have written meanwhile.
        plans = planAll(connection, tables);
        for (Plan& plan : plans) {
            if (plan.needsRepair() && plan.problem.isEmpty())
                plan.problem = repairTable(connection, plan);
        }
        transaction.commit();
    }
    QStringList problems;
    for (const Plan& plan : plans) {
        if (!plan.problem.isEmpty())
            problems << plan.problem;
    }
    return problems;
}
