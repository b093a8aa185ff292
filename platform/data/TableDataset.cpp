#include "TableDataset.h"

#include "FieldValue.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "db/SchemaCheck.h"

#include <algorithm>

namespace {
// The field's position in the table's rows, or -1.
int columnOf(const TableDef& table, const QString& name)
{
    for (int i = 0; i < table.fields.size(); ++i) {
        if (table.fields.at(i).name == name)
            return i;
    }
    return -1;
}

QString sqlOperator(FilterCondition::Op op)
{
    switch (op) {
    case FilterCondition::Op::Equal:
        return QStringLiteral("=");
    case FilterCondition::Op::NotEqual:
        return QStringLiteral("<>");
    case FilterCondition::Op::Less:
        return QStringLiteral("<");
    case FilterCondition::Op::LessOrEqual:
        return QStringLiteral("<=");
    case FilterCondition::Op::Greater:
        return QStringLiteral(">");
    case FilterCondition::Op::GreaterOrEqual:
        return QStringLiteral(">=");
    case FilterCondition::Op::IsNull:
        return QStringLiteral("IS NULL");
    case FilterCondition::Op::IsNotNull:
        return QStringLiteral("IS NOT NULL");
    }
    return {};
}

QString keyText(const QVariantList& key)
{
    QStringList parts;
    for (const QVariant& v : key)
        parts << v.toString();
    return parts.join(QChar(0x1f));
}
} // namespace

void TableDataset::Sql::add(const QString& condition, const QVariantList& values)
{
    conditions << condition;
    binds << values;
}

QString TableDataset::Sql::where() const
{
    return conditions.isEmpty()
               ? QString()
               : QLatin1String(" WHERE ") + conditions.join(QLatin1String(" AND "));
}

TableDataset::TableDataset(QObject* parent) : Dataset(parent) {}

void TableDataset::setTable(const TableDef& table)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the table of an open dataset."));
    m_table = table;
}

void TableDataset::setIndexName(const QString& indexName)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the index of an open dataset."));
    m_indexName = indexName;
}

void TableDataset::setFilter(const QList<FilterCondition>& conditions)
{
    m_filter = conditions;
    if (isActive())
        rereadFromStart();
}

void TableDataset::setMasterLink(Dataset* master, const QString& masterField)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the master of an open dataset."));
    if (m_masterSource)
        m_masterSource->removeDetail(this);
    m_masterSource = master;
    m_masterField = masterField;
    if (master)
        master->addDetail(this);
}

Dataset::Layout TableDataset::describe()
{
    if (m_table.fields.isEmpty())
        throw AppError(QStringLiteral("The dataset has no table."));
    Layout layout;
    for (int i = 0; i < m_table.fields.size(); ++i) {
        const FieldDef& def = m_table.fields.at(i);
        DatasetField f;
        f.name = def.name;
        f.type = def.type;
        f.size = def.type == FieldType::Alpha ? def.size : 0;
        f.required = def.required;
        f.readOnly = def.type == FieldType::Autoincrement;
        f.column = i;
        layout.fields.append(f);
    }
    const auto column = [&](const QString& name) {
        const int c = columnOf(m_table, name);
        if (c < 0)
            throw AppError(
                QStringLiteral("The table %1 has no field '%2'.").arg(m_table.name(), name));
        return c;
    };
    m_keyColumns.clear();
    for (const QString& name : std::as_const(m_table.primaryKey))
        m_keyColumns << column(name);
    if (m_keyColumns.isEmpty())
        throw AppError(QStringLiteral("The table %1 has no primary key.").arg(m_table.name()));
    m_indexColumn = -1;
    if (!m_indexName.isEmpty()) {
        for (const IndexDef& index : std::as_const(m_table.indexes)) {
            if (index.name.compare(m_indexName, Qt::CaseInsensitive) == 0)
                m_indexColumn = column(index.field);
        }
        if (m_indexColumn < 0)
            throw AppError(
                QStringLiteral("The table %1 has no index '%2'.").arg(m_table.name(), m_indexName));
    }
    for (const FilterCondition& c : std::as_const(m_filter))
        column(c.field);
    m_linked = !m_masterField.isEmpty() && m_masterSource;
    if (m_linked && m_indexColumn < 0)
        throw AppError(
            QStringLiteral("A detail of %1 needs an index to link on.").arg(m_table.name()));
    m_orderColumns.clear();
    if (m_indexColumn >= 0)
        m_orderColumns << m_indexColumn;
    m_orderColumns << m_keyColumns;
    QList<FieldDef> terms;
    for (int c : std::as_const(m_orderColumns))
        terms << m_table.fields.at(c);
    m_order = KeysetOrder(terms, connection() ? connection()->engine() : SqlEngine::SQLite);
    // Every block's statement names these: made once.
    m_quotedTable = SchemaBuilder::quoted(m_table.name());
    m_orderColumnList = columnList(m_orderColumns);
    m_allColumnList = columnList(allColumns());
    layout.keyColumns = m_keyColumns;
    layout.writeTable = m_table.name();
    return layout;
}

