#include "SchemaBuilder.h"

#include "DatabaseConnection.h"
#include "WriteTransaction.h"
#include "core/AppError.h"

#include <QMap>
#include <QSqlQuery>

namespace {

QString checkName(const FieldDef& field, const QString& rule)
{
    return SchemaBuilder::quoted(field.name + QLatin1String(": ") + rule);
}

// The checks of one column, each named so SQLite's message names the field and the rule.
QStringList columnChecks(const FieldDef& field)
{
    const QString c = SchemaBuilder::quoted(field.name);
    const auto check = [&](const QString& rule, const QString& condition) {
        return QStringLiteral("CONSTRAINT %1 CHECK (%2)").arg(checkName(field, rule), condition);
    };
    const auto notEmpty = [&] {
        return check(QStringLiteral("empty text is stored as NULL"), c + " <> ''");
    };
    switch (field.type) {
    case FieldType::Autoincrement:
    case FieldType::LongInteger:
        return {check(QStringLiteral("a 32-bit integer"),
                      QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN "
                                     "-2147483648 AND 2147483647)")
                          .arg(c))};
    case FieldType::Alpha:
        return {check(QStringLiteral("at most %1 characters").arg(field.size),
                      QStringLiteral("length(%1) <= %2").arg(c).arg(field.size)),
                notEmpty()};
    case FieldType::Memo:
        return {notEmpty()};
    case FieldType::Date:
        // With a modifier, date() rolls an impossible day over (2024-02-30 -> 2024-03-01; without
        // one it hands the text back unchanged) and gives NULL for garbage, so only a real date
        // in canonical form comes back as itself.
        return {check(QStringLiteral("a real date written YYYY-MM-DD"),
                      QStringLiteral("%1 IS NULL OR date(%1, '+0 days') IS %1").arg(c))};
    case FieldType::Logical:
        return {check(
            QStringLiteral("0 or 1"),
            QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 IN (0, 1))").arg(c))};
    }
    return {};
}

QString columnDefinition(const FieldDef& field)
{
    QString sql = SchemaBuilder::quoted(field.name);
    switch (field.type) {
    case FieldType::Autoincrement:
        sql += QLatin1String(" INTEGER PRIMARY KEY AUTOINCREMENT");
        break;
    case FieldType::LongInteger:
    case FieldType::Logical:
        sql += QLatin1String(" INTEGER");
        break;
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::Date:
        sql += QLatin1String(" TEXT");
        break;
    }
    if (field.required && field.type != FieldType::Autoincrement)
        sql += QLatin1String(" NOT NULL");
    for (const QString& check : columnChecks(field))
        sql += QLatin1Char(' ') + check;
    return sql;
}

const FieldDef& autoincrementField(const TableDef& table)
{
    for (const FieldDef& field : table.fields) {
        if (field.type == FieldType::Autoincrement)
            return field;
    }
    throw AppError(QStringLiteral("The table %1 has no key field.").arg(table.name()));
}

struct SchemaObject
{
    QString type; // "table" or "index"
    QString sql;
};

QMap<QString, SchemaObject> expectedObjects(const QList<TableDef>& tables)
{
    QMap<QString, SchemaObject> objects;
    for (const TableDef& table : tables) {
        objects.insert(table.name(), {QStringLiteral("table"), SchemaBuilder::createTable(table)});
        const QStringList indexes = SchemaBuilder::createIndexes(table);
        qsizetype i = 0;
        if (table.primaryKey.size() > 1)
            objects.insert(SchemaBuilder::primaryKeyIndexName(table),
                           {QStringLiteral("index"), indexes.at(i++)});
        for (const IndexDef& index : table.indexes)
            objects.insert(SchemaBuilder::indexName(table, index),
                           {QStringLiteral("index"), indexes.at(i++)});
    }
    return objects;
}

} // namespace

