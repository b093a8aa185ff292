/*
 * Judges a PostgreSQL database against the table definitions for SchemaCheck, and supplies the
 * server-side objects the schema uses: the version table, a date-checking function, a
 * change-notice function with one trigger per table, key sequences and a catalogue stamp. judge
 * reads pg_class, pg_index, pg_trigger, pg_constraint and information_schema, refusing early when
 * none of the tables exists or the version is not the current one. For each table it then checks
 * fields and rules, indexes and the change trigger, reports objects it did not make as Extra, and
 * compares each key sequence with its table's highest key. At Depth::Content it also builds the
 * expected tables as temporary tables inside a transaction or savepoint that is always rolled
 * back, and compares the rule and index texts the server prints for both. Each catalogue query is
 * limited to current_schema().
 */
#include "ServerSchema.h"

#include "DatabaseConnection.h"
#include "SchemaBuilder.h"
#include "core/AppError.h"

#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <libpq-fe.h>

using SchemaCheck::Depth;
using SchemaCheck::Finding;
using SchemaCheck::Kind;
using SchemaCheck::Verdict;

namespace {

// Findings made here carry no statements; a Repair gets its statements appended by the caller.
Finding finding(Kind kind, const QString& table, const QString& text)
{
    return Finding{kind, table, text, {}, false};
}

// Rows of a catalogue query, each as its columns' texts.
QList<QStringList> rowsOf(DatabaseConnection& connection, const QString& sql,
                          const QVariantList& values = {})
{
    // Each value is read through toString, so the later checks compare booleans and numbers as
    // text and a NULL reads as empty.
    const QString what = QStringLiteral("Reading the tables of %1").arg(connection.description());
    QSqlQuery query = connection.select(sql, values, what);
    QList<QStringList> rows;
    while (DatabaseConnection::next(query, what)) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i).toString();
        rows << row;
    }
    return rows;
}

QString expectedType(const FieldDef& field)
{
    // Alpha, Memo and Date map to text, and every other type, Autoincrement included, to bigint:
    // the names information_schema.columns gives in data_type.
    return field.type == FieldType::Alpha || field.type == FieldType::Memo ||
                   field.type == FieldType::Date
               ? QStringLiteral("text")
               : QStringLiteral("bigint");
}

// What differs between a table's fields and rules and its definition; "" when nothing does.
QString tableDifference(const TableDef& table, const QList<QStringList>& columns,
                        const QSet<QString>& rules)
{
    // Each live column is "name type nullable", for example "Price bigint YES", and the lists are
    // compared in order, so a column in another position counts as a difference just as a changed
    // type does.
    QStringList live, wanted;
    for (const QStringList& column : columns)
        live << column.join(QLatin1Char(' '));
    for (const FieldDef& field : table.fields) {
        // An Autoincrement field is expected NOT NULL even when not marked required.
        const bool notNull = field.required || field.type == FieldType::Autoincrement;
        wanted << QStringList{field.name, expectedType(field),
                              notNull ? QStringLiteral("NO") : QStringLiteral("YES")}
                      .join(QLatin1Char(' '));
    }
    if (live != wanted)
        return QStringLiteral("its fields are %1; the definition's are %2")
            .arg(live.join(QLatin1String(", ")), wanted.join(QLatin1String(", ")));
    // Only the presence of each rule by name is checked here; the rules' text is compared at
    // Depth::Content by judgeDefinitions.
    for (const SchemaBuilder::Rule& rule :
         SchemaBuilder::rules(table, SchemaBuilder::SchemaVersion, SqlEngine::PostgreSQL)) {
        if (!rules.contains(rule.name))
            return QStringLiteral("the rule \"%1\" is missing").arg(rule.name);
    }
    return {};
}

// The first Autoincrement field's name; empty when the table has none.
QString autoKeyName(const TableDef& table)
{
    for (const FieldDef& field : table.fields) {
        if (field.type == FieldType::Autoincrement)
            return field.name;
    }
    return {};
}

// The text between the statement's first two double quotes, which SchemaBuilder's CREATE INDEX
// puts around the index name: CREATE INDEX "Items_Name" ON ... gives Items_Name.
QString indexNameOf(const QString& createSql)
{
    return createSql.section(QLatin1Char('"'), 1, 1)
        .replace(QLatin1String("\"\""), QLatin1String("\""));
}

