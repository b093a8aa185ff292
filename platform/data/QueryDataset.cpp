/*
 * Reads the rows of one SELECT statement in blocks, either by offset or by keyset. describe() must
 * run first: it runs the statement once, types the columns from the optional table, finds the key
 * columns and calls planKeysetReads(), which sets m_order, m_orderColumns and m_unordered only
 * when the final ORDER BY is total. Offset reads append LIMIT and OFFSET to m_engineSql. Keyset
 * reads wrap m_unordered as a named subquery and add KeysetOrder's conditions, order and limit.
 * All values, the caller's parameters and the keyset binds alike, go into one map of named
 * parameters for selectRows().
 */
#include "QueryDataset.h"

#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/RowStatement.h"
#include "db/SchemaBuilder.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
// Inserted into the same map as the caller's parameters, so a caller parameter with one of these
// names is overwritten at each read.
const QString LimitName = QStringLiteral(":corvantisBlockLimit");
const QString OffsetName = QStringLiteral(":corvantisBlockOffset");
// Values of keyset conditions are bound as ":corvantisAt0", ":corvantisAt1", ...
const QString PlacePrefix = QStringLiteral("corvantisAt");

// "ORDER BY" and what follows, at the end of a statement.
const QRegularExpression OrderClause(QStringLiteral("\\bORDER\\s+BY\\b(?!.*\\bORDER\\s+BY\\b)"),
                                     QRegularExpression::CaseInsensitiveOption |
                                         QRegularExpression::DotMatchesEverythingOption);
// One ascending order term: a column name, plain or quoted, optionally compared without case
// as either engine writes it (SchemaBuilder::orderTerm: "COLLATE NOCASE", or lowered under
// the "C" collation), optionally with NULL first as SQLite sorts it.
const QRegularExpression OrderTerm(
    QStringLiteral(
        R"re(^(?:lower\(\s*("(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_]*)\s+COLLATE\s+"C"\s*\))re"
        R"re(|("(?:[^"]|"")+"|[A-Za-z_][A-Za-z0-9_]*)(\s+COLLATE\s+NOCASE)?))re"
        R"re((?:\s+ASC)?(?:\s+NULLS\s+FIRST)?$)re"),
    QRegularExpression::CaseInsensitiveOption);

// A result column by name, as SQL compares names: without regard to letter case.
int columnIndex(const QStringList& columns, const QString& name)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    // -1 when no result column has the name; callers then give up on that key or term.
    return -1;
}

// The terms of a statement's final ORDER BY as columns named by `name` (each compared
// without case when it says COLLATE NOCASE: an Alpha field), or nothing when a term is more
// than that. The field types stand for the comparison only.
QList<FieldDef> orderFields(const QString& list)
{
    // Example: "\"Name\" COLLATE NOCASE, \"ID\"" gives Name as Alpha and "\"ID\"" as Memo, names
    // still quoted. A comma inside a term splits it into pieces that fail the match.
    QList<FieldDef> fields;
    for (const QString& text : list.split(QLatin1Char(','))) {
        const QRegularExpressionMatch term = OrderTerm.match(text.trimmed());
        // One term of any other form (DESC, an expression, a function) empties the list, which
        // callers take as "leave the statement alone, read by offset".
        if (!term.hasMatch())
            return {};
        FieldDef field;
        const bool lowered = !term.captured(1).isEmpty();
        field.name = lowered ? term.captured(1) : term.captured(2);
        // Capture 1 holds the name of the server's lower(... COLLATE "C") form and capture 2 the
        // plain name. Either that form or NOCASE makes the field Alpha, so KeysetOrder compares it
        // without case.
        field.type = lowered || !term.captured(3).isEmpty() ? FieldType::Alpha : FieldType::Memo;
        fields << field;
    }
    return fields;
}

// Names a subquery for the server, which wants every one named.
const QString Listed = QStringLiteral(" AS listed");

// Strips the outer quotes and undoubles inner ones ("\"a\"\"b\"" gives a"b). A plain name is
// returned as written, keeping its case.
QString unquoted(const QString& identifier)
{
    if (!identifier.startsWith(QLatin1Char('"')))
        return identifier;
    return identifier.mid(1, identifier.size() - 2)
        .replace(QLatin1String("\"\""), QLatin1String("\""));
}
} // namespace

