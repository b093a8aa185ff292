#pragma once

#include "TableCheckProtocol.h"

#include <QString>

// Reads one tagged-value list element by element, checking each element's tag and value as
// it goes. Every refusal throws AppError naming the list and the element (counted from 1).
class ElementCursor
{
public:
    // `what` names the list in messages ("the field record of Components.DB").
    ElementCursor(const TblscnElement* first, qint32 lastIndex, QString what);

    qsizetype count() const { return m_count; }
    qsizetype remaining() const { return m_count - m_next; }
    // The tag and integer value of the next element, without reading it; the list must not be
    // exhausted.
    quint8 peekTag() const;
    qint32 peekInteger() const;

    qint32 integer();
    void expect(qint32 value); // an integer of exactly that value
    bool boolean();
    QString shortText(); // Latin-1
    void expectEmptyText();
    TblscnProcedure procedure();
    QString longText(); // UTF-8
    void expectEnd() const;

    void setWhat(const QString& what) { m_what = what; }
    // Refuses the list, naming the next element (or the list as a whole once it is read).
    [[noreturn]] void fail(const QString& detail) const;
    // Refuses the element just read.
    [[noreturn]] void failOnLast(const QString& detail);

private:
    const TblscnElement& take(quint8 tag);

    const TblscnElement* m_first;
    qsizetype m_count;
    qsizetype m_next = 0;
    QString m_what;
};