// Key sequences behind their table's highest key would hand out a key in use.
void judgeSequences(DatabaseConnection& connection, const SchemaCheck::Expected& expected,
                    const QSet<QString>& present, Verdict& verdict)
{
    // One SELECT per present table (name, highest key, sequence's last value), joined with UNION
    // ALL so all tables are read in a single round trip.
    QStringList parts;
    for (const TableDef& table : expected.tables()) {
        if (!present.contains(table.name()))
            continue;
        const QString key = SchemaBuilder::orderByKey(table);
        const QString name = SchemaBuilder::quoted(table.name());
        // Names from the definitions, as literals: pg_get_serial_sequence takes the quoted name.
        parts << QStringLiteral(
                     "SELECT '%1', (SELECT max(%2) FROM %3), "
                     "pg_sequence_last_value(pg_get_serial_sequence('%4', '%5')::regclass)")
                     .arg(table.name(), key, name,
                          QString(name).replace(QLatin1Char('\''), QLatin1String("''")),
                          autoKeyName(table));
    }
    if (parts.isEmpty())
        return;
    for (const QStringList& row : rowsOf(connection, parts.join(QLatin1String(" UNION ALL ")))) {
        const qint64 highest = row.at(1).toLongLong();
        // An empty table's max is NULL too, reading as 0, so it never yields a finding. Example:
        // highest 120 and sequence 95 give a Repair setting the sequence to 120, so the next key
        // handed out is 121.
        const qint64 given = row.at(2).toLongLong(); // NULL (none given yet) reads as 0
        if (highest <= given)
            continue;
        Finding repair =
            finding(Kind::Repair, row.at(0),
                    QStringLiteral("The key counter of the table \"%1\" is behind its highest key.")
                        .arg(row.at(0)));
        repair.statements << SchemaCheck::Statement{
            QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
            {SchemaBuilder::quoted(row.at(0)), autoKeyName(*expected.table(row.at(0).toLower())),
             highest}};
        verdict.findings << repair;
    }
}

// The identity sequence of a table named by the first two values (the table's name twice).
const QString SequenceOfTable = QStringLiteral(
    "CAST(pg_get_serial_sequence(quote_ident(current_schema()) || '.' || quote_ident(?), (SELECT "
    "attname FROM pg_attribute WHERE attrelid = to_regclass(quote_ident(current_schema()) || '.' "
    "|| quote_ident(?)) AND attidentity <> '' AND NOT attisdropped)) AS regclass)");

// A relation by its name (the value), in the current schema or among this session's temporary
// tables.
const QString InSchema =
    QStringLiteral("to_regclass(quote_ident(current_schema()) || '.' || quote_ident(?))");
// pg_temp names this session's temporary schema, so definedBy finds its scratch tables here, while
// InSchema finds the live ones; both strings are spliced in through %1 and take the name as their
// one bound value.
const QString InTemp = QStringLiteral("to_regclass('pg_temp.' || quote_ident(?))");

// The definitions of a table as the server prints them: its rules by name, and its indexes
// (the primary key's aside) by name, each as "UNIQUE? USING ..." without the names of the index
// and the table.
struct Definitions
{
    // Rule name to its text from pg_get_constraintdef.
    QHash<QString, QString> rules;
    // Index name to "UNIQUE" or "" followed by the index definition from " USING" on.
    QHash<QString, QString> indexes;
};

// `relation` holds one placeholder bound to `name` in each query. Only check constraints (contype
// 'c') are read, and the primary key's index is skipped; cutting each index text at " USING" drops
// the index and table names, so a scratch index and a live one with the same columns print alike.
Definitions definitionsOf(DatabaseConnection& connection, const QString& relation,
                          const QString& name)
{
    Definitions definitions;
    for (const QStringList& row :
         rowsOf(connection,
                QStringLiteral("SELECT conname, pg_get_constraintdef(oid) FROM pg_constraint "
                               "WHERE contype = 'c' AND conrelid = %1")
                    .arg(relation),
                {name}))
        definitions.rules.insert(row.at(0), row.at(1));
    for (const QStringList& row :
         rowsOf(connection,
                QStringLiteral("SELECT c.relname, CASE WHEN i.indisunique THEN 'UNIQUE' ELSE '' "
                               "END || substring(pg_get_indexdef(i.indexrelid) from ' USING .*$') "
                               "FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE "
                               "i.indrelid = %1 AND NOT i.indisprimary")
                    .arg(relation),
                {name}))
        definitions.indexes.insert(row.at(0), row.at(1));
    return definitions;
}

