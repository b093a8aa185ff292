/*
 * Builds a tagged-value list one element at a time. Each typed method fills a zeroed
 * TblscnElement's value union and tag, then append pushes it and returns the list so calls can be
 * chained. A text is first copied into m_texts, and the element keeps only a pointer into that
 * stored copy.
 */
#include "TaggedValueList.h"

#include "core/AppError.h"

TaggedValueList& TaggedValueList::append(TblscnElement element)
{
    m_elements.push_back(element);
    return *this;
}

TaggedValueList& TaggedValueList::integer(qint32 value)
{
    TblscnElement e{};
    e.value.integer = value;
    e.tag = TBLSCN_TAG_INTEGER;
    return append(e);
}

TaggedValueList& TaggedValueList::boolean(bool value)
{
    TblscnElement e{};
    e.value.boolean = value ? 1 : 0;
    e.tag = TBLSCN_TAG_BOOLEAN;
    return append(e);
}

TaggedValueList& TaggedValueList::shortText(const QString& text)
{
    const QByteArray characters = text.toLatin1();
    // The limit is 255 because the length is kept in a single leading byte.
    if (characters.size() > 255)
        throw AppError(QStringLiteral("The text \"%1\" is longer than 255 characters.").arg(text));
    // The stored copy starts with its length byte, so "abc" is kept as the byte 3 followed by abc.
    // The pointer stays valid as more texts are added, because a deque's emplace_back moves no
    // existing entry.
    const QByteArray& stored = m_texts.emplace_back(char(characters.size()) + characters);
    TblscnElement e{};
    e.value.shortText = reinterpret_cast<const unsigned char*>(stored.constData());
    e.tag = TBLSCN_TAG_SHORT_TEXT;
    return append(e);
}

TaggedValueList& TaggedValueList::procedure(TblscnProcedure procedure)
{
    TblscnElement e{};
    e.value.procedure = procedure;
    e.tag = TBLSCN_TAG_ADDRESS;
    return append(e);
}

TaggedValueList& TaggedValueList::longText(const QString& text)
{
    const QByteArray& stored = m_texts.emplace_back(text.toUtf8());
    TblscnElement e{};
    e.value.longText = stored.constData(); // QByteArray keeps a terminating zero
    e.tag = TBLSCN_TAG_LONG_TEXT;
    return append(e);
}
