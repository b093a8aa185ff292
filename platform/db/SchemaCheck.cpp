/*
 * Judges whether an SQLite database, or through ServerSchema a server one, matches the program's
 * table definitions, and upgrades and repairs it. Expected precomputes the CREATE text of every
 * table for each schema version, the defined indexes and one query for all highest keys. judge
 * reads the live schema into a map keyed by lower-case name, then checks in turn the version, the
 * tables, the indexes, extra objects, the key counters and, at Content depth, each table's
 * integrity, collecting Findings into a Verdict; apply runs the statements that Repair findings
 * carry. A per-process map guarded by a mutex and a "-checked" file beside the database remember
 * which tables were found sound for a given FileState, so requireSoundPages can skip integrity
 * checks until the file changes. upgrade renumbers keys below 1, rewrites the table SQL stored in
 * sqlite_schema and reports rows that break the new rules, while keyFloor and raiseCounter keep
 * fresh keys above every key that is in use or referred to.
 */
#include "SchemaCheck.h"

#include "DatabaseConnection.h"
#include "RowStatement.h"
#include "SchemaBuilder.h"
#include "ServerSchema.h"
#include "core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <limits>

#include <sqlite3.h>
#include <sys/stat.h>

namespace SchemaCheck {

namespace {

// One row of sqlite_schema: the kind of object (such as "table" or "index"), its name, the table
// it belongs to, and the CREATE text exactly as SQLite stored it.
struct LiveObject
{
    QString type;
    QString name;
    QString table;
    QString sql;
};

using Schema = QMap<QString, LiveObject>; // by lower-case name: SQLite's names ignore case

struct Column
{
    QString name;
    QString type;
    bool notNull;
    // 0 for a column outside the primary key, otherwise its 1-based position within the key, as
    // SQLite reports it.
    int keyPosition;