// The statement making `index` (SchemaBuilder's) on another table under another name.
QString indexOn(const TableDef& table, const QString& index, const QString& otherTable,
                const QString& otherName)
{
    // Keeps what follows SchemaBuilder's " ON "table" " (the columns and anything after) and puts
    // the new name and table before it. Example: CREATE UNIQUE INDEX "Items_Name" ON "Items" (...)
    // becomes CREATE UNIQUE INDEX "<scratch>_0" ON "<scratch>" (...).
    const QString on = QStringLiteral(" ON %1 ").arg(SchemaBuilder::quoted(table.name()));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
        .arg(index.startsWith(QLatin1String("CREATE UNIQUE")) ? QStringLiteral("UNIQUE ")
                                                              : QString(),
             SchemaBuilder::quoted(otherName), SchemaBuilder::quoted(otherTable),
             index.mid(index.indexOf(on) + on.size()));
}

// The definitions each table would have, made as temporary tables of this session and undone
// before returning, so nothing of them stays, even inside the caller's transaction.
QList<Definitions> definedBy(DatabaseConnection& connection, const QList<const TableDef*>& tables)
{
    const QString what =
        QStringLiteral("Reading the definitions of %1").arg(connection.description());
    // A caller's transaction is not ended: the work nests in a savepoint instead of a BEGIN, and
    // is undone to that savepoint.
    const bool inTransaction = PQtransactionStatus(connection.serverHandle()) != PQTRANS_IDLE;
    connection.execute(inTransaction ? QStringLiteral("SAVEPOINT corvantis_expected")
                                     : QStringLiteral("BEGIN"),
                       {}, what);
    // Runs on return and when a statement throws. ROLLBACK TO and then RELEASE leave the caller's
    // transaction as it was before the SAVEPOINT. Errors are swallowed because the guard runs
    // during unwinding, where a second throw would end the program.
    const auto undo = qScopeGuard([&] {
        try {
            if (inTransaction) {
                connection.execute(QStringLiteral("ROLLBACK TO SAVEPOINT corvantis_expected"), {},
                                   what);
                connection.execute(QStringLiteral("RELEASE SAVEPOINT corvantis_expected"), {},
                                   what);
            } else {
                connection.execute(QStringLiteral("ROLLBACK"), {}, what);
            }
        } catch (const AppError&) {
            // The connection failed: the server drops what the session made.
        }
    });
    QList<Definitions> result;
    for (const TableDef* table : tables) {
        // Scratch tables are numbered by position (…_0, …_1), and their indexes add the index's
        // position, so no two names collide within one call.
        const QString scratch = QStringLiteral("corvantis_expected_%1").arg(result.size());
        const QString create = SchemaBuilder::createTable(*table, SqlEngine::PostgreSQL);
        // Takes createTable's text from its first " (" on (columns and rules) after CREATE TEMP
        // TABLE and the scratch name, so the rules come out exactly as SchemaBuilder writes them.
        connection.execute(
            QStringLiteral("CREATE TEMP TABLE %1").arg(SchemaBuilder::quoted(scratch)) +
                create.mid(create.indexOf(QLatin1String(" ("))),
            {}, what);
        const QStringList indexes = SchemaBuilder::createIndexes(*table, SqlEngine::PostgreSQL);
        for (qsizetype i = 0; i < indexes.size(); ++i)
            connection.execute(indexOn(*table, indexes.at(i), scratch,
                                       QStringLiteral("%1_%2").arg(scratch).arg(i)),
                               {}, what);
        // Read through InTemp, so a relation of the same name in the current schema is not picked
        // up instead.
        Definitions defined = definitionsOf(connection, InTemp, scratch);
        // By the names the definitions give the indexes.
        QHash<QString, QString> byName;
        // Re-keyed from the scratch names to SchemaBuilder's index names, the names the live
        // indexes carry, so judgeDefinitions can look both up by one name.
        for (qsizetype i = 0; i < indexes.size(); ++i)
            byName.insert(indexNameOf(indexes.at(i)),
                          defined.indexes.value(QStringLiteral("%1_%2").arg(scratch).arg(i)));
        defined.indexes = byName;
        result << defined;
    }
    return result;
}

