#pragma once

#include "TableDef.h"

#include <QHash>
#include <QList>
#include <QString>

// Maps the many spellings of a table name to its definition: letter case is ignored, a trailing
// ".DB" (any case) is optional, surrounding blanks are ignored, and aliases name other tables.
// The resolver keeps a reference to the definitions; they must outlive it.
class TableNameResolver
{
public:
    // `aliases` maps an alias (any case, ".DB" optional) to a table's name() ("SoftwareMedia").
    TableNameResolver(const QList<TableDef>& tables, const QHash<QString, QString>& aliases = {});

    // The table the spelling denotes, or null when it denotes none.
    const TableDef* find(const QString& anySpelling) const;

    // The table the spelling denotes. Throws AppError naming the spelling when it denotes none.
    const TableDef& resolve(const QString& anySpelling) const;

private:
    static QString normalised(const QString& spelling);

    const QList<TableDef>& m_tables;
    QHash<QString, qsizetype> m_byName; // normalised spelling -> position in m_tables
};