    bool operator==(const Column&) const = default;
};

// Takes the table name as its one bound value. Rows come in cid order, so that difference can
// compare the columns of two tables position by position.
const QString ColumnsSql =
    QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?) ORDER BY cid");

// Drains a query of ColumnsSql that has already run into Columns. DatabaseConnection::next is
// given a description of the step with each call.
QList<Column> readColumns(QSqlQuery& query)
{
    QList<Column> columns;
    while (DatabaseConnection::next(query, QStringLiteral("Reading the fields of a table")))
        columns << Column{query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toInt() != 0, query.value(3).toInt()};
    return columns;
}

// The columns the definition makes, as SQLite reads them back from a scratch database.
QList<Column> definedColumns(const QString& createSql, const QString& tableName)
{
    // The named connection is added, used and removed within this one call.
    const QString connectionName = QStringLiteral("schemacheck-definition");
    QList<Column> columns;
    {
        QSqlDatabase scratch = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        scratch.setDatabaseName(QStringLiteral(":memory:"));
        if (scratch.open()) {
            QSqlQuery query(scratch);
            if (query.exec(createSql) && query.prepare(ColumnsSql)) {
                query.addBindValue(tableName);
                if (query.exec())
                    columns = readColumns(query);
            }
        }
        scratch.close();
    }
    // Called after the inner scope has closed, so that no QSqlDatabase or QSqlQuery holding the
    // connection is still alive, as Qt requires before a connection is removed.
    QSqlDatabase::removeDatabase(connectionName);
    return columns;
}

// How the table in the file differs from its definition, naming the first field that does.
QString difference(DatabaseConnection& connection, const QString& createSql, const LiveObject& live)
{
    QSqlQuery query = connection.select(ColumnsSql, {live.name},
                                        QStringLiteral("Reading the table \"%1\"").arg(live.name));
    const QList<Column> actual = readColumns(query);
    const QList<Column> expected = definedColumns(createSql, live.name);
    // Compares column by column up to the longer list. Example: the file has 5 fields and the
    // definition 6, with the first 5 equal; at i = 5, i >= actual.size(), so the message names
    // expected field 5 as missing.
    for (qsizetype i = 0; i < qMax(actual.size(), expected.size()); ++i) {
        if (i >= actual.size())
            return QStringLiteral("the field \"%1\" is missing").arg(expected.at(i).name);
        if (i >= expected.size())
            return QStringLiteral("it holds the field \"%1\", which is not defined")
                .arg(actual.at(i).name);
        if (!(actual.at(i) == expected.at(i)))
            return QStringLiteral("the field \"%1\" differs").arg(expected.at(i).name);
    }
    // Reached when every column matches but the stored SQL text still differed, so the difference
    // lies in text that table_info does not show, such as the checks.
    return QStringLiteral("the checks on its fields differ");
}

// Collects every object that a CREATE statement made. Entries whose name begins with "sqlite_", or
// whose SQL is empty, are left out, so the map never holds an entry with empty SQL.
Schema readSchema(DatabaseConnection& connection)
{
    Schema schema;
    QSqlQuery query =
        connection.select(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_schema"), {},
                          QStringLiteral("Reading the tables of the database"));
    while (DatabaseConnection::next(query, QStringLiteral("Reading the tables of the database"))) {
        LiveObject object{query.value(0).toString(), query.value(1).toString(),
                          query.value(2).toString(), query.value(3).toString()};
        // SQLite's own objects (the key counters, statistics, the indexes it makes itself).
        if (object.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
            object.sql.isEmpty())
            continue;
        schema.insert(object.name.toLower(), object);
    }
    return schema;
}

// Builds a Finding with the given kind, table and text, and its remaining members empty or false;
// callers add statements or set the flag on the copy afterwards.
Finding finding(Kind kind, const QString& table, const QString& text)
{
    return Finding{kind, table, text, {}, false};
}

// Returns the first Autoincrement field of the definition. A definition without one throws
// AppError, so every place that builds key SQL from it fails the same way: Expected's constructor,
// judgeCounters, renumbering, upgrade and keyFloor.
const FieldDef& keyField(const TableDef& table)
{
    for (const FieldDef& field : table.fields) {
        if (field.type == FieldType::Autoincrement)
            return field;
    }
    throw AppError(QStringLiteral("The table %1 has no key field.").arg(table.name()));
}

// Returns whether the check may go on. Example: were SchemaVersion 3 and OldestVersion 2, version
// 3 passes silently, version 2 passes with an Upgrade finding, version 4 is refused as made by a
// newer program, and 0 or 1 is refused as never made.
bool judgeVersion(int version, Verdict& verdict)
{
    if (version == SchemaBuilder::SchemaVersion)
        return true;
    if (version >= SchemaBuilder::OldestVersion && version < SchemaBuilder::SchemaVersion) {
        verdict.findings << finding(Kind::Upgrade, {},
                                    QStringLiteral("The database is of the earlier schema version "
                                                   "%1 and is upgraded to version %2.")
                                        .arg(version)
                                        .arg(SchemaBuilder::SchemaVersion));
        return true;
    }
    // Versions below OldestVersion and versions above the current one both end here, and only the
    // wording tells the two apart.
    QString text =
        version > SchemaBuilder::SchemaVersion
            ? QStringLiteral("It was made by a newer version of the programs: its schema version "
                             "is %1, this program's is %2.")
            : QStringLiteral("Its schema version is %1, which no version of the programs made "
                             "(this program's is %2).");
    verdict.findings << finding(Kind::Refusal, {},
                                text.arg(version).arg(SchemaBuilder::SchemaVersion));
    return false;
}

// Tables: present, a table, and exactly as the definitions (of the file's version) make them.
QSet<QString> judgeTables(DatabaseConnection& connection, const Expected& expected,
                          const Schema& schema, int version, Verdict& verdict)
{
    // Only tables whose stored CREATE text equals, character for character, the definition for the
    // file's own version are added here. The index, counter and content checks later work only on
    // these tables.
    QSet<QString> sound; // lower-case names of the tables found right
    for (const TableDef& table : expected.tables()) {
        const QString lower = table.name().toLower();
        const auto live = schema.constFind(lower);
        if (live == schema.cend()) {
            Finding missing = finding(Kind::Refusal, table.name(),
                                      QStringLiteral("The table \"%1\" is missing: its rows are "
                                                     "lost.")
                                          .arg(table.name()));
            // Sets the flag only on this refusal, so a table that is absent can be told apart from
            // one that is present but wrong.
            missing.tableMissing = true;
            verdict.findings << missing;
        } else if (live->type != QLatin1String("table")) {
            verdict.findings << finding(Kind::Refusal, table.name(),
                                        QStringLiteral("The name of the table \"%1\" is taken by "
                                                       "a %2.")
                                            .arg(table.name(), live->type));
        } else if (live->sql != expected.tableSql(lower, version)) {
            // The text comparison is exact, so any difference at all in the stored SQL refuses the
            // table. difference is asked only here, to name the first field that differs, or the
            // checks when every field agrees.
            verdict.findings << finding(
                Kind::Refusal, table.name(),
                QStringLiteral("The table \"%1\" differs from its definition (%2).")
                    .arg(table.name(),
                         difference(connection, expected.tableSql(lower, version), *live)));
        } else {
            sound.insert(lower);
        }
    }
    return sound;
}

void judgeIndexes(const Expected& expected, const Schema& schema, const QSet<QString>& sound,
                  Verdict& verdict)
{
    // Walks Expected's map of index names in lower case, each giving the owning table and the
    // CREATE INDEX text.
    for (auto it = expected.indexes().cbegin(); it != expected.indexes().cend(); ++it) {
        const QString& table = it.value().first;
        const QString& sql = it.value().second;
        if (!sound.contains(table.toLower()))
            continue; // a table made anew gets its indexes with it
        // The display name is the text between the first two double quotes of the CREATE INDEX
        // text. Example: CREATE UNIQUE INDEX "parts_by_code" ON ... gives parts_by_code.
        const QString name =
            sql.section(QLatin1Char('"'), 1, 1).replace(QLatin1String("\"\""), QLatin1String("\""));
        const auto live = schema.constFind(it.key());
        // An object of another kind that holds the index's name cannot be dropped as an index, so
        // the table is refused instead of repaired.
        if (live != schema.cend() && live->type != QLatin1String("index")) {
            verdict.findings << finding(Kind::Refusal, table,
                                        QStringLiteral("The name of the index \"%1\" is taken by "
                                                       "a %2.")
                                            .arg(name, live->type));
            continue;
        }
        // An index whose stored text matches is left alone. Otherwise the repair first drops the
        // stored index, under its stored spelling, because CREATE INDEX fails while that name
        // exists; then it creates the index from the definition.
        if (live != schema.cend() && live->sql == sql)
            continue;
        Finding repair =
            finding(Kind::Repair, table,
                    live == schema.cend() ? QStringLiteral("The index \"%1\" is missing.").arg(name)
                                          : QStringLiteral("The index \"%1\" differs from its "
                                                           "definition.")
                                                .arg(name));
        if (live != schema.cend())
            repair.statements << Statement{
                QStringLiteral("DROP INDEX %1").arg(SchemaBuilder::quoted(live->name)), {}};
        repair.statements << Statement{sql, {}};
        verdict.findings << repair;
    }
}

// Any schema entry whose name is neither a defined table nor a defined index becomes an Extra
// finding, charged to the table it belongs to. An object of the wrong kind under a defined name is
// refused by the checks above and is not reported here.
void judgeExtras(const Expected& expected, const Schema& schema, Verdict& verdict)
{
    for (const LiveObject& object : schema) {
        const QString lower = object.name.toLower();
        if (expected.table(lower) || expected.indexes().contains(lower))
            continue;
        verdict.findings << finding(Kind::Extra, object.table,
                                    QStringLiteral("The %1 \"%2\" was added to the database; the "
                                                   "programs leave it alone.")
                                        .arg(object.type, object.name));
    }
}

// Compares each table's sqlite_sequence counter with its highest key. When the counter is missing
// or lower, a Repair sets it to the highest key. Example: highest key 120 and seq 100 give UPDATE
// ... seq = 120. Without sqlite_sequence the map stays empty, so every non-empty table gets an
// INSERT.
void judgeCounters(DatabaseConnection& connection, const Expected& expected,
                   const QSet<QString>& sound, bool hasSequence, Verdict& verdict)
{
    QHash<QString, qint64> counters;
    if (hasSequence) {
        QSqlQuery query = connection.select(QStringLiteral("SELECT name, seq FROM sqlite_sequence"),
                                            {}, QStringLiteral("Reading the key counters"));
        while (DatabaseConnection::next(query, QStringLiteral("Reading the key counters")))
            counters.insert(query.value(0).toString().toLower(), query.value(1).toLongLong());
    }
    const auto judgeOne = [&](const QString& name, const QVariant& highest) {
        // An empty table gives max() = NULL, and it needs no counter.
        if (highest.isNull())
            return;
        const auto counter = counters.constFind(name.toLower());
        if (counter != counters.cend() && *counter >= highest.toLongLong())
            return;
        Finding repair =
            finding(Kind::Repair, name,
                    QStringLiteral("The key counter of the table \"%1\" is behind its highest key.")
                        .arg(name));
        // The values {highest, name} fit both statements: the UPDATE binds seq and then name, and
        // the INSERT lists its columns as (seq, name) in that order.
        repair.statements << Statement{counter != counters.cend()
                                           ? QStringLiteral("UPDATE sqlite_sequence SET seq = ? "
                                                            "WHERE name = ?")
                                           : QStringLiteral("INSERT INTO sqlite_sequence (seq, "
                                                            "name) VALUES (?, ?)"),
                                       {highest, name}};
        verdict.findings << repair;
    };
    // When every defined table is sound, the single UNION ALL of highestKeysSql asks for all of
    // them at once. Otherwise the sound tables are asked one by one, because the union names every
    // table and a missing one would make it fail.
    if (sound.size() == expected.tables().size()) {
        // The usual case: every table's highest key in one statement.
        QSqlQuery query = connection.select(expected.highestKeysSql(), {},
                                            QStringLiteral("Reading the highest keys"));
        while (DatabaseConnection::next(query, QStringLiteral("Reading the highest keys")))
            judgeOne(query.value(0).toString(), query.value(1));
        return;
    }
    for (const TableDef& table : expected.tables()) {
        if (!sound.contains(table.name().toLower()))
            continue;
        judgeOne(table.name(),
                 connection.selectValue(QStringLiteral("SELECT max(%1) FROM %2")
                                            .arg(SchemaBuilder::quoted(keyField(table).name),
                                                 SchemaBuilder::quoted(table.name())),
                                        {}, QStringLiteral("Reading the highest key")));
    }
}

// A page SQLite found damaged while the file was judged, in a table not yet known.
Finding damagedFile(int code)
{
    // Uses SQLite's own text for the result code, since it is not yet known which table holds the
    // page.
    return finding(Kind::Refusal, {},
                   QStringLiteral("It has a damaged page (%1). Restore it from a backup.")
                       .arg(QString::fromUtf8(sqlite3_errstr(code))));
}

// Lines of SQLite's integrity check that a rebuild of the indexes mends, and lines of rows that
// break a rule; every other line but "ok" is damage to a page.
const QRegularExpression IndexOnly(QStringLiteral(
    "^(row \\d+ missing from index|wrong # of entries in index|non-unique entry in index) "));
const QRegularExpression
    RuleBroken(QStringLiteral("^(CHECK constraint failed in |NULL value in )"));

// SQLite's integrity check of one table and its indexes, sorted into what a rebuild of the
// indexes mends, rows that break a rule, and damage to the table itself.
void judgeContent(DatabaseConnection& connection, const TableDef& table, Verdict& verdict)
{
    // Collects the lines of the check. An AppError thrown while reading is added as one more line,
    // so damage that stops the check is sorted the same way as damage it reports.
    QStringList lines;
    try {
        // A pragma takes no bound parameter; the name comes from the definitions, quoted.
        QSqlQuery query = connection.select(
            QStringLiteral("PRAGMA integrity_check(%1)").arg(SchemaBuilder::quoted(table.name())),
            {}, QStringLiteral("Checking the table \"%1\"").arg(table.name()));
        // The query's own next is used here. Any error text the query holds afterwards is added as
        // a line of its own.
        while (query.next())
            lines << query.value(0).toString();
        if (!DatabaseConnection::errorText(query).isEmpty())
            lines << DatabaseConnection::errorText(query);
    } catch (const AppError& error) {
        lines << error.message();
    }
    // Removing the "ok" lines leaves the list empty exactly when the table passed.
    lines.removeAll(QStringLiteral("ok"));
    if (lines.isEmpty())
        return;
    bool indexes = false;
    bool rows = false;
    for (const QString& line : std::as_const(lines)) {
        indexes = indexes || IndexOnly.match(line).hasMatch();
        rows = rows || RuleBroken.match(line).hasMatch();
    }
    // Page damage outranks everything else: the refusal becomes the table's only finding, with no
    // index repair and no rows finding. Example: one "row 5 missing from index" line plus one line
    // matching neither pattern gives only the refusal.
    if (const QString damage = damagedPageText(table.name(), lines); !damage.isEmpty()) {
        verdict.findings << finding(Kind::Refusal, table.name(), damage);
        return;
    }
    // REINDEX rebuilds every index of the table from its rows, which mends the lines that
    // IndexOnly matches.
    if (indexes) {
        Finding repair = finding(
            Kind::Repair, table.name(),
            QStringLiteral("The indexes of the table \"%1\" are damaged.").arg(table.name()));
        repair.statements << Statement{
            QStringLiteral("REINDEX %1").arg(SchemaBuilder::quoted(table.name())), {}};
        verdict.findings << repair;
    }
    // Rows that break a CHECK or NOT NULL rule are only reported. The finding carries no
    // statements, so apply changes nothing for it.
    if (rows)
        verdict.findings << finding(Kind::Rows, table.name(),
                                    QStringLiteral("Rows of the table \"%1\" break its rules; they "
                                                   "are kept as they are.")
                                        .arg(table.name()));
}

// Lower-case names of the tables the file holds (sqlite_sequence among them when it exists).
QSet<QString> presentTables(DatabaseConnection& connection, const QString& what)
{
    // A server connection is answered by ServerSchema; otherwise the names come from
    // sqlite_schema.
    if (connection.onServer())
        return ServerSchema::presentTables(connection, what);
    QSet<QString> names;
    QSqlQuery query = connection.select(
        QStringLiteral("SELECT name FROM sqlite_schema WHERE type = 'table'"), {}, what);
    while (DatabaseConnection::next(query, what))
        names.insert(query.value(0).toString().toLower());
    return names;
}

// Keeps the references that point at the table, compared without regard to case, and whose
// referring table exists in the file, so that no later statement names a missing table.
QList<KeyReference> referencesTo(const Expected& expected, const QString& table,
                                 const QSet<QString>& present)
{
    QList<KeyReference> result;
    for (const KeyReference& reference : expected.references()) {
        if (reference.target.compare(table, Qt::CaseInsensitive) == 0 &&
            present.contains(reference.table.toLower()))
            result << reference;
    }
    return result;
}

// " WHERE field = ?" (and the kind, when the reference has one), with its values.
QString referenceCondition(const KeyReference& reference, qint64 key, QVariantList& values)
{
    // Appends to values after whatever the caller has put there already, such as the new key that
    // comes first for SET. Example: field "part" with kindField "kind" gives ' WHERE "part" = ?
    // AND "kind" = ?' and adds the key and then kindWord.
    QString condition = QStringLiteral(" WHERE %1 = ?").arg(SchemaBuilder::quoted(reference.field));
    values << key;
    if (!reference.kindField.isEmpty()) {
        condition += QStringLiteral(" AND %1 = ?").arg(SchemaBuilder::quoted(reference.kindField));
        values << reference.kindWord;
    }
    return condition;
}

// Gives every row keyed below 1 a fresh key. -1 is "none" in every reference, and 0 is taken
// for one by half the programs' selections, so such a row shows the spare parts as its own and
// a delete by its key reaches every "none" row.
QStringList renumberKeysBelowOne(DatabaseConnection& connection, const Expected& expected,
                                 const QSet<QString>& present, const QString& what)
{
    // For each table that is present, all keys below 1 are read in ascending order first, and the
    // query is closed before any of those rows is updated.
    QStringList report;
    for (const TableDef& table : expected.tables()) {
        if (!present.contains(table.name().toLower()))
            continue;
        const QString key = SchemaBuilder::quoted(keyField(table).name);
        const QString name = SchemaBuilder::quoted(table.name());
        QList<qint64> oldKeys;
        {
            QSqlQuery query = connection.select(
                QStringLiteral("SELECT %1 FROM %2 WHERE %1 < 1 ORDER BY %1").arg(key, name), {},
                what);
            while (DatabaseConnection::next(query, what))
                oldKeys << query.value(0).toLongLong();
        }
        for (const qint64 oldKey : std::as_const(oldKeys)) {
            // keyFloor is asked again for every row, so a key just given out, now in the table and
            // in the counter, raises the floor. Example: with a floor of 500, keys -3 and 0 become
            // 501 and 502.
            const qint64 fresh = keyFloor(connection, expected, table.name()) + 1;
            // New keys must fit a signed 32-bit integer; past that limit the whole step stops with
            // an AppError.
            if (fresh > std::numeric_limits<qint32>::max())
                throw AppError(QStringLiteral("%1 failed: the table \"%2\" has no free key left.")
                                   .arg(what, table.name()));
            connection.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(name, key),
                               {fresh, oldKey}, what);
            // Adds up what execute returns for each update of a referring table, for the sentence
            // in the report.
            int moved = 0;
            for (const KeyReference& reference : referencesTo(expected, table.name(), present)) {
                // References of -1 mean "none" and stay so; a custom value is the row's own.
                if (oldKey != 0 && !reference.owned)
                    continue;
                QVariantList values{fresh};
                const QString condition = referenceCondition(reference, oldKey, values);
                moved += connection.execute(QStringLiteral("UPDATE %1 SET %2 = ?")
                                                    .arg(SchemaBuilder::quoted(reference.table),
                                                         SchemaBuilder::quoted(reference.field)) +
                                                condition,
                                            values, what);
            }
            // Raising the counter to the new key keeps later keys, including the next renumbered
            // row's, above it.
            raiseCounter(connection, table.name(), fresh, what);
            QString sentence = QStringLiteral("The row of the table \"%1\" keyed %2 now has the "
                                              "key %3, since a key below 1 reads as \"none\".")
                                   .arg(table.name())
                                   .arg(oldKey)
                                   .arg(fresh);
            // One sentence per renumbered row, extended by a count when referring rows moved along
            // with it.
            if (moved == 1)
                sentence += QStringLiteral(" The row that belonged or referred to it moved along.");
            else if (moved > 1)
                sentence += QStringLiteral(" The %1 rows that belonged or referred to it moved "
                                           "along.")
                                .arg(moved);
            report << sentence;
        }
    }
    return report;
}

} // namespace

