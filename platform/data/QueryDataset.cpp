#include "QueryDataset.h"

#include "core/AppError.h"

#include <QSqlRecord>

namespace {
const QString LimitName = QStringLiteral(":corvantisBlockLimit");
const QString OffsetName = QStringLiteral(":corvantisBlockOffset");
} // namespace

QueryDataset::QueryDataset(QObject* parent) : Dataset(parent) {}

void QueryDataset::setSql(const QString& sql)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the statement of an open query."));
    m_sql = sql.trimmed();
}

void QueryDataset::setParameter(const QString& name, const QVariant& value)
{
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
    return m_sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(LimitName, OffsetName);
}

QList<QVariantList> QueryDataset::run(int limit, int offset)
{
    QVariantMap values = m_parameters;
    values.insert(LimitName, limit);
    values.insert(OffsetName, offset);
    QSqlQuery& query = statement(blockSql());
    execute(query, values, QStringLiteral("Running the query"));
    if (m_columnCount == 0)
        m_columnCount = query.record().count();
    return takeRows(query, m_columnCount);
}

Dataset::Layout QueryDataset::describe()
{
    if (m_sql.isEmpty())
        throw AppError(QStringLiteral("The query has no statement."));
    m_columnCount = 0;
    QVariantMap values = m_parameters;
    values.insert(LimitName, 0);
    values.insert(OffsetName, 0);
    QSqlQuery& query = statement(blockSql());
    execute(query, values, QStringLiteral("Running the query"));
    const QSqlRecord record = query.record();
    query.finish();
    m_columnCount = record.count();

    Layout layout;
    for (int i = 0; i < record.count(); ++i) {
        DatasetField f;
        f.name = record.fieldName(i);
        f.type = FieldType::Memo;
        f.readOnly = true;
        f.column = i;
        if (m_table) {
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
        for (const QString& key : std::as_const(m_table->primaryKey)) {
            const int column = record.indexOf(key);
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
    return layout;
}

Dataset::Block QueryDataset::readAfter(const QVariantList& place, int limit)
{
    const int offset = place.isEmpty() ? 0 : place.first().toInt() + 1;
    Block block;
    block.values = run(limit, offset);
    for (int i = 0; i < block.values.size(); ++i) {
        QVariantList key;
        for (int column : std::as_const(m_keyColumns))
            key << block.values.at(i).at(column);
        block.keys << key;
        block.places << QVariantList{offset + i};
    }
    block.atEnd = limit < 0 || block.values.size() < limit;
    return block;
}
