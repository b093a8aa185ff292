#pragma once

#include "db/SqlEngine.h"
#include "db/TableDef.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// A total order of rows by fields (Alpha fields without regard to letter case, as the indexes
// hold them; see SchemaBuilder::orderTerm), ending with the key, and the conditions that read
// by keyset: the rows strictly after (or before) a row's place, its values of the terms. Both
// the table and the query datasets read through it, so a block costs what it returns whatever
// the rows before it, and rows another program adds or removes meanwhile are neither read twice
// nor skipped.
//
// NULL sorts first, as in SQLite, on both engines. The SQL of each engine is written here:
// terms, ORDER BY items and compared values (on a server an Alpha value is lowered as its term
// is). Fields come from table definitions or constant SQL, never from input; values are bound.
// Placeholders are "?" by default, or ":<prefix><n>" (n counting the binds so far) for
// statements that use named parameters.
class KeysetOrder
{
public:
    enum class Direction
    {
        After, // ascending, rows after the place
        Before // descending, rows before the place
    };

    KeysetOrder() = default;
    KeysetOrder(const QList<FieldDef>& fields, SqlEngine engine,
                const QString& namedPrefix = QString());

    const QStringList& terms() const { return m_terms; }
    bool isEmpty() const { return m_terms.isEmpty(); }
    // The order without its first term (for the rows that share the first term's value).
    KeysetOrder rest() const;

    // " ORDER BY t1, t2" (each DESC for Before).
    QString orderBy(Direction direction) const;
    // The condition for rows strictly after (or before) `place`; appends its values to binds.
    QString position(const QVariantList& place, Direction direction, QVariantList& binds) const;
    // The placeholder for the next value appended to binds.
    QString placeholder(const QVariantList& binds) const;

    // "<term> <op> <value>" for one term ("<", "<=", "=", ">"), the value compared as the term
    // orders; appends it to binds.
    QString compared(int term, const QString& op, const QVariant& value, QVariantList& binds) const;
    // "<term> IS NULL".
    QString isNull(int term) const;
    // The term equals the value, NULL equal to NULL; appends it to binds.
    QString sameAs(int term, const QVariant& value, QVariantList& binds) const;
    // A condition no row meets.
    static QString never() { return QStringLiteral("FALSE"); }

    // Whether the engine treats a null as the same value as another null ("IS ?"), or needs
    // the server's "IS NOT DISTINCT FROM ?".
    static QString nullSafeEqual(SqlEngine engine);

private:
    QString positionTerm(int term, const QVariantList& place, Direction direction,
                         QVariantList& binds) const;
    QString makeOrderBy(Direction direction) const;
    QString buildPosition(const QVariantList& place, Direction direction,
                          QVariantList& binds) const;

    QList<FieldDef> m_fields;
    SqlEngine m_engine = SqlEngine::SQLite;
    QStringList m_terms;
    QString m_namedPrefix;
    QString m_orderBy[2]; // orderBy(After), orderBy(Before)
    // position() by the shape of the place: its text and the terms whose values it binds.
    struct Position
    {
        QString sql;
        QList<int> terms;
    };
    mutable QHash<quint64, Position> m_positions;
};