// Precomputes for each table its CREATE text for versions 1 to SchemaVersion, its indexes keyed by
// lower-case name, and a "SELECT 'name', max(key) FROM table" part. Example: tables a and b give
// SELECT 'a', max("id") FROM "a" UNION ALL SELECT 'b', ..., when "id" is the key field.
Expected::Expected(const QList<TableDef>& tables, const QList<KeyReference>& references)
    : m_tables(tables), m_references(references)
{
    QStringList highest;
    for (const TableDef& table : m_tables) {
        const QString lower = table.name().toLower();
        QList<QString> versions;
        for (int v = 1; v <= SchemaBuilder::SchemaVersion; ++v)
            versions << SchemaBuilder::createTable(table, v);
        m_tableSql.insert(lower, versions);
        for (const QString& sql : SchemaBuilder::createIndexes(table)) {
            // CREATE [UNIQUE] INDEX "name" ON ...: the first quoted identifier is the name.
            const QString name = sql.section(QLatin1Char('"'), 1, 1);
            m_indexes.insert(name.toLower(), {table.name(), sql});
        }
        highest << QStringLiteral("SELECT '%1', max(%2) FROM %3")
                       .arg(table.name(), SchemaBuilder::quoted(keyField(table).name),
                            SchemaBuilder::quoted(table.name()));
    }
    m_highestKeys = highest.join(QLatin1String(" UNION ALL "));
}