QVariant TableDataset::linkValue() const
{
    if (!m_masterSource || !m_masterSource->isActive())
        return {};
    const QVariant typed = m_masterSource->value(m_masterField);
    const FieldDef& link = m_table.fields.at(m_indexColumn);
    try {
        return FieldValue::toBindable(FieldDef{link.name, link.type, 0, false},
                                      FieldValue::normalise(link.type, typed));
    } catch (const AppError&) {
        return {}; // a master value the link field cannot hold matches no row
    }
}

TableDataset::Sql TableDataset::rowsOfDataset() const
{
    Sql sql;
    for (const FilterCondition& c : m_filter) {
        const FieldDef& def = *m_table.field(c.field);
        const QString name = SchemaBuilder::quoted(def.name);
        if (c.op == FilterCondition::Op::IsNull || c.op == FilterCondition::Op::IsNotNull) {
            sql.add(name + QLatin1Char(' ') + sqlOperator(c.op));
        } else {
            const QVariant value = FieldValue::toBindable(FieldDef{def.name, def.type, 0, false},
                                                          FieldValue::normalise(def.type, c.value));
            sql.add(name + QLatin1Char(' ') + sqlOperator(c.op) + QLatin1String(" ?"), {value});
        }
    }
    if (m_linked)
        sql.add(SchemaBuilder::quoted(m_table.fields.at(m_indexColumn).name) +
                    QLatin1String(" = ?"),
                {m_link});
    return sql;
}

QString TableDataset::orderBy(Direction direction) const
{
    return m_order.orderBy(direction);
}

void TableDataset::addPosition(Sql& sql, const QVariantList& orderValues, Direction direction) const
{
    QVariantList binds;
    const QString condition = m_order.position(orderValues, direction, binds);
    sql.add(condition, binds);
}

QString TableDataset::columnList(const QList<int>& columns) const
{
    QStringList names;
    for (int column : columns)
        names << SchemaBuilder::quoted(m_table.fields.at(column).name);
    return names.join(QLatin1String(", "));
}

QString TableDataset::selectKeys(const Sql& sql, Direction direction, const QString& limit,
                                 const QString& columns) const
{
    return QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT %5")
        .arg(columns, m_quotedTable, sql.where(), orderBy(direction), limit);
}

void TableDataset::restartReading()
{
    m_link = m_linked ? linkValue() : QVariant();
}

// A block of one read (opening, scrolling on, reading back) is shown next, so its values come
// with its keys in one statement, as do rows read ahead for a caller reading on block after
// block; longer reads (re-reads, searches) take only the keys.
Dataset::Block TableDataset::readKeys(const Sql& sql, Direction direction, int limit)
{
    return readKeys(sql, direction, limit,
                    limit > 0 && (limit <= blockSize() || readingAhead()));
}

Dataset::Block TableDataset::readKeys(const Sql& sql, Direction direction, int limit,
                                      bool withValues)
{
    Block block;
    QVariantList binds = sql.binds;
    binds << boundLimit(limit);
    const QString select = selectKeys(sql, direction, QStringLiteral("?"),
                                      withValues ? m_allColumnList : m_orderColumnList);
    const QString what = QStringLiteral("Reading %1").arg(m_table.name());
    // Rows with their values are kept as read; rows of keys alone are their places.
    QList<StoredRow> rows;
    QList<QVariantList> places;
    if (withValues)
        rows = selectStoredRows(select, binds, what);
    else
        places = selectRows(select, binds, what);
    if (direction == Direction::Before) {
        std::reverse(rows.begin(), rows.end());
        std::reverse(places.begin(), places.end());
    }
    // Every row of a block passes here: its key is built without regrowing lists, and only
    // the first and last rows' places are kept.
    const qsizetype count = withValues ? rows.size() : places.size();
    const qsizetype keyFrom = m_orderColumns.size() - m_keyColumns.size();
    block.keys.reserve(count);
    for (qsizetype r = 0; r < count; ++r) {
        QVariantList key;
        key.reserve(m_keyColumns.size());
        if (withValues) {
            for (int column : std::as_const(m_keyColumns))
                key.append(rows.at(r).value(column));
        } else {
            const QVariantList& place = places.at(r);
            for (qsizetype i = keyFrom; i < place.size(); ++i)
                key.append(place.at(i));
        }
        block.keys.append(std::move(key));
    }
    if (count > 0) {
        block.firstPlace = withValues ? orderValuesOf(rows.first()) : places.first();
        block.lastPlace = withValues ? orderValuesOf(rows.last()) : places.last();
    }
    block.values = rows;
    block.atEnd = limit < 0 || count < limit;
    return block;
}

