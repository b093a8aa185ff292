#include "KeysetOrder.h"

KeysetOrder::KeysetOrder(const QStringList& terms, const QString& namedPrefix)
    : m_terms(terms), m_namedPrefix(namedPrefix)
{}

QString KeysetOrder::orderBy(Direction direction) const
{
    QStringList terms;
    for (const QString& t : m_terms)
        terms << (direction == Direction::Before ? t + QLatin1String(" DESC") : t);
    return QLatin1String(" ORDER BY ") + terms.join(QLatin1String(", "));
}

QString KeysetOrder::placeholder(const QVariantList& binds) const
{
    return m_namedPrefix.isEmpty()
               ? QStringLiteral("?")
               : QLatin1Char(':') + m_namedPrefix + QString::number(binds.size());
}

QString KeysetOrder::position(const QVariantList& place, Direction direction,
                              QVariantList& binds) const
{
    QString condition;
    // A lower bound on the first term lets SQLite seek in the index instead of scanning.
    if (direction == Direction::After && !place.first().isNull()) {
        condition =
            m_terms.first() + QLatin1String(" >= ") + placeholder(binds) + QLatin1String(" AND ");
        binds << place.first();
    }
    return condition + positionTerm(0, place, direction, binds);
}

// NULL sorts first, so a NULL value needs IS tests where a value takes a comparison.
QString KeysetOrder::positionTerm(int term, const QVariantList& place, Direction direction,
                                  QVariantList& binds) const
{
    const QString& t = m_terms.at(term);
    const QVariant& value = place.at(term);
    const bool null = value.isNull();
    QString strict;
    if (direction == Direction::After) {
        if (null) {
            strict = t + QLatin1String(" IS NOT NULL");
        } else {
            strict = t + QLatin1String(" > ") + placeholder(binds);
            binds << value;
        }
    } else {
        if (null) {
            strict = QStringLiteral("0");
        } else {
            strict = QLatin1Char('(') + t + QLatin1String(" < ") + placeholder(binds) +
                     QLatin1String(" OR ") + t + QLatin1String(" IS NULL)");
            binds << value;
        }
    }
    if (term == m_terms.size() - 1)
        return strict;
    QString equal;
    if (null) {
        equal = t + QLatin1String(" IS NULL");
    } else {
        equal = t + QLatin1String(" = ") + placeholder(binds);
        binds << value;
    }
    return QLatin1Char('(') + strict + QLatin1String(" OR (") + equal + QLatin1String(" AND ") +
           positionTerm(term + 1, place, direction, binds) + QLatin1String("))");
}