// The version counts from 1. An unknown name or a version out of range gives an empty string,
// which never equals a live table's SQL, because readSchema drops entries with empty SQL, so such
// a table is refused.
QString Expected::tableSql(const QString& lowerName, int version) const
{
    const QList<QString> versions = m_tableSql.value(lowerName);
    return version >= 1 && version <= versions.size() ? versions.at(version - 1) : QString();
}

// Linear search on lower-case names. The pointer refers into m_tables, so it stays usable only as
// long as this Expected lives unchanged.
const TableDef* Expected::table(const QString& lowerName) const
{
    for (const TableDef& table : m_tables) {
        if (table.name().toLower() == lowerName)
            return &table;
    }
    return nullptr;
}

// True when any finding has the given kind.
bool Verdict::has(Kind kind) const
{
    return std::any_of(findings.cbegin(), findings.cend(),
                       [kind](const Finding& f) { return f.kind == kind; });
}

// The findings of one kind, in the order in which they were found.
QList<Finding> Verdict::of(Kind kind) const
{
    QList<Finding> result;
    for (const Finding& f : findings) {
        if (f.kind == kind)
            result << f;
    }
    return result;
}

// The text of the earliest finding of the kind, or an empty string when there is none.
QString Verdict::first(Kind kind) const
{
    for (const Finding& f : findings) {
        if (f.kind == kind)
            return f.text;
    }
    return QString();
}