// Depth::Content: the rules and indexes of the tables found sound, as the server prints them,
// against what the definitions make.
void judgeDefinitions(DatabaseConnection& connection, const QList<const TableDef*>& tables,
                      Verdict& verdict)
{
    // No temporary tables or savepoint are made when no table was found sound.
    if (tables.isEmpty())
        return;
    // Every scratch definition is built and rolled back before any live one is read; defined.at(t)
    // belongs to tables.at(t).
    const QList<Definitions> defined = definedBy(connection, tables);
    for (qsizetype t = 0; t < tables.size(); ++t) {
        const TableDef& table = *tables.at(t);
        const Definitions live = definitionsOf(connection, InSchema, table.name());
        const Definitions& wanted = defined.at(t);
        for (auto rule = wanted.rules.cbegin(); rule != wanted.rules.cend(); ++rule) {
            const auto found = live.rules.constFind(rule.key());
            if (found == live.rules.cend() || *found == *rule)
                continue; // a missing rule is found by the structure's judgement
            verdict.findings << finding(
                Kind::Refusal, table.name(),
                QStringLiteral("The table \"%1\" differs from its definition (the rule \"%2\" "
                               "differs).")
                    .arg(table.name(), rule.key()));
        }
        // Rules on the live table that the definition lacks are tolerated and named against that
        // table.
        for (auto rule = live.rules.cbegin(); rule != live.rules.cend(); ++rule) {
            if (!wanted.rules.contains(rule.key()))
                verdict.findings << finding(Kind::Extra, table.name(),
                                            QStringLiteral("The rule \"%1\" was added to the table "
                                                           "\"%2\"; the programs leave it alone.")
                                                .arg(rule.key(), table.name()));
        }
        // A differing index is mended by dropping it and running SchemaBuilder's statement, in
        // that order, since both use the same name.
        for (const QString& sql : SchemaBuilder::createIndexes(table, SqlEngine::PostgreSQL)) {
            const QString name = indexNameOf(sql);
            const auto found = live.indexes.constFind(name);
            if (found == live.indexes.cend() || *found == wanted.indexes.value(name))
                continue;
            // Made anew, so not rebuilt first (a rebuild of what it is now may well fail).
            verdict.findings.removeIf([&](const Finding& f) {
                return f.kind == Kind::Repair && f.statements.size() == 1 &&
                       f.statements.first().sql ==
                           QStringLiteral("REINDEX INDEX %1").arg(SchemaBuilder::quoted(name));
            });
            Finding repair =
                finding(Kind::Repair, table.name(),
                        QStringLiteral("The index \"%1\" differs from its definition.").arg(name));
            repair.statements << SchemaCheck::Statement{
                QStringLiteral("DROP INDEX %1").arg(SchemaBuilder::quoted(name)), {}};
            repair.statements << SchemaCheck::Statement{sql, {}};
            verdict.findings << repair;
        }
    }
}

} // namespace

// The version table and two functions. The date function checks the shape with a pattern and the
// range by string comparison before the round trip through to_date; being STRICT, it returns NULL
// for a NULL value without running. The notice function sends an empty payload on the change
// channel; its NULL return is allowed because it is used only in an AFTER trigger.
QStringList ServerSchema::functions()
{
    // A date that to_date() reads back as itself is a real one; to_date() refuses an impossible
    // day (2024-02-30) with an error, which the rule reads as "no".
    return {
        QStringLiteral("CREATE TABLE %1 (version integer NOT NULL)")
            .arg(QLatin1String(VersionTable)),
        QStringLiteral(
            "CREATE FUNCTION %1(value text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE STRICT AS "
            "$$ BEGIN RETURN value ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}$' AND value >= '0001-01-01' "
            "AND to_char(to_date(value, 'YYYY-MM-DD'), 'YYYY-MM-DD') = value; "
            "EXCEPTION WHEN others THEN RETURN false; END $$")
            .arg(QLatin1String(DateFunction)),
        QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "PERFORM pg_notify('%2', ''); RETURN NULL; END $$")
            .arg(QLatin1String(NoticeFunction), QLatin1String(DatabaseConnection::ChangeChannel)),
    };
}