QList<int> TableDataset::allColumns() const
{
    QList<int> all;
    for (int i = 0; i < m_table.fields.size(); ++i)
        all << i;
    return all;
}

Dataset::Block TableDataset::readAfter(const QVariantList& place, int limit)
{
    if (noRows()) {
        Block none;
        none.atEnd = true;
        return none;
    }
    Sql sql = rowsOfDataset();
    if (!place.isEmpty())
        addPosition(sql, place, Direction::After);
    return readKeys(sql, Direction::After, limit);
}

Dataset::Block TableDataset::readBefore(const QVariantList& place, int limit)
{
    if (noRows() || limit == 0)
        return {};
    const bool withValues = limit > 0 && limit <= blockSize();
    Sql sql = rowsOfDataset();
    if (place.isEmpty() || place.first().isNull()) {
        if (!place.isEmpty())
            addPosition(sql, place, Direction::Before);
        Block block = readKeys(sql, Direction::Before, limit, withValues);
        block.atEnd = false;
        return block;
    }
    // Rows with a value in the first term, bounded above by the place's, so SQLite reads its
    // index from there instead of from its far end; then, as they sort first, the rows without.
    Sql valued = sql;
    QVariantList bound;
    valued.add(m_order.compared(0, QStringLiteral("<="), place.first(), bound), bound);
    addPosition(valued, place, Direction::Before);
    Block block = readKeys(valued, Direction::Before, limit, withValues);
    if (limit < 0 || block.keys.size() < limit) {
        Sql nulls = sql;
        nulls.add(m_order.isNull(0));
        Block first = readKeys(nulls, Direction::Before,
                               limit < 0 ? -1 : limit - int(block.keys.size()), withValues);
        first.append(std::move(block));
        block = std::move(first);
    }
    block.atEnd = false;
    return block;
}