namespace {
// The file state at which the tables were checked, together with the names of the tables found
// sound at that state.
struct Sound
{
    FileState state;
    QSet<QString> tables;
};
// Guards soundByFile, which calls from different threads can reach at the same time.
QMutex soundLock;
QHash<QString, Sound> soundByFile; // by canonical file path

// Example: 2 seconds and 5 nanoseconds give 2000000005.
qint64 nanoseconds(const struct timespec& time)
{
    return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
}
} // namespace

namespace {
// The file change counter in the header of a database file, 0 when it cannot be read. Read
// through a connection of SQLite's own: closing any other descriptor of the file would drop the
// locks this process's connections hold on it (POSIX locks belong to the process), and another
// program could then take the log away from under them and lose their writes. SQLite keeps such
// a descriptor open until its last lock in the process goes.
quint32 changeCounterOf(const QString& file)
{
    // Opens the file read-only through a separate SQLite connection.
    sqlite3* handle = nullptr;
    // The guard also closes a handle that sqlite3_open_v2 returned together with an error. Closing
    // a null handle does nothing in SQLite.
    const auto close = qScopeGuard([&handle] { sqlite3_close(handle); });
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &handle, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        return 0;
    sqlite3_file* opened = nullptr;
    unsigned char bytes[4] = {};
    // SQLITE_FCNTL_FILE_POINTER hands over SQLite's own open file for "main". The four bytes at
    // offset 24 are read through its read method directly, with no lock and no transaction.
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &opened) != SQLITE_OK ||
        !opened || !opened->pMethods ||
        opened->pMethods->xRead(opened, bytes, sizeof bytes, 24) != SQLITE_OK)
        return 0;
    // The header stores the counter big-endian: byte 0 is the most significant.
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 |
           quint32(bytes[3]);
}
} // namespace

// Each field keeps its default when its stat fails. The database and its "-wal" log are stat'ed
// separately, so a write into the log changes logSize or logModified even when the main file stays
// as it was.
FileState fileState(const QString& file)
{
    FileState state;
    struct stat info
    {};
    if (::stat(QFile::encodeName(file).constData(), &info) == 0) {
        state.inode = quint64(info.st_ino);
        state.size = qint64(info.st_size);
        state.modified = nanoseconds(info.st_mtim);
    }
    // An empty log holds no write: it comes and goes as programs open and close the file.
    if (::stat(QFile::encodeName(file + QLatin1String("-wal")).constData(), &info) == 0 &&
        info.st_size > 0) {
        state.logSize = qint64(info.st_size);
        state.logModified = nanoseconds(info.st_mtim);
    }
    // Moved on by every write SQLite makes to the file outside the log.
    if (state.size >= 100)
        state.changeCounter = changeCounterOf(file);
    // The change counter is read only when the file is at least as long as SQLite's 100-byte
    // header; otherwise it keeps its default.
    return state;
}

namespace {
// The record lives beside the database, under its name with "-checked" added.
QString checkedRecord(const QString& file)
{
    return file + QLatin1String("-checked");
}

// A single line: "sound", then inode, size, modification time, change counter, log size and log
// modification time. recordNames matches states by comparing this text byte for byte.
QByteArray recordText(const FileState& state)
{
    return QByteArrayLiteral("sound ") + QByteArray::number(state.inode) + ' ' +
           QByteArray::number(state.size) + ' ' + QByteArray::number(state.modified) + ' ' +
           QByteArray::number(state.changeCounter) + ' ' + QByteArray::number(state.logSize) + ' ' +
           QByteArray::number(state.logModified) + '\n';
}

// Kept only for a file every table of which was found sound, and only while it is in the state
// it was in before the check began: a write meanwhile leaves the record naming an older state.
void rememberSoundFile(const QString& file, const FileState& state, bool sound)
{
    // A connection with no file path writes no record.
    if (file.isEmpty())
        return;
    // A verdict that is not sound, or an empty or missing file, removes any earlier record, so a
    // record is never left vouching for a state that was not checked.
    if (!sound || state.size <= 0) {
        QFile::remove(checkedRecord(file));
        return;
    }
    // QSaveFile writes to a temporary file and renames it on commit, so a reader sees either the
    // whole line or the previous record. The record takes on the database's permissions.
    QSaveFile out(checkedRecord(file));
    if (out.open(QIODevice::WriteOnly) && out.write(recordText(state)) >= 0) {
        out.setPermissions(QFile::permissions(file));
        out.commit();
    }
}
} // namespace

