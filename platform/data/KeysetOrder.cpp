#include "KeysetOrder.h"

#include "db/SchemaBuilder.h"

KeysetOrder::KeysetOrder(const QList<FieldDef>& fields, SqlEngine engine,
                         const QString& namedPrefix)
    : m_fields(fields), m_engine(engine), m_namedPrefix(namedPrefix)
{
    for (const FieldDef& field : fields)
        m_terms << SchemaBuilder::orderTerm(field, engine);
    // Every block's statement ends with one of these: made once.
    m_orderBy[0] = makeOrderBy(Direction::After);
    m_orderBy[1] = makeOrderBy(Direction::Before);
}

KeysetOrder KeysetOrder::rest() const
{
    return KeysetOrder(m_fields.mid(1), m_engine, m_namedPrefix);
}

QString KeysetOrder::orderBy(Direction direction) const
{
    return m_orderBy[direction == Direction::After ? 0 : 1];
}

QString KeysetOrder::makeOrderBy(Direction direction) const
{
    QStringList items;
    for (int i = 0; i < m_terms.size(); ++i) {
        // Descending, the server must put NULL last to read SQLite's order backwards.
        if (direction == Direction::Before)
            items << m_terms.at(i) + (m_engine == SqlEngine::PostgreSQL
                                          ? QLatin1String(" DESC NULLS LAST")
                                          : QLatin1String(" DESC"));
        else
            items << SchemaBuilder::orderedTerm(m_fields.at(i), m_engine);
    }
    return QLatin1String(" ORDER BY ") + items.join(QLatin1String(", "));
}

QString KeysetOrder::placeholder(const QVariantList& binds) const
{
    return m_namedPrefix.isEmpty()
               ? QStringLiteral("?")
               : QLatin1Char(':') + m_namedPrefix + QString::number(binds.size());
}

QString KeysetOrder::compared(int term, const QString& op, const QVariant& value,
                              QVariantList& binds) const
{
    const QString sql =
        m_terms.at(term) + QLatin1Char(' ') + op + QLatin1Char(' ') +
        SchemaBuilder::comparedValue(m_fields.at(term), placeholder(binds), m_engine);
    binds << value;
    return sql;
}

QString KeysetOrder::isNull(int term) const
{
    return m_terms.at(term) + QLatin1String(" IS NULL");
}

QString KeysetOrder::nullSafeEqual(SqlEngine engine)
{
    return engine == SqlEngine::PostgreSQL ? QStringLiteral(" IS NOT DISTINCT FROM ")
                                           : QStringLiteral(" IS ");
}

QString KeysetOrder::sameAs(int term, const QVariant& value, QVariantList& binds) const
{
    if (value.isNull())
        return isNull(term);
    return compared(term, QStringLiteral("="), value, binds);
}

// The text depends only on the direction, on which values of the place are NULL and, with named
// placeholders, on the binds before it; the values go to binds in an order fixed by the same.
// Every block of a read asks again with another place: the text and the order of its values are
// kept, found by building once from a place whose values are their own term numbers.
QString KeysetOrder::position(const QVariantList& place, Direction direction,
                              QVariantList& binds) const
{
    // A shape of more terms than its key holds is built each time.
    if (place.size() > 32)
        return buildPosition(place, direction, binds);
    quint64 shape = direction == Direction::After ? 1 : 0;
    for (qsizetype i = 0; i < place.size(); ++i)
        shape |= quint64(place.at(i).isNull() ? 1 : 0) << (i + 1);
    if (!m_namedPrefix.isEmpty())
        shape |= quint64(binds.size()) << 33;
    auto cached = m_positions.constFind(shape);
    if (cached == m_positions.constEnd()) {
        QVariantList numbered(place.size());
        for (qsizetype i = 0; i < place.size(); ++i) {
            if (!place.at(i).isNull())
                numbered[i] = qlonglong(i);
        }
        QVariantList numberedBinds = binds;
        Position built;
        built.sql = buildPosition(numbered, direction, numberedBinds);
        for (qsizetype i = binds.size(); i < numberedBinds.size(); ++i)
            built.terms.append(int(numberedBinds.at(i).toLongLong()));
        cached = m_positions.insert(shape, built);
    }
    for (int term : cached->terms)
        binds << place.at(term);
    return cached->sql;
}

QString KeysetOrder::buildPosition(const QVariantList& place, Direction direction,
                                   QVariantList& binds) const
{
    QString condition;
    // A lower bound on the first term lets the engine seek in the index instead of scanning.
    if (direction == Direction::After && !place.first().isNull())
        condition =
            compared(0, QStringLiteral(">="), place.first(), binds) + QLatin1String(" AND ");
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
        strict = null ? t + QLatin1String(" IS NOT NULL")
                      : compared(term, QStringLiteral(">"), value, binds);
    } else {
        strict = null ? never()
                      : QLatin1Char('(') + compared(term, QStringLiteral("<"), value, binds) +
                            QLatin1String(" OR ") + isNull(term) + QLatin1Char(')');
    }
    if (term == m_terms.size() - 1)
        return strict;
    const QString equal = sameAs(term, value, binds);
    return QLatin1Char('(') + strict + QLatin1String(" OR (") + equal + QLatin1String(" AND ") +
           positionTerm(term + 1, place, direction, binds) + QLatin1String("))");
}
