#include "SchemaBuilder.h"

#include "CaseFold.h"

#include "DatabaseConnection.h"
#include "SchemaCheck.h"
#include "ServerSchema.h"
#include "WriteTransaction.h"
#include "core/AppError.h"

namespace {

// The checks of one column, each named so SQLite's message names the field and the rule. Rules
// added in a later schema version are left out of the text an earlier version made, so an earlier
// database is still recognised as what it is.
// The same rules in the server's terms (a server database is made at the current version). Its
// text type cannot hold a NUL and its integers are typed, so those rules fall away; a date is
// checked by the function the server schema adds (ServerSchema).
QList<SchemaBuilder::Rule> serverColumnChecks(const FieldDef& field)
{
    const QString c = SchemaBuilder::quoted(field.name);
    const auto check = [&](const QString& rule, const QString& condition) {
        return SchemaBuilder::Rule{field.name + QLatin1String(": ") + rule, condition};
    };
    const SchemaBuilder::Rule notEmpty =
        check(QStringLiteral("empty text is stored as NULL"), c + " <> ''");
    switch (field.type) {
    case FieldType::Autoincrement:
        return {check(QStringLiteral("a key from 1 to 2147483647"),
                      QStringLiteral("%1 BETWEEN 1 AND 2147483647").arg(c))};
    case FieldType::LongInteger:
        return {check(QStringLiteral("a 32-bit integer"),
                      QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(c))};
    case FieldType::Alpha:
        return {check(QStringLiteral("at most %1 characters").arg(field.size),
                      QStringLiteral("char_length(%1) <= %2").arg(c).arg(field.size)),
                notEmpty};
    case FieldType::Memo:
        return {notEmpty};
    case FieldType::Date:
        return {check(QStringLiteral("a real date written YYYY-MM-DD"),
                      QStringLiteral("corvantis_is_date(%1)").arg(c))};
    case FieldType::Logical:
        return {check(QStringLiteral("0 or 1"), QStringLiteral("%1 IN (0, 1)").arg(c))};
    }
    return {};
}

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

QString serverColumnDefinition(const FieldDef& field)
{
    QString sql = SchemaBuilder::quoted(field.name);
    // 64-bit like SQLite's integers, so a value out of range meets the named rule instead of the
    // type's own refusal. Keys given by the server never come back (an identity never reuses).
    if (field.type == FieldType::Autoincrement)
        sql += QLatin1String(" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    else if (field.type == FieldType::LongInteger || field.type == FieldType::Logical)
        sql += QLatin1String(" bigint");
    else
        sql += QLatin1String(" text");
    if (field.required && field.type != FieldType::Autoincrement)
        sql += QLatin1String(" NOT NULL");
    for (const SchemaBuilder::Rule& rule : serverColumnChecks(field))
        sql += QStringLiteral(" CONSTRAINT %1 CHECK (%2)")
                   .arg(SchemaBuilder::quoted(rule.name), rule.condition);
    return sql;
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

QList<SchemaBuilder::Rule> SchemaBuilder::rules(const TableDef& table, int version,
                                                SqlEngine engine)
{
    QList<Rule> all;
    for (const FieldDef& field : table.fields)
        all += engine == SqlEngine::PostgreSQL ? serverColumnChecks(field)
                                               : columnChecks(field, version);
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

QString SchemaBuilder::orderBy(const TableDef& table, const IndexDef& index, SqlEngine engine)
{
    const FieldDef* field = table.field(index.field);
    Q_ASSERT(field);
    return orderedTerm(*field, engine) + QLatin1String(", ") + orderByKey(table);
}

QString SchemaBuilder::orderBy(const TableDef& table, const QString& fieldName, SqlEngine engine)
{
    const FieldDef* field = table.field(fieldName);
    if (!field)
        throw AppError(
            QStringLiteral("The table %1 has no field \"%2\".").arg(table.name(), fieldName));
    return orderedTerm(*field, engine) + QLatin1String(", ") + orderByKey(table);
}

QString SchemaBuilder::comparedValue(const FieldDef& field, const QString& placeholder,
                                     SqlEngine engine)
{
    if (engine != SqlEngine::PostgreSQL || field.type != FieldType::Alpha)
        return placeholder;
    return QStringLiteral("lower(CAST(%1 AS text) COLLATE \"C\")").arg(placeholder);
}

QString SchemaBuilder::orderedTerm(const FieldDef& field, SqlEngine engine)
{
    // SQLite puts NULL (a blank) first; the server would put it last.
    return engine == SqlEngine::PostgreSQL
               ? orderTerm(field, engine) + QLatin1String(" NULLS FIRST")
               : orderTerm(field, engine);
}

QString SchemaBuilder::likeMatch(const QString& expression, const QString& pattern,
                                 SqlEngine engine)
{
    return CaseFold::likeCondition(expression, pattern, engine);
}

QString SchemaBuilder::containsText(const QString& expression, const QString& value,
                                    SqlEngine engine)
{
    return engine == SqlEngine::PostgreSQL
               ? QStringLiteral("strpos(CAST(%1 AS text), CAST(%2 AS text)) > 0")
                     .arg(expression, value)
               : QStringLiteral("instr(%1, %2) > 0").arg(expression, value);
}

QString SchemaBuilder::orderByKey(const TableDef& table)
{
    return quoted(autoincrementField(table).name);
}

QString SchemaBuilder::createTable(const TableDef& table, SqlEngine engine)
{
    return createTable(table, SchemaVersion, engine);
}

QString SchemaBuilder::createTable(const TableDef& table, int version, SqlEngine engine)
{
    QStringList columns;
    for (const FieldDef& field : table.fields)
        columns << (engine == SqlEngine::PostgreSQL ? serverColumnDefinition(field)
                                                    : columnDefinition(field, version));
    return QStringLiteral("CREATE TABLE %1 (%2)")
        .arg(quoted(table.name()), columns.join(QLatin1String(", ")));
}

QStringList SchemaBuilder::createIndexes(const TableDef& table, SqlEngine engine)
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
                               orderBy(table, index, engine));
    }
    return statements;
}

void SchemaBuilder::create(DatabaseConnection& connection, const QList<TableDef>& tables)
{
    const QString what = QStringLiteral("Creating the tables in %1").arg(connection.description());
    const SqlEngine engine = connection.engine();
    WriteTransaction transaction(connection);
    if (engine == SqlEngine::PostgreSQL) {
        for (const QString& statement : ServerSchema::functions())
            connection.execute(statement, {}, what);
    }
    for (const TableDef& table : tables) {
        connection.execute(createTable(table, engine), {}, what);
        for (const QString& statement : createIndexes(table, engine))
            connection.execute(statement, {}, what);
        if (engine == SqlEngine::PostgreSQL)
            connection.execute(ServerSchema::changeTrigger(table), {}, what);
    }
    if (engine == SqlEngine::PostgreSQL) {
        ServerSchema::setVersion(connection, SchemaVersion, what);
    } else {
        // PRAGMA takes no bound parameter; the version is a constant of the program.
        connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion), {}, what);
    }
    transaction.commit();
}

void SchemaBuilder::verify(DatabaseConnection& connection, const QList<TableDef>& tables)
{
    const SchemaCheck::Verdict verdict =
        SchemaCheck::judge(connection, SchemaCheck::Expected(tables));
    if (verdict.refused())
        throw AppError(
            QStringLiteral("\"%1\" cannot be used: %2")
                .arg(connection.description(), verdict.first(SchemaCheck::Kind::Refusal)));
}

QString SchemaBuilder::orderTerm(const FieldDef& field, SqlEngine engine)
{
    const QString c = quoted(field.name);
    if (field.type != FieldType::Alpha)
        return c;
    // The server's lower() under the "C" collation folds ASCII letters only and then compares
    // bytes, exactly as SQLite's NOCASE: both engines list the same rows in the same order.
    return engine == SqlEngine::PostgreSQL ? QStringLiteral("lower(%1 COLLATE \"C\")").arg(c)
                                           : c + QLatin1String(" COLLATE NOCASE");
}
