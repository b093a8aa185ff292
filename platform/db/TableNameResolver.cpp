/*
 * Indexes the table definitions by a normalised spelling, so lookups ignore case, surrounding
 * blanks and a ".DB" suffix. Aliases point at their target's position, so find and resolve share
 * one hash lookup.
 */
#include "TableNameResolver.h"

#include "core/AppError.h"

TableNameResolver::TableNameResolver(const QList<TableDef>& tables,
                                     const QHash<QString, QString>& aliases)
    : m_tables(tables)
{
    for (qsizetype i = 0; i < tables.size(); ++i)
        m_byName.insert(normalised(tables.at(i).name()), i);
    for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
        const auto target = m_byName.constFind(normalised(it.value()));
        Q_ASSERT(target != m_byName.cend()); // aliases are constant tables of the program
        if (target != m_byName.cend())
            m_byName.insert(normalised(it.key()), target.value());
    }
}

QString TableNameResolver::normalised(const QString& spelling)
{
    // Trimming comes before the suffix test, so " Computers.DB " becomes "computers".
    QString name = spelling.trimmed().toLower();
    if (name.endsWith(QLatin1String(".db")))
        name.chop(3);
    return name;
}

const TableDef* TableNameResolver::find(const QString& anySpelling) const
{
    const auto it = m_byName.constFind(normalised(anySpelling));
    return it == m_byName.cend() ? nullptr : &m_tables.at(it.value());
}

const TableDef& TableNameResolver::resolve(const QString& anySpelling) const
{
    if (const TableDef* table = find(anySpelling))
        return *table;
    throw AppError(
        QStringLiteral("There is no table \"%1\" in the inventory database.").arg(anySpelling));
}
