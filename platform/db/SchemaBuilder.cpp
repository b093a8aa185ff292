#include "SchemaBuilder.h"

#include "DatabaseConnection.h"
#include "SchemaCheck.h"
#include "WriteTransaction.h"
#include "core/AppError.h"

namespace {

// The checks of one column, each named so SQLite's message names the field and the rule. Rules
// added in a later schema version are left out of the text an earlier version made, so an earlier
// database is still recognised as what it is.
QList<SchemaBuilder::Rule> columnChecks(const FieldDef& field, int version)
{
    const QString c = SchemaBuilder::quoted(field.name);
    const bool strict = version >= 2;
    const auto check = [&](const QString& rule, const QString& condition) {
        return SchemaBuilder::Rule{field.name + QLatin1String(": ") + rule, condition};
    };
    const auto notEmpty = [&] {
        return check(QStringLiteral("empty text is stored as NULL"), c + " <> ''");
    };
    // Text only (no binary data), and no NUL inside: SQLite measures text up to its first NUL,
    // so a NUL would let longer text past the size check.
    const auto plainText = [&] {
        return check(
            QStringLiteral("text without NUL characters"),
            QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND instr(%1, char(0)) = 0)")
                .arg(c));
    };
    QList<SchemaBuilder::Rule> checks;
    switch (field.type) {
    case FieldType::Autoincrement:
        // -1 means "none" in every reference, so no key may be -1, or 0 beside it.
        if (strict)
            return {check(
                QStringLiteral("a key from 1 to 2147483647"),
                QStringLiteral("typeof(%1) = 'integer' AND %1 BETWEEN 1 AND 2147483647").arg(c))};
        [[fallthrough]];
    case FieldType::LongInteger:
        return {check(QStringLiteral("a 32-bit integer"),
                      QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 BETWEEN "
                                     "-2147483648 AND 2147483647)")
                          .arg(c))};
    case FieldType::Alpha:
        if (strict)
            checks << plainText();
        checks << check(QStringLiteral("at most %1 characters").arg(field.size),
                        QStringLiteral("length(%1) <= %2").arg(c).arg(field.size))
               << notEmpty();
        return checks;
    case FieldType::Memo:
        if (strict)
            checks << plainText();
        checks << notEmpty();
        return checks;
    case FieldType::Date:
        // With a modifier, date() rolls an impossible day over (2024-02-30 -> 2024-03-01; without
        // one it hands the text back unchanged) and gives NULL for garbage, so only a real date
        // in canonical form comes back as itself. It also hands back year 0, which no date of
        // the programs can hold.
        if (strict)
            return {
                check(QStringLiteral("a real date written YYYY-MM-DD"),
                      QStringLiteral("%1 IS NULL OR (typeof(%1) = 'text' AND %1 >= '0001-01-01' "
                                     "AND date(%1, '+0 days') IS %1)")
                          .arg(c))};
        return {check(QStringLiteral("a real date written YYYY-MM-DD"),
                      QStringLiteral("%1 IS NULL OR date(%1, '+0 days') IS %1").arg(c))};
    case FieldType::Logical:
        return {check(
            QStringLiteral("0 or 1"),
            QStringLiteral("%1 IS NULL OR (typeof(%1) = 'integer' AND %1 IN (0, 1))").arg(c))};
    }
    return {};
}

QString columnDefinition(const FieldDef& field, int version)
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
    for (const SchemaBuilder::Rule& rule : columnChecks(field, version))
        sql += QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
                   .arg(SchemaBuilder::quoted(rule.name), rule.condition);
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

} // namespace

QList<SchemaBuilder::Rule> SchemaBuilder::rules(const TableDef& table, int version)
{
    QList<Rule> all;
    for (const FieldDef& field : table.fields)
        all += columnChecks(field, version);
    return all;
}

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

QString SchemaBuilder::orderBy(const TableDef& table, const QString& fieldName)
{
    const FieldDef* field = table.field(fieldName);
    if (!field)
        throw AppError(
            QStringLiteral("The table %1 has no field \"%2\".").arg(table.name(), fieldName));
    return SchemaBuilder::orderTerm(*field) + QLatin1String(", ") + orderByKey(table);
}

QString SchemaBuilder::orderByKey(const TableDef& table)
{
    return quoted(autoincrementField(table).name);
}

QString SchemaBuilder::createTable(const TableDef& table)
{
    return createTable(table, SchemaVersion);
}

QString SchemaBuilder::createTable(const TableDef& table, int version)
{
    QStringList columns;
    for (const FieldDef& field : table.fields)
        columns << columnDefinition(field, version);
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
    const SchemaCheck::Verdict verdict =
        SchemaCheck::judge(connection, SchemaCheck::Expected(tables));
    if (verdict.refused())
        throw AppError(QStringLiteral("\"%1\" cannot be used: %2")
                           .arg(connection.filePath(), verdict.first(SchemaCheck::Kind::Refusal)));
}

QString SchemaBuilder::orderTerm(const FieldDef& field)
{
    const QString c = quoted(field.name);
    return field.type == FieldType::Alpha ? c + QLatin1String(" COLLATE NOCASE") : c;
}
