#pragma once

#include "TableCheckProtocol.h"

#include <QByteArray>
#include <QString>
#include <deque>
#include <vector>

// A tagged-value list under construction, owning the texts its elements point at. The list and
// every address in it stay valid while the object lives and is not appended to.
class TaggedValueList
{
public:
    TaggedValueList() = default;
    TaggedValueList(const TaggedValueList&) = delete;
    TaggedValueList& operator=(const TaggedValueList&) = delete;

    TaggedValueList& integer(qint32 value);
    TaggedValueList& boolean(bool value);
    // Latin-1 characters, at most 255; throws AppError for a longer text.
    TaggedValueList& shortText(const QString& text);
    TaggedValueList& procedure(TblscnProcedure procedure);
    // UTF-8, zero-terminated.
    TaggedValueList& longText(const QString& text);

    const TblscnElement* first() const { return m_elements.data(); }
    // The index of the last element; -1 for an empty list.
    qint32 lastIndex() const { return qint32(m_elements.size()) - 1; }

private:
    TaggedValueList& append(TblscnElement element);

    std::vector<TblscnElement> m_elements;
    std::deque<QByteArray> m_texts; // a deque never moves what it holds
};