namespace {
// SQLite's checks visit pages again and again: a page cache of their size (the default holds
// 500 pages) keeps them as fast as reading through a memory map, for the check only.
class CheckCache
{
public:
    // Saves the current cache_size, then sets -65536, which SQLite reads as a size in KiB, that is
    // 64 MiB. The destructor puts the saved value back.
    explicit CheckCache(sqlite3* handle) : m_handle(handle)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_handle, "PRAGMA cache_size", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            m_size = sqlite3_column_int(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_exec(m_handle, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    }
    ~CheckCache()
    {
        const QByteArray sql = "PRAGMA cache_size = " + QByteArray::number(m_size);
        sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr);
    }
    // Cannot be copied, so the size is restored exactly once, when the single object ends.
    CheckCache(const CheckCache&) = delete;
    CheckCache& operator=(const CheckCache&) = delete;

private:
    sqlite3* m_handle;
    int m_size = -2000; // SQLite's default
};

// Reads at most 256 bytes of the record and compares them with the text of the current state. A
// change to the inode, size, time, change counter or log makes the comparison fail.
bool recordNames(const QString& file, const FileState& state)
{
    if (file.isEmpty() || state.size <= 0)
        return false;
    QFile in(checkedRecord(file));
    return in.open(QIODevice::ReadOnly) && in.read(256) == recordText(state);
}
} // namespace

// True when the record beside the file names the file's state as it is now.
bool pagesFoundSound(const QString& file)
{
    return recordNames(file, fileState(file));
}

// Returns the remembered names only when the remembered state equals the given one. A path that
// cannot be made canonical, such as one of a missing file, gives the empty set.
QSet<QString> soundTables(const QString& file, const FileState& state)
{
    const QString key = QFileInfo(file).canonicalFilePath();
    const QMutexLocker lock(&soundLock);
    const auto known = soundByFile.constFind(key);
    return !key.isEmpty() && known != soundByFile.cend() && known->state == state ? known->tables
                                                                                  : QSet<QString>();
}

// A new state throws the earlier names away, while the same state merges with them. Example: A is
// found sound, then B at the same state, giving {A, B}; with a write in between, only {B} is left.
void noteSoundTables(const QString& file, const FileState& state, const QSet<QString>& tables)
{
    const QString key = QFileInfo(file).canonicalFilePath();
    if (key.isEmpty())
        return;
    const QMutexLocker lock(&soundLock);
    Sound& known = soundByFile[key];
    if (!(known.state == state))
        known = Sound{state, {}};
    known.tables += tables;
}

// Works on a raw SQLite handle. It throws DamagedDatabase for a damaged page and AppError for
// damaged indexes, and otherwise returns having marked every checked table sound for the current
// state.
void requireSoundPages(sqlite3* handle, const QStringList& tables, const QString& what)
{
    const char* name = sqlite3_db_filename(handle, "main");
    const QString file = name ? QString::fromUtf8(name) : QString();
    const FileState state = fileState(file);
    // The table check read every page of the file as it is now and found them sound: reading
    // them again finds nothing more.
    if (recordNames(file, state))
        return;
    QSet<QString> sound = soundTables(file, state);
    sqlite3_exec(handle, "PRAGMA ignore_check_constraints = ON", nullptr, nullptr, nullptr);
    const auto restore = qScopeGuard([handle] {
        sqlite3_exec(handle, "PRAGMA ignore_check_constraints = OFF", nullptr, nullptr, nullptr);
    });
    // The larger cache serves only the checks below and is reset when the function returns or
    // throws.
    const CheckCache cache(handle);
    for (const QString& table : tables) {
        // The names are matched as given, case included, against the remembered set. Tables whose
        // name begins with "sqlite_" are skipped.
        if (table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) ||
            sound.contains(table))
            continue;
        // The integrity check, not the quick one: only it reads each row's entries in the
        // indexes, and a statement that reads through an index lacking entries leaves rows out.
        // A pragma takes no bound parameter; the name is quoted.
        RowStatement check(
            handle, QStringLiteral("PRAGMA integrity_check(%1)").arg(SchemaBuilder::quoted(table)),
            what);
        QStringList lines;
        QVariantList row;
        while (check.next(row, what))
            lines << row.value(0).toString();
        // Page damage is tested first, so a table with both kinds of damage throws
        // DamagedDatabase.
        if (const QString damage = damagedPageText(table, lines); !damage.isEmpty())
            throw DamagedDatabase(damage, SQLITE_CORRUPT);
        if (const QString damage = damagedIndexText(table, lines); !damage.isEmpty())
            throw AppError(damage);
        sound.insert(table);
    }
    // The tables checked now are added under the state taken at the start, so later calls at that
    // state skip them.
    noteSoundTables(file, state, sound);
}

// Returns a message for the first line that is neither "ok" nor matched by IndexOnly or
// RuleBroken. simplified() folds its whitespace into single spaces.
QString damagedPageText(const QString& table, const QStringList& lines)
{
    for (const QString& line : lines) {
        if (line != QLatin1String("ok") && !IndexOnly.match(line).hasMatch() &&
            !RuleBroken.match(line).hasMatch())
            return QStringLiteral("The table \"%1\" has a damaged page (%2); its rows cannot all "
                                  "be read. Restore it from a backup.")
                .arg(table, line.simplified());
    }
    return QString();
}

