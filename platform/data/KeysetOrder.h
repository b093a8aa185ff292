#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// A total order of rows as SQL terms ("\"Name\" COLLATE NOCASE", "\"ID\""), ending with the
// key, and the conditions that read by keyset: the rows strictly after (or before) a row's
// place, its values of the terms. Both the table and the query datasets read through it, so a
// block costs what it returns whatever the rows before it, and rows another program adds or
// removes meanwhile are neither read twice nor skipped.
//
// NULL sorts first, as in SQLite. Terms come from table definitions or constant SQL, never
// from input; values are bound. Placeholders are "?" by default, or ":<prefix><n>" (n counting
// the binds so far) for statements that use named parameters.
class KeysetOrder
{
public:
    enum class Direction
    {
        After, // ascending, rows after the place
        Before // descending, rows before the place
    };

    KeysetOrder() = default;
    explicit KeysetOrder(const QStringList& terms, const QString& namedPrefix = QString());

    const QStringList& terms() const { return m_terms; }
    bool isEmpty() const { return m_terms.isEmpty(); }

    // " ORDER BY t1, t2" (each DESC for Before).
    QString orderBy(Direction direction) const;
    // The condition for rows strictly after (or before) `place`; appends its values to binds.
    QString position(const QVariantList& place, Direction direction, QVariantList& binds) const;
    // The placeholder for the next value appended to binds.
    QString placeholder(const QVariantList& binds) const;

private:
    QString positionTerm(int term, const QVariantList& place, Direction direction,
                         QVariantList& binds) const;

    QStringList m_terms;
    QString m_namedPrefix;
};