QueryDataset::QueryDataset(QObject* parent) : Dataset(parent) {}

void QueryDataset::setSql(const QString& sql)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the statement of an open query."));
    m_sql = sql.trimmed();
}

// Callers order by SQLite's terms ("\"Name\" COLLATE NOCASE, \"ID\""); on a server the
// statement's final ORDER BY is written with the server's terms, which order rows the same way.
QString QueryDataset::engineSql() const
{
    // Without a connection the statement is taken as SQLite's.
    const SqlEngine engine = connection() ? connection()->engine() : SqlEngine::SQLite;
    const QRegularExpressionMatch clause = OrderClause.match(m_sql);
    if (engine == SqlEngine::SQLite || !clause.hasMatch())
        return m_sql;
    // The text before ORDER BY keeps its trailing space, and orderBy() starts with one, hence the
    // trim. For example "... ORDER BY \"Name\" COLLATE NOCASE, \"ID\"" keeps "... " and gains the
    // server's terms for Name and ID.
    QList<FieldDef> fields = orderFields(m_sql.mid(clause.capturedEnd()));
    // A term orderFields() cannot read leaves the statement as the caller wrote it.
    if (fields.isEmpty())
        return m_sql;
    for (FieldDef& field : fields)
        field.name = unquoted(field.name);
    return m_sql.left(clause.capturedStart()) +
           KeysetOrder(fields, engine).orderBy(Direction::After).trimmed();
}

void QueryDataset::setParameter(const QString& name, const QVariant& value)
{
    // Each read copies m_parameters, so a new value takes effect at the next read, not in rows
    // already held.
    m_parameters.insert(name, value);
}

void QueryDataset::setTable(const TableDef& table, bool editable)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the table of an open query."));
    m_table = table;
    m_editable = editable;
}

QString QueryDataset::blockSql() const
{
    // Needs m_engineSql, which describe() sets; a statement already ending in LIMIT would get a
    // second one.
    return m_engineSql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(LimitName, OffsetName);
}

QList<QVariantList> QueryDataset::run(int limit, int offset)
{
    QVariantMap values = m_parameters;
    values.insert(LimitName, boundLimit(limit));
    values.insert(OffsetName, offset);
    return selectRows(blockSql(), values, QStringLiteral("Running the query"));
}

QList<QVariantList> QueryDataset::runKeyed(const QString& sql, const QVariantList& binds)
{
    QVariantMap values = m_parameters;
    // The n-th bind becomes ":corvantisAt<n>", matching the placeholders KeysetOrder writes with
    // PlacePrefix, which count the binds appended before each one.
    for (int i = 0; i < binds.size(); ++i)
        values.insert(QLatin1Char(':') + PlacePrefix + QString::number(i), binds.at(i));
    return selectRows(sql, values, QStringLiteral("Running the query"));
}

Dataset::Layout QueryDataset::describe()
{
    if (m_sql.isEmpty())
        throw AppError(QStringLiteral("The query has no statement."));
    // Reset before the trial run, so a statement that throws leaves no column count from a
    // previous open.
    m_columnCount = 0;
    m_engineSql = engineSql();
    QVariantMap values = m_parameters;
    values.insert(LimitName, 0);
    values.insert(OffsetName, 0);
    // Run once, so a wrong parameter or table fails the open, not the first read.
    selectRows(blockSql(), values, QStringLiteral("Running the query"));
    const QStringList record = statement(blockSql()).columnNames();
    m_columnCount = int(record.size());

    Layout layout;
    for (int i = 0; i < record.size(); ++i) {
        DatasetField f;
        f.name = record.at(i);
        f.type = FieldType::Memo;
        f.readOnly = true;
        f.column = i;
        if (m_table) {
            // Only columns named like a field of the typing table take its type, size and required
            // flag; all others stay read-only Memo.
            if (const FieldDef* def = m_table->field(f.name)) {
                f.type = def->type;
                f.size = def->type == FieldType::Alpha ? def->size : 0;
                f.required = def->required;
                f.readOnly = !m_editable || def->type == FieldType::Autoincrement;
            }
        }
        layout.fields.append(f);
    }
    m_keyColumns.clear();
    if (m_table) {
        // Every key field must be a result column. If one is missing, the whole key is dropped, so
        // a partial key is never used.
        for (const QString& key : std::as_const(m_table->primaryKey)) {
            const int column = columnIndex(record, key);
            if (column < 0) {
                m_keyColumns.clear();
                break;
            }
            m_keyColumns << column;
        }
    }
    if (m_editable && m_keyColumns.isEmpty())
        throw AppError(
            QStringLiteral("An editable query must select the key of %1.").arg(m_table->name()));
    layout.keyColumns = m_keyColumns;
    if (m_editable)
        layout.writeTable = m_table->name();
    // Runs after m_keyColumns is set, since keyset reading needs the key at the end of the order.
    planKeysetReads(record);
    return layout;
}