// Returns a message for the first line that a rebuild of the indexes would mend, or an empty
// string when no such line exists.
QString damagedIndexText(const QString& table, const QStringList& lines)
{
    for (const QString& line : lines) {
        if (IndexOnly.match(line).hasMatch())
            return QStringLiteral("The indexes of the table \"%1\" are damaged (%2); what is read "
                                  "through them leaves rows out. The database needs repair "
                                  "(Tools > Repair Databases).")
                .arg(table, line.simplified());
    }
    return QString();
}

QString emptyFileText()
{
    return QStringLiteral("The file is empty (0 bytes): it is not an inventory database.");
}

// Its findings follow the order of the steps: version, tables, indexes, extras, counters, content,
// and finally any damage the counters ran into.
Verdict judge(DatabaseConnection& connection, const Expected& expected, Depth depth)
{
    // The server keeps its own pages; what there is to judge is its catalogue.
    if (connection.onServer())
        return ServerSchema::judge(connection, expected, depth);
    Verdict verdict;
    // KeyCounters depth treats every defined table as sound and the file as the current version,
    // and checks only the counters. A damaged page met there becomes a refusal.
    if (depth == Depth::KeyCounters) {
        QSet<QString> all;
        for (const TableDef& table : expected.tables())
            all.insert(table.name().toLower());
        verdict.version = SchemaBuilder::SchemaVersion;
        try {
            judgeCounters(connection, expected, all, true, verdict);
        } catch (const DamagedDatabase& error) {
            verdict.findings << damagedFile(error.code());
        }
        return verdict;
    }
    // Taken before anything is read: a write meanwhile makes what is found here unknown again.
    const FileState state = fileState(connection.filePath());
    Schema schema;
    bool hasSequence = false;
    try {
        // The version, the schema and whether sqlite_sequence exists are read together, so the
        // first failure among them ends the judgement with a single refusal.
        verdict.version = connection
                              .selectValue(QStringLiteral("PRAGMA user_version"), {},
                                           QStringLiteral("Reading the schema version"))
                              .toInt();
        schema = readSchema(connection);
        // A NULL result means no sqlite_sequence row exists, so judgeCounters does not query that
        // table.
        hasSequence = !connection
                           .selectValue(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = "
                                                       "'sqlite_sequence'"),
                                        {}, QStringLiteral("Reading the tables of the database"))
                           .isNull();
    } catch (const DamagedDatabase& error) {
        // A file that is no database at all is a foreign file; one whose schema cannot be read
        // is damaged, as the table check says of it too.
        const QString text = QString::fromUtf8(sqlite3_errstr(error.code()));
        verdict.findings << finding(
            Kind::Refusal, {},
            error.code() == SQLITE_NOTADB
                ? QStringLiteral("It is not an inventory database (%1).").arg(text)
                : QStringLiteral("Its list of tables is on a damaged page (%1). Restore it from a "
                                 "backup.")
                      .arg(text));
        return verdict;
    } catch (const AppError& error) {
        verdict.findings << finding(
            Kind::Refusal, {},
            QStringLiteral("It is not an inventory database (%1).").arg(error.message()));
        return verdict;
    }
    // Not even one defined table present means a foreign file; the version is not consulted then.
    const bool anyTable =
        std::any_of(expected.tables().cbegin(), expected.tables().cend(),
                    [&](const TableDef& t) { return schema.contains(t.name().toLower()); });
    if (!anyTable) {
        verdict.findings << finding(Kind::Refusal, {},
                                    QStringLiteral("It holds none of the inventory tables: it is "
                                                   "not an inventory database."));
        return verdict;
    }
    if (!judgeVersion(verdict.version, verdict))
        return verdict;
    const QSet<QString> sound = judgeTables(connection, expected, schema, verdict.version, verdict);
    judgeIndexes(expected, schema, sound, verdict);
    judgeExtras(expected, schema, verdict);
    // A damaged page met while reading the highest keys is held back here. It is reported at the
    // end only if nothing else was refused by then.
    int damage = SQLITE_OK;
    try {
        judgeCounters(connection, expected, sound, hasSequence, verdict);
    } catch (const DamagedDatabase& error) {
        damage = error.code(); // the content check below names the table
    }
    if (depth == Depth::Content) {
        // The larger cache stays in place for the integrity checks of all sound tables and is
        // reset when the block ends.
        const CheckCache cache(connection.handle());
        QSet<QString> soundPages;
        for (const TableDef& table : expected.tables()) {
            if (!sound.contains(table.name().toLower()))
                continue;
            // The findings this table's check adds are the ones after this index, so the damage
            // test looks at this table alone.
            const qsizetype before = verdict.findings.size();
            judgeContent(connection, table, verdict);
            // Damaged indexes too: readers trusting this record would read through them.
            const bool damaged = std::any_of(
                verdict.findings.cbegin() + before, verdict.findings.cend(),
                [](const Finding& f) { return f.kind == Kind::Refusal || f.kind == Kind::Repair; });
            if (!damaged)
                soundPages.insert(table.name());
        }
        // Both the map and the record use the state taken before reading. A write during the check
        // therefore leaves them naming an older state, and they no longer match.
        noteSoundTables(connection.filePath(), state, soundPages);
        // The record is kept only when every defined table came out without a Refusal or Repair
        // finding.
        rememberSoundFile(connection.filePath(), state,
                          soundPages.size() == expected.tables().size());
    }
    // Reported only when no earlier step refused, because the content check usually names the
    // damaged table already.
    if (damage != SQLITE_OK && !verdict.refused())
        verdict.findings << damagedFile(damage);
    return verdict;
}