// The name holds a dot, so it is always quoted in SQL; judge matches it against pg_trigger's
// tgname unquoted.
QString ServerSchema::changeTriggerName(const TableDef& table)
{
    return table.name() + QLatin1String(".Changed");
}

QString ServerSchema::changeTrigger(const TableDef& table)
{
    // FOR EACH STATEMENT sends one notice per statement however many rows it touches, and lets
    // TRUNCATE, which fires only statement triggers, be covered too.
    return QStringLiteral("CREATE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON %2 "
                          "FOR EACH STATEMENT EXECUTE FUNCTION %3()")
        .arg(SchemaBuilder::quoted(changeTriggerName(table)), SchemaBuilder::quoted(table.name()),
             QLatin1String(NoticeFunction));
}

// 0 when the version table does not exist; an empty version table gives a NULL max, which also
// reads as 0.
int ServerSchema::version(DatabaseConnection& connection)
{
    const QString what = QStringLiteral("Reading the schema of %1").arg(connection.description());
    const bool hasTable =
        connection
            .selectValue(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"),
                         {QStringLiteral("public.%1").arg(QLatin1String(VersionTable))}, what)
            .toBool();
    if (!hasTable)
        return 0;
    return connection
        .selectValue(QStringLiteral("SELECT max(version) FROM %1").arg(QLatin1String(VersionTable)),
                     {}, what)
        .toInt();
}

void ServerSchema::setVersion(DatabaseConnection& connection, int version, const QString& what)
{
    // Deleting before inserting leaves a single row, so max(version) in version() reads this
    // value.
    connection.execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(VersionTable)), {}, what);
    connection.execute(
        QStringLiteral("INSERT INTO %1 (version) VALUES (?)").arg(QLatin1String(VersionTable)),
        {version}, what);
}