// Reads by key only when the order is total (it ends with the key) and every term can be
// compared from the row's own values; otherwise by offset.
void QueryDataset::planKeysetReads(const QStringList& record)
{
    // Cleared first, so a reopen whose statement no longer qualifies falls back to offset reading.
    m_order = KeysetOrder();
    m_orderColumns.clear();
    m_unordered.clear();
    const QRegularExpressionMatch clause = OrderClause.match(m_sql);
    if (m_keyColumns.isEmpty() || !clause.hasMatch())
        return;
    QList<FieldDef> terms = orderFields(m_sql.mid(clause.capturedEnd()));
    QList<int> columns;
    for (FieldDef& term : terms) {
        const int column = columnIndex(record, unquoted(term.name));
        if (column < 0)
            return;
        columns << column;
        // Keeps the result column's own spelling of the name, which KeysetOrder quotes in the
        // outer SELECT.
        term.name = record.at(column);
    }
    if (terms.isEmpty())
        return;
    // The order must end with exactly the key columns in key order. With key ID at column 0, order
    // columns [2, 0] qualify, while [0, 2] or [2] do not.
    if (columns.size() < m_keyColumns.size() ||
        columns.mid(columns.size() - m_keyColumns.size()) != m_keyColumns)
        return;
    m_orderColumns = columns;
    // Named placeholders with PlacePrefix, so the keyset binds sit in the same named map as the
    // caller's parameters.
    m_order = KeysetOrder(terms, connection()->engine(), PlacePrefix);
    m_unordered = m_sql.left(clause.capturedStart()).trimmed();
}

Dataset::Block QueryDataset::blockOf(const QList<QVariantList>& rows, int offset) const
{
    Block block;
    block.values.reserve(rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        block.values << StoredRow::fromValues(rows.at(i));
        block.keys << keyOf(rows.at(i));
    }
    if (!rows.isEmpty()) {
        const auto placeAt = [&](int i) {
            // By key, a place is the row's order values. Otherwise it is its offset in the result,
            // and readKeyed() passes 0 only because it is never used there.
            return readsByKey() ? placeOfRow(rows.at(i)) : QVariantList{offset + i};
        };
        block.firstPlace = placeAt(0);
        block.lastPlace = placeAt(int(rows.size()) - 1);
    }
    return block;
}

QVariantList QueryDataset::keyOf(const QVariantList& stored) const
{
    QVariantList key;
    for (int column : m_keyColumns)
        key << stored.value(column);
    return key;
}

QVariantList QueryDataset::placeOfRow(const QVariantList& stored) const
{
    QVariantList place;
    for (int column : m_orderColumns)
        place << stored.value(column);
    return place;
}

QVariantList QueryDataset::placeOf(const StoredRow& stored)
{
    return placeOfRow(stored.values());
}

Dataset::Block QueryDataset::readKeyed(const QVariantList& place, Direction direction, int limit)
{
    QVariantList binds;
    const QString where =
        place.isEmpty() ? QString()
                        : QLatin1String(" WHERE ") + m_order.position(place, direction, binds);
    // The limit's placeholder is named after the position's binds, so its number follows theirs.
    const QString limitName = m_order.placeholder(binds);
    binds << boundLimit(limit);
    const QString sql = QStringLiteral("SELECT * FROM (%1)%2%3%4 LIMIT %5")
                            .arg(m_unordered, Listed, where, m_order.orderBy(direction), limitName);
    QList<QVariantList> rows = runKeyed(sql, binds);
    // Before reads in descending order; reversing gives the block in ascending order like every
    // other block.
    if (direction == Direction::Before)
        std::reverse(rows.begin(), rows.end());
    Block block = blockOf(rows, 0);
    // Only an After read that returns fewer rows than asked ends the data (limit 50, 30 rows: at
    // end). A Before read never sets it.
    block.atEnd = direction == Direction::After && (limit < 0 || rows.size() < limit);
    return block;
}