// Returns the report sentences: the renumbered keys first, then the rows that break the new rules.
QStringList upgrade(DatabaseConnection& connection, const Expected& expected, int fromVersion)
{
    const QString what = QStringLiteral("Upgrading the database \"%1\"").arg(connection.filePath());
    const QSet<QString> present = presentTables(connection, what);
    // Under the earlier rules, which let any key in.
    const QStringList renumbered = renumberKeysBelowOne(connection, expected, present, what);
    // The rules live only in the tables' SQL text: replacing that text changes no row and no
    // page, so even the largest inventory is upgraded at once. The schema cookie moves on so
    // every connection reads the new text.
    const int cookie =
        connection.selectValue(QStringLiteral("PRAGMA schema_version"), {}, what).toInt();
    // writable_schema lets the UPDATE below write into sqlite_schema directly.
    connection.execute(QStringLiteral("PRAGMA writable_schema = ON"), {}, what);
    try {
        for (const TableDef& table : expected.tables()) {
            // The "AND sql = ?" condition changes only tables whose stored text is exactly the
            // fromVersion definition; any other table keeps its text untouched.
            connection.execute(QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE type = "
                                              "'table' AND name = ? AND sql = ?"),
                               {SchemaBuilder::createTable(table), table.name(),
                                expected.tableSql(table.name().toLower(), fromVersion)},
                               what);
        }
        // Pragmas take no bound parameter; both numbers are the program's own.
        connection.execute(QStringLiteral("PRAGMA schema_version = %1").arg(cookie + 1), {}, what);
    } catch (...) {
        // Turns writable_schema off again before rethrowing, so the connection is not left able to
        // write its schema.
        connection.execute(QStringLiteral("PRAGMA writable_schema = OFF"), {}, what);
        throw;
    }
    connection.execute(QStringLiteral("PRAGMA writable_schema = OFF"), {}, what);
    // The new user_version is written only after the SQL text and the schema cookie have been
    // written without error.
    connection.execute(QStringLiteral("PRAGMA user_version = %1").arg(SchemaBuilder::SchemaVersion),
                       {}, what);

    QStringList broken = renumbered;
    for (const TableDef& table : expected.tables()) {
        if (!present.contains(table.name().toLower()))
            continue; // made anew by the table check, with the new rules
        QStringList conditions;
        // Each rule becomes "(condition) = 0", joined with OR, so a row counts when any of its
        // rules evaluates false.
        for (const SchemaBuilder::Rule& rule :
             SchemaBuilder::rules(table, SchemaBuilder::SchemaVersion))
            conditions << QStringLiteral("(%1) = 0").arg(rule.condition);
        const QString key = SchemaBuilder::quoted(keyField(table).name);
        QSqlQuery query =
            connection.select(QStringLiteral("SELECT count(*), min(%1) FROM %2 WHERE %3")
                                  .arg(key, SchemaBuilder::quoted(table.name()),
                                       conditions.join(QLatin1String(" OR "))),
                              {}, what);
        // Example: 3 rows, the smallest key 17. The plural text fills %1 with 3, then %2 with the
        // table and %3 with 17. The singular text has no %1, so its first arg() fills %2.
        if (DatabaseConnection::next(query, what) && query.value(0).toInt() > 0)
            broken << (query.value(0).toInt() == 1
                           ? QStringLiteral("1 row of the table \"%2\" breaks its rules (the one "
                                            "with the key %3); it is kept as it is.")
                           : QStringLiteral("%1 rows of the table \"%2\" break its rules (the "
                                            "first has the key %3); they are kept as they are.")
                                 .arg(query.value(0).toInt()))
                          .arg(table.name())
                          .arg(query.value(1).toLongLong());
    }
    return broken;
}

// Returns the largest of the table's highest key, its counter and every value that references to
// it hold, limited to the matching kind where one is set. Example: highest key 40, counter 55 and
// a reference holding 60 give 60.
qint64 keyFloor(DatabaseConnection& connection, const Expected& expected, const QString& table)
{
    const QString what =
        QStringLiteral("Reading the keys given out in the table \"%1\"").arg(table);
    const QSet<QString> present = presentTables(connection, what);
    const auto highest = [&](const QString& sql, const QVariantList& values) {
        return connection.selectValue(sql, values, what).toLongLong(); // NULL: 0
    };
    qint64 floor = 0;
    const TableDef* own = expected.table(table.toLower());
    if (own && present.contains(table.toLower()))
        floor = highest(QStringLiteral("SELECT max(%1) FROM %2")
                            .arg(SchemaBuilder::quoted(keyField(*own).name),
                                 SchemaBuilder::quoted(own->name())),
                        {});
    // The counter comes from ServerSchema on a server, and from sqlite_sequence, matched without
    // regard to case, when that table exists.
    if (connection.onServer())
        floor = qMax(floor, ServerSchema::keyCounter(connection, table, what));
    else if (present.contains(QStringLiteral("sqlite_sequence")))
        floor = qMax(floor, highest(QStringLiteral("SELECT max(seq) FROM sqlite_sequence WHERE "
                                                   "name = ? COLLATE NOCASE"),
                                    {table}));
    for (const KeyReference& reference : referencesTo(expected, table, present)) {
        QString sql = QStringLiteral("SELECT max(%1) FROM %2")
                          .arg(SchemaBuilder::quoted(reference.field),
                               SchemaBuilder::quoted(reference.table));
        QVariantList values;
        if (!reference.kindField.isEmpty()) {
            sql += QStringLiteral(" WHERE %1 = ?").arg(SchemaBuilder::quoted(reference.kindField));
            values << reference.kindWord;
        }
        floor = qMax(floor, highest(sql, values));
    }
    return floor;
}

// A table without a counter row gets one. Otherwise the UPDATE only raises the counter and never
// lowers it: a counter of 100 with value 90 stays 100.
void raiseCounter(DatabaseConnection& connection, const QString& table, qint64 value,
                  const QString& what)
{
    if (connection.onServer()) {
        ServerSchema::raiseKeyCounter(connection, table, value, what);
        return;
    }
    if (connection
            .selectValue(QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = ?"),
                         {table}, what)
            .toInt() == 0)
        connection.execute(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                           {table, value}, what);
    else
        connection.execute(
            QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ? AND seq < ?"),
            {value, table, value}, what);
}

// Runs the finding's statements in their order. If one throws, the statements before it have
// already run.
void apply(DatabaseConnection& connection, const Finding& finding, const QString& what)
{
    for (const Statement& statement : finding.statements)
        connection.execute(statement.sql, statement.values, what);
}

} // namespace SchemaCheck