// Counted in parts that each read one range of the order's index (the rows below the place's
// first value, those without one, and those sharing it before the place), rather than by one
// condition SQLite can only test on every entry. The rows below are counted walking the index
// down from the place: its far end needs no test, where walking up to the place compares every
// entry with the place's value (NOCASE text: a third of the time). In a table read whole, the
// rows after a place near its end are fewer: both sides are counted up to a bound first, and
// the table's own count (which SQLite keeps cheap) less the rows from the place on serves when
// they are fewer; it is asked only then, as it reads another index whole.
int TableDataset::countBefore(const QVariantList& place)
{
    if (noRows())
        return 0;
    const Sql sql = rowsOfDataset();
    const QString table = SchemaBuilder::quoted(m_table.name());
    const QString what = QStringLiteral("Counting %1").arg(m_table.name());
    QStringList parts;
    QVariantList binds;
    const auto count = [&](const Sql& part) {
        parts << QStringLiteral("(SELECT count(*) FROM %1%2)").arg(table, part.where());
        binds << part.binds;
    };
    // Up to `bound` rows (-1: all). SQLite walks the order's index in the direction given: After
    // up from the part's lower end, Before down from its upper end. A server's planner chooses
    // its own way, and an order would only make it sort the rows.
    const bool walks = !connection()->onServer();
    const auto countWalking = [&](const Sql& part, Direction direction, int bound) {
        if (bound < 0 && !walks) {
            count(part);
            return;
        }
        parts << QStringLiteral("(SELECT count(*) FROM (SELECT 1 FROM %1%2%3 LIMIT ?) AS part)")
                     .arg(table, part.where(), walks ? orderBy(direction) : QString());
        binds << part.binds << bound;
    };
    const auto counted = [&] {
        const QList<QVariantList> rows =
            selectRows(QLatin1String("SELECT ") + parts.join(QLatin1String(", ")), binds, what);
        parts.clear();
        binds.clear();
        QList<qint64> counts;
        for (const QVariant& value : rows.value(0))
            counts << value.toLongLong();
        return counts;
    };
    if (place.isEmpty() || place.first().isNull()) {
        Sql all = sql;
        if (!place.isEmpty())
            addPosition(all, place, Direction::Before);
        count(all);
        return int(counted().value(0));
    }
    const bool several = m_order.terms().size() > 1;
    const KeysetOrder rest = m_order.rest();
    // The first term against the place's value: its own binds, as each part has its own.
    const auto first = [&](Sql& part, const QString& op) {
        QVariantList binds;
        part.add(m_order.compared(0, op, place.first(), binds), binds);
    };
    Sql below = sql;
    first(below, QStringLiteral("<"));
    Sql nulls = sql;
    nulls.add(m_order.isNull(0));
    Sql same = sql;
    if (several) {
        first(same, QStringLiteral("="));
        QVariantList restBinds;
        same.add(rest.position(place.mid(1), Direction::Before, restBinds), restBinds);
    } else {
        same.add(KeysetOrder::never()); // the key alone: no other row shares its value
    }
    if (sql.conditions.isEmpty()) {
        const int bound = 4 * blockSize();
        Sql above = sql;
        first(above, QStringLiteral(">"));
        Sql sameAfter = sql;
        first(sameAfter, QStringLiteral("="));
        if (several) {
            QVariantList restBinds;
            sameAfter.add(rest.position(place.mid(1), Direction::After, restBinds), restBinds);
        } else {
            sameAfter.add(KeysetOrder::never());
        }
        Sql at = sql;
        for (int i = 0; i < int(m_order.terms().size()); ++i) {
            QVariantList binds;
            at.add(m_order.sameAs(i, place.at(i), binds), binds);
        }
        count(nulls);
        countWalking(below, Direction::Before, bound);
        count(same);
        countWalking(above, Direction::After, bound);
        count(sameAfter);
        count(at);
        const QList<qint64> c = counted();
        if (c.size() == 6) {
            if (c.at(1) < bound)
                return int(c.at(0) + c.at(1) + c.at(2));
            if (c.at(3) < bound) {
                count(Sql());
                return int(counted().value(0) - c.at(3) - c.at(4) - c.at(5));
            }
            countWalking(below, Direction::Before, -1);
            return int(c.at(0) + counted().value(0) + c.at(2));
        }
    }
    countWalking(below, Direction::Before, -1);
    count(nulls);
    count(same);
    qint64 total = 0;
    for (qint64 part : counted())
        total += part;
    return int(total);
}

QVariantList TableDataset::placeOf(const StoredRow& stored)
{
    return orderValuesOf(stored);
}

QString TableDataset::keyCondition(int keys, QVariantList& binds,
                                   const QList<QVariantList>& values) const
{
    // Pads to `keys` entries so one prepared statement serves every block.
    const QString one =
        m_keyColumns.size() == 1
            ? QStringLiteral("?")
            : QLatin1Char('(') +
                  QStringList(m_keyColumns.size(), QStringLiteral("?")).join(QLatin1String(", ")) +
                  QLatin1Char(')');
    for (int i = 0; i < keys; ++i) {
        for (int k = 0; k < m_keyColumns.size(); ++k)
            binds << (i < values.size() ? values.at(i).at(k) : QVariant());
    }
    const QString list = QStringList(keys, one).join(QLatin1String(", "));
    if (m_keyColumns.size() == 1)
        return SchemaBuilder::quoted(m_table.fields.at(m_keyColumns.first()).name) +
               QLatin1String(" IN (") + list + QLatin1Char(')');
    return QLatin1Char('(') + columnList(m_keyColumns) + QLatin1String(") IN (VALUES ") + list +
           QLatin1Char(')');
}

QList<Dataset::StoredRow> TableDataset::readValues(const QList<QVariantList>& keys)
{
    if (keys.isEmpty())
        return {};
    QList<int> all;
    for (int i = 0; i < m_table.fields.size(); ++i)
        all << i;
    // The rows come back in the table's order, not the keys'; matched by key. A one-column
    // key of whole numbers (every table's) is matched as a number, not as text.
    const FieldType keyType = m_table.fields.at(m_keyColumns.first()).type;
    const bool numericKey = m_keyColumns.size() == 1 && (keyType == FieldType::Autoincrement ||
                                                         keyType == FieldType::LongInteger);
    QHash<qlonglong, StoredRow> byNumber;
    QHash<QString, StoredRow> byText;
    for (int start = 0; start < keys.size(); start += blockSize()) {
        const QList<QVariantList> part = keys.mid(start, blockSize());
        QVariantList binds;
        const QString condition = keyCondition(blockSize(), binds, part);
        QList<StoredRow> rows = selectStoredRows(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                .arg(columnList(all), SchemaBuilder::quoted(m_table.name()), condition),
            binds, QStringLiteral("Reading %1").arg(m_table.name()));
        for (StoredRow& row : rows) {
            if (numericKey) {
                byNumber.insert(row.value(m_keyColumns.first()).toLongLong(), std::move(row));
                continue;
            }
            QVariantList key;
            for (int column : std::as_const(m_keyColumns))
                key << row.value(column);
            byText.insert(keyText(key), std::move(row));
        }
    }
    QList<StoredRow> values;
    values.reserve(keys.size());
    for (const QVariantList& key : keys)
        values << (numericKey ? byNumber.value(key.first().toLongLong())
                              : byText.value(keyText(key)));
    // A row gone since its key was read is another user's delete, or a damaged page, which
    // SQLite reads without a word: the table's pages tell which. A server reports its damage.
    if (byNumber.size() + byText.size() < keys.size() && !connection()->onServer())
        SchemaCheck::requireSoundPages(connection()->handle(), {m_table.name()},
                                       QStringLiteral("Reading %1").arg(m_table.name()));
    return values;
}