QString SchemaBuilder::quoted(const QString& identifier)
{
    QString escaped = identifier;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

QString SchemaBuilder::indexName(const TableDef& table, const IndexDef& index)
{
    return table.name() + QLatin1Char('.') + index.name;
}

QString SchemaBuilder::primaryKeyIndexName(const TableDef& table)
{
    return table.name() + QLatin1String(".PrimaryKey");
}

QString SchemaBuilder::orderBy(const TableDef& table, const IndexDef& index)
{
    const FieldDef* field = table.field(index.field);
    Q_ASSERT(field);
    return SchemaBuilder::orderTerm(*field) + QLatin1String(", ") + orderByKey(table);
}

QString SchemaBuilder::orderByKey(const TableDef& table)
{
    return quoted(autoincrementField(table).name);
}

QString SchemaBuilder::createTable(const TableDef& table)
{
    QStringList columns;
    for (const FieldDef& field : table.fields)
        columns << columnDefinition(field);
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(table.name()), columns.join(QLatin1String(", ")));
}

QStringList SchemaBuilder::createIndexes(const TableDef& table)
{
    QStringList statements;
    if (table.primaryKey.size() > 1) {
        QStringList keyFields;
        for (const QString& name : table.primaryKey)
            keyFields << quoted(name);
        statements << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
                          .arg(quoted(primaryKeyIndexName(table)), quoted(table.name()),
                               keyFields.join(QLatin1String(", ")));
    }
    for (const IndexDef& index : table.indexes) {
        statements << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                          .arg(quoted(indexName(table, index)), quoted(table.name()),
                               orderBy(table, index));
    }
    return statements;
}

void SchemaBuilder::create(DatabaseConnection& connection, const QList<TableDef>& tables)
{
    const QString what = QStringLiteral("Creating the tables in \"%1\"").arg(connection.filePath());
    WriteTransaction transaction(connection);
    for (const TableDef& table : tables) {
        connection.execute(createTable(table), {}, what);
        for (const QString& statement : createIndexes(table))
            connection.execute(statement, {}, what);
    }
    // PRAGMA takes no bound parameter; the version is a constant of the program.
    connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), {}, what);
    transaction.commit();
}

void SchemaBuilder::verify(DatabaseConnection& connection, const QList<TableDef>& tables)
{
    const QString file = connection.filePath();
    const auto mismatch = [&](const QString& detail) {
        throw AppError(QStringLiteral("\"%1\" does not hold the inventory tables this program "
                                      "expects: %2.")
                           .arg(file, detail));
    };
    QSqlQuery live;
    try {
        live =
            connection.select(QStringLiteral("SELECT type, name, sql FROM sqlite_schema "
                                             "WHERE substr(name, 1, 7) <> 'sqlite_' ORDER BY name"),
                              {}, QStringLiteral("Reading the tables of \"%1\"").arg(file));
    } catch (const AppError& error) {
        throw AppError(
            QStringLiteral("\"%1\" is not an inventory database (%2).").arg(file, error.message()));
    }
    QMap<QString, SchemaObject> expected = expectedObjects(tables);
    while (live.next()) {
        const QString type = live.value(0).toString();
        const QString name = live.value(1).toString();
        const auto it = expected.constFind(name);
        if (it == expected.cend())
            mismatch(
                QStringLiteral("it holds the %1 \"%2\", which is not one of them").arg(type, name));
        if (it->type != type || it->sql != live.value(2).toString())
            mismatch(
                QStringLiteral("the %1 \"%2\" differs from its definition").arg(it->type, name));
        expected.erase(it);
    }
    live.finish();
    if (!expected.isEmpty())
        mismatch(QStringLiteral("the %1 \"%2\" is missing")
                     .arg(expected.first().type, expected.firstKey()));
    const int version = connection
                            .selectValue(QStringLiteral("PRAGMA user_version"), {},
                                         QStringLiteral("Reading the schema version"))
                            .toInt();
    if (version != SchemaVersion)
        mismatch(QStringLiteral("its schema version is %1, this program's is %2")
                     .arg(version)
                     .arg(SchemaVersion));
}

QString SchemaBuilder::orderTerm(const FieldDef& field)
{
    const QString c = quoted(field.name);
    return field.type == FieldType::Alpha ? c + QLatin1String(" COLLATE NOCASE") : c;
}