Dataset::Block QueryDataset::readAfter(const QVariantList& place, int limit)
{
    if (readsByKey())
        return readKeyed(place, Direction::After, limit);
    // The place is the last row's offset, so reading continues one past it: place [49] reads from
    // offset 50.
    const int offset = place.isEmpty() ? 0 : place.first().toInt() + 1;
    Block block = blockOf(run(limit, offset), offset);
    block.atEnd = limit < 0 || block.values.size() < limit;
    return block;
}

Dataset::Block QueryDataset::readBefore(const QVariantList& place, int limit)
{
    // Offset reading cannot read backwards, and a zero limit asks for nothing: both give an empty
    // block.
    if (!readsByKey() || limit == 0)
        return {};
    return readKeyed(place, Direction::Before, limit);
}

int QueryDataset::countBefore(const QVariantList& place)
{
    // Offset reading has no place to count from, so it reports 0 rows before.
    if (!readsByKey())
        return 0;
    QVariantList binds;
    const QString where = place.isEmpty() ? QString()
                                          : QLatin1String(" WHERE ") +
                                                m_order.position(place, Direction::Before, binds);
    const QList<QVariantList> rows = runKeyed(
        QStringLiteral("SELECT count(*) FROM (%1)%2%3").arg(m_unordered, Listed, where), binds);
    // count(*) yields one row with one column.
    return rows.isEmpty() ? 0 : rows.first().first().toInt();
}

QString QueryDataset::keyCondition(const QVariantList& key, QVariantList& binds) const
{
    QStringList terms;
    for (int i = 0; i < m_keyColumns.size(); ++i) {
        // The key columns' layout names, each compared with "=", so a NULL key value matches no
        // row.
        terms << SchemaBuilder::quoted(fields().at(m_keyColumns.at(i)).name) +
                     QLatin1String(" = ") + m_order.placeholder(binds);
        binds << key.value(i);
    }
    return terms.join(QLatin1String(" AND "));
}

QList<Dataset::StoredRow> QueryDataset::readValues(const QList<QVariantList>& keys)
{
    QList<StoredRow> values;
    if (!readsByKey())
        return values;
    for (const QVariantList& key : keys) {
        QVariantList binds;
        const QString condition = keyCondition(key, binds);
        const QList<QVariantList> rows = runKeyed(
            QStringLiteral("SELECT * FROM (%1)%2 WHERE %3").arg(m_unordered, Listed, condition),
            binds);
        // One statement per key. A key no longer in the query gives an empty StoredRow in its
        // slot, so the result still lines up with keys.
        values << (rows.isEmpty() ? StoredRow() : StoredRow::fromValues(rows.first()));
    }
    return values;
}

bool QueryDataset::holdsKey(const QVariantList& key)
{
    // Offset reading cannot look a key up, so every key is taken as still held.
    if (!readsByKey())
        return true;
    QVariantList binds;
    const QString condition = keyCondition(key, binds);
    return !runKeyed(QStringLiteral("SELECT 1 FROM (%1)%2 WHERE %3 LIMIT 1")
                         .arg(m_unordered, Listed, condition),
                     binds)
                .isEmpty();
}

std::optional<QVariantList> QueryDataset::neighbourKey(const QVariantList& goneValues)
{
    if (!readsByKey())
        return std::nullopt;
    const QVariantList place = placeOfRow(goneValues);
    // Reads one row after the gone row's place, and only if there is none, one row before it.
    for (Direction direction : {Direction::After, Direction::Before}) {
        const Block block = readKeyed(place, direction, 1);
        if (!block.keys.isEmpty())
            return block.keys.first();
    }
    return std::nullopt;
}