bool TableDataset::holdsKey(const QVariantList& key)
{
    if (noRows())
        return false;
    Sql sql = rowsOfDataset();
    QVariantList binds;
    sql.add(keyCondition(1, binds, {key}), binds);
    return !selectRows(QStringLiteral("SELECT 1 FROM %1%2 LIMIT 1")
                           .arg(SchemaBuilder::quoted(m_table.name()), sql.where()),
                       sql.binds, QStringLiteral("Reading %1").arg(m_table.name()))
                .isEmpty();
}

template <typename Row> QVariantList TableDataset::orderValuesOf(const Row& stored) const
{
    QVariantList values;
    values.reserve(m_orderColumns.size());
    for (int column : m_orderColumns)
        values.append(stored.value(column));
    return values;
}

std::optional<QVariantList> TableDataset::firstPlace(const Sql& sql, Direction direction)
{
    const QList<QVariantList> rows =
        selectRows(selectKeys(sql, direction, QStringLiteral("1"), m_orderColumnList), sql.binds,
                   QStringLiteral("Reading %1").arg(m_table.name()));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

std::optional<QVariantList> TableDataset::firstKey(const Sql& sql, Direction direction)
{
    const auto place = firstPlace(sql, direction);
    if (!place)
        return std::nullopt;
    return place->mid(m_orderColumns.size() - m_keyColumns.size());
}

std::optional<QVariantList> TableDataset::neighbourKey(const QVariantList& goneValues)
{
    if (noRows())
        return std::nullopt;
    const QVariantList position = orderValuesOf(goneValues);
    for (Direction direction : {Direction::After, Direction::Before}) {
        Sql sql = rowsOfDataset();
        addPosition(sql, position, direction);
        if (auto key = firstKey(sql, direction))
            return key;
    }
    return std::nullopt;
}

int TableDataset::findFirstRow(const DatasetField& field, const QVariant& bindable)
{
    if (noRows())
        return -1;
    Sql sql = rowsOfDataset();
    sql.add(SchemaBuilder::quoted(field.name) + QLatin1String(" = ?"), {bindable});
    const auto place = firstPlace(sql, Direction::After);
    if (!place)
        return -1;
    return seekKey(place->mid(m_orderColumns.size() - m_keyColumns.size()), *place);
}

std::optional<QVariantList> TableDataset::storedRowWhere(const DatasetField& field,
                                                         const QVariant& bindable)
{
    if (noRows())
        return std::nullopt;
    QList<int> all;
    for (int i = 0; i < m_table.fields.size(); ++i)
        all << i;
    Sql sql = rowsOfDataset();
    sql.add(SchemaBuilder::quoted(field.name) + QLatin1String(" = ?"), {bindable});
    const QList<QVariantList> rows =
        selectRows(QStringLiteral("SELECT %1 FROM %2%3%4 LIMIT 1")
                       .arg(columnList(all), SchemaBuilder::quoted(m_table.name()), sql.where(),
                            orderBy(Direction::After)),
                   sql.binds, QStringLiteral("Reading %1").arg(m_table.name()));
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<int> TableDataset::placementColumns() const
{
    QList<int> columns;
    if (m_indexColumn >= 0)
        columns << m_indexColumn;
    for (const FilterCondition& c : m_filter)
        columns << columnOf(m_table, c.field);
    return columns;
}

void TableDataset::masterChanged(bool reread)
{
    if (!isActive() || !m_linked)
        return;
    if (linkValue() != m_link)
        rereadFromStart();
    else if (reread)
        rereadKeepingCurrent();
}