Verdict ServerSchema::judge(DatabaseConnection& connection, const SchemaCheck::Expected& expected,
                            Depth depth)
{
    Verdict verdict;
    // Only tables, views, materialized views, partitioned and foreign tables are read; indexes,
    // sequences and the rest are left out.
    QHash<QString, QString> relations; // name -> kind (r table, v view, m, p, f, S sequence)
    for (const QStringList& row :
         rowsOf(connection, QStringLiteral("SELECT c.relname, c.relkind FROM pg_class c WHERE "
                                           "c.relnamespace = current_schema()::regnamespace AND "
                                           "c.relkind IN ('r', 'v', 'm', 'p', 'f')")))
        relations.insert(row.at(0), row.at(1));
    // A name taken by any of those kinds counts here; whether it is a real table is judged per
    // table below.
    const bool anyTable =
        std::any_of(expected.tables().cbegin(), expected.tables().cend(),
                    [&](const TableDef& t) { return relations.contains(t.name()); });
    if (!anyTable) {
        verdict.findings << finding(Kind::Refusal, {},
                                    QStringLiteral("It holds none of the inventory tables: it is "
                                                   "not an inventory database."));
        return verdict;
    }
    verdict.version = version(connection);
    // Any version but the current one is refused, lower ones included: this judgement never gives
    // Upgrade. Example: a database without the version table reads 0 and gets the second text.
    if (verdict.version != SchemaBuilder::SchemaVersion) {
        const QString text =
            verdict.version > SchemaBuilder::SchemaVersion
                ? QStringLiteral("It was made by a newer version of the programs: its schema "
                                 "version is %1, this program's is %2.")
                : QStringLiteral("Its schema version is %1, which no version of the programs "
                                 "made on a server (this program's is %2).");
        verdict.findings << finding(Kind::Refusal, {},
                                    text.arg(verdict.version).arg(SchemaBuilder::SchemaVersion));
        return verdict;
    }
    QSet<QString> indexes, invalid, triggers;
    // A failed build or rebuild leaves an index the server neither reads nor (not ready) keeps.
    for (const QStringList& row : rowsOf(
             connection, QStringLiteral("SELECT c.relname, i.indisvalid AND i.indisready FROM "
                                        "pg_index i JOIN pg_class c ON c.oid = i.indexrelid WHERE "
                                        "c.relnamespace = current_schema()::regnamespace"))) {
        indexes.insert(row.at(0));
        // An index both valid and ready reads "true"; anything else, NULL included, marks it as
        // one to rebuild.
        if (row.at(1) != QLatin1String("true"))
            invalid.insert(row.at(0));
    }
    for (const QStringList& row :
         rowsOf(connection, QStringLiteral("SELECT t.tgname FROM pg_trigger t JOIN pg_class c ON "
                                           "c.oid = t.tgrelid WHERE NOT t.tgisinternal AND "
                                           "c.relnamespace = current_schema()::regnamespace")))
        triggers.insert(row.at(0));
    // The version table is ours, so it is never reported as an added table.
    QSet<QString> ours{QLatin1String(VersionTable)};
    QSet<QString> ourIndexes, ourTriggers;
    QList<const TableDef*> sound;
    // Only an index that exists and is marked invalid gets a REINDEX; a missing one is handled by
    // the caller.
    const auto rebuildIfInvalid = [&](const TableDef& table, const QString& index) {
        if (!invalid.contains(index))
            return;
        Finding repair = finding(
            Kind::Repair, table.name(),
            QStringLiteral("The index \"%1\" is damaged: the server does not use it.").arg(index));
        repair.statements << SchemaCheck::Statement{
            QStringLiteral("REINDEX INDEX %1").arg(SchemaBuilder::quoted(index)), {}};
        verdict.findings << repair;
    };
    for (const TableDef& table : expected.tables()) {
        ours.insert(table.name());
        // PostgreSQL's default name for a primary key's index; registered even for a missing
        // table, so such an index is not named as Extra.
        ourIndexes.insert(table.name() + QLatin1String("_pkey"));
        const auto kind = relations.constFind(table.name());
        if (kind == relations.cend()) {
            Finding missing =
                finding(Kind::Refusal, table.name(),
                        QStringLiteral("The table \"%1\" is missing: its rows are lost.")
                            .arg(table.name()));
            // Marks a missing table for SchemaCheck to make anew, empty.
            missing.tableMissing = true;
            verdict.findings << missing;
            continue;
        }
        if (*kind != QLatin1String("r")) {
            verdict.findings << finding(
                Kind::Refusal, table.name(),
                QStringLiteral("The name of the table \"%1\" is taken by another kind of object.")
                    .arg(table.name()));
            continue;
        }
        const QList<QStringList> columns = rowsOf(
            connection,
            QStringLiteral("SELECT column_name, data_type, is_nullable FROM "
                           "information_schema.columns WHERE table_schema = current_schema() AND "
                           "table_name = ? ORDER BY ordinal_position"),
            {table.name()});
        QSet<QString> rules;
        for (const QStringList& row :
             rowsOf(connection,
                    QStringLiteral(
                        "SELECT conname FROM pg_constraint WHERE contype = 'c' AND conrelid "
                        "= to_regclass(quote_ident(current_schema()) || '.' || "
                        "quote_ident(?))"),
                    {table.name()}))
            rules.insert(row.at(0));
        const QString difference = tableDifference(table, columns, rules);
        if (!difference.isEmpty()) {
            verdict.findings << finding(
                Kind::Refusal, table.name(),
                QStringLiteral("The table \"%1\" differs from its definition (%2).")
                    .arg(table.name(), difference));
            // A table refused for its fields or rules gets no index, trigger or content judgement,
            // but its sequence is still compared below.
            continue;
        }
        // Points into expected.tables(), so `sound` is valid only while `expected` lives, which
        // covers this call.
        sound << &table;
        rebuildIfInvalid(table, table.name() + QLatin1String("_pkey"));
        for (const QString& sql : SchemaBuilder::createIndexes(table, SqlEngine::PostgreSQL)) {
            const QString name = indexNameOf(sql);
            ourIndexes.insert(name);
            if (indexes.contains(name)) {
                rebuildIfInvalid(table, name);
                continue;
            }
            Finding repair = finding(Kind::Repair, table.name(),
                                     QStringLiteral("The index \"%1\" is missing.").arg(name));
            repair.statements << SchemaCheck::Statement{sql, {}};
            verdict.findings << repair;
        }
        const QString trigger = changeTriggerName(table);
        ourTriggers.insert(trigger);
        if (!triggers.contains(trigger)) {
            Finding repair =
                finding(Kind::Repair, table.name(),
                        QStringLiteral("The change notice of the table \"%1\" is missing: other "
                                       "programs do not see its changes at once.")
                            .arg(table.name()));
            repair.statements << SchemaCheck::Statement{changeTrigger(table), {}};
            verdict.findings << repair;
        }
    }
    const auto extra = [&](const QString& kind, const QString& name) {
        verdict.findings << finding(Kind::Extra, {},
                                    QStringLiteral("The %1 \"%2\" was added to the database; the "
                                                   "programs leave it alone.")
                                        .arg(kind, name));
    };
    // Materialized, partitioned and foreign tables of other names are all named as "table".
    for (auto it = relations.cbegin(); it != relations.cend(); ++it) {
        if (!ours.contains(it.key()))
            extra(it.value() == QLatin1String("v") ? QStringLiteral("view")
                                                   : QStringLiteral("table"),
                  it.key());
    }
    for (const QString& name : std::as_const(indexes)) {
        if (!ourIndexes.contains(name))
            extra(QStringLiteral("index"), name);
    }
    for (const QString& name : std::as_const(triggers)) {
        if (!ourTriggers.contains(name))
            extra(QStringLiteral("trigger"), name);
    }
    // Only names held by a real table (kind 'r') get a sequence comparison; a missing table or a
    // name taken by another kind would make those queries fail.
    QSet<QString> present;
    for (const TableDef& table : expected.tables()) {
        if (relations.value(table.name()) == QLatin1String("r"))
            present.insert(table.name());
    }
    judgeSequences(connection, expected, present, verdict);
    if (depth == Depth::Content)
        judgeDefinitions(connection, sound, verdict);
    return verdict;
}

QSet<QString> ServerSchema::presentTables(DatabaseConnection& connection, const QString& what)
{
    // Partitioned tables count as present, and names are lower-cased for lookups by lower-case
    // name.
    QSet<QString> names;
    QSqlQuery query = connection.select(
        QStringLiteral("SELECT relname FROM pg_class WHERE relnamespace = "
                       "current_schema()::regnamespace AND relkind IN ('r', 'p')"),
        {}, what);
    while (DatabaseConnection::next(query, what))
        names.insert(query.value(0).toString().toLower());
    return names;
}

qint64 ServerSchema::keyCounter(DatabaseConnection& connection, const QString& table,
                                const QString& what)
{
    // NULL (none given yet) reads as 0.
    return connection
        .selectValue(QStringLiteral("SELECT pg_sequence_last_value(%1)").arg(SequenceOfTable),
                     {table, table}, what)
        .toLongLong();
}

void ServerSchema::raiseKeyCounter(DatabaseConnection& connection, const QString& table,
                                   qint64 value, const QString& what)
{
    if (value < 1)
        return; // a sequence gives keys from 1 on anyway
    // Placeholders are bound in text order: setval's value, the name twice for SequenceOfTable,
    // then the comparison value. The WHERE clause only ever raises the counter. Example: counter
    // 50 and value 40 select no row and change nothing; value 60 sets it to 60, so the next key is
    // 61.
    connection.selectValue(QStringLiteral("SELECT setval(s, ?) FROM (SELECT %1 AS s) q WHERE "
                                          "coalesce(pg_sequence_last_value(s), 0) < ?")
                               .arg(SequenceOfTable),
                           {value, table, table, value}, what);
}

QString ServerSchema::catalogueStamp(DatabaseConnection& connection)
{
    // An altered table gets a new row version in pg_class; a dropped or made object leaves or
    // brings an object number.
    return connection
        .selectValue(
            QStringLiteral(
                "SELECT concat_ws('|', (SELECT string_agg(oid::text || '.' || xmin::text, ',' "
                "ORDER BY oid) FROM pg_class WHERE relnamespace = current_schema()::regnamespace), "
                "(SELECT string_agg(t.oid::text || '.' || t.xmin::text, ',' ORDER BY t.oid) FROM "
                "pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid WHERE c.relnamespace = "
                "current_schema()::regnamespace), (SELECT string_agg(oid::text || '.' || "
                "xmin::text, ',' ORDER BY oid) FROM pg_constraint WHERE connamespace = "
                "current_schema()::regnamespace))"),
            {}, QStringLiteral("Reading the schema of %1").arg(connection.description()))
        .toString();
}
