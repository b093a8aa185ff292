/*
 * Walks a counted array of tagged elements front to back, with m_next as the only state that
 * moves. Every reader goes through take(), which checks the tag and advances; peekTag() and
 * peekInteger() look ahead without advancing. A refusal throws AppError built from the list's
 * name, the 1-based position of the next element and a detail. failOnLast steps back one element
 * so the message names the element just read.
 */
#include "ElementCursor.h"

#include "core/AppError.h"

#include <cstring>

namespace {

// Longer than any path the library is given; a text without a terminator within it is refused
// instead of being read on and on.
constexpr size_t MaxLongText = 4096;

QString tagName(quint8 tag)
{
    switch (tag) {
    case TBLSCN_TAG_INTEGER:
        return QStringLiteral("an integer");
    case TBLSCN_TAG_BOOLEAN:
        return QStringLiteral("a Boolean");
    case TBLSCN_TAG_SHORT_TEXT:
        return QStringLiteral("a short text");
    case TBLSCN_TAG_ADDRESS:
        return QStringLiteral("an address");
    case TBLSCN_TAG_LONG_TEXT:
        return QStringLiteral("a long text");
    }
    return QStringLiteral("tag %1").arg(tag);
}

} // namespace

ElementCursor::ElementCursor(const TblscnElement* first, qint32 lastIndex, QString what)
    : m_first(first), m_count(first != nullptr && lastIndex >= 0 ? qsizetype(lastIndex) + 1 : 0),
      m_what(std::move(what))
{}

void ElementCursor::fail(const QString& detail) const
{
    // Once every element has been read, no position is named.
    const QString where =
        m_next < m_count ? QStringLiteral(", element %1").arg(m_next + 1) : QString();
    throw AppError(QStringLiteral("The table check was given an invalid list: %1%2: %3.")
                       .arg(m_what, where, detail));
}

quint8 ElementCursor::peekTag() const
{
    if (m_next >= m_count)
        fail(QStringLiteral("the list ends too soon"));
    return m_first[m_next].tag;
}

qint32 ElementCursor::peekInteger() const
{
    // A non-integer element reads as 0 here; callers that care check the tag first.
    return peekTag() == TBLSCN_TAG_INTEGER ? m_first[m_next].value.integer : 0;
}

const TblscnElement& ElementCursor::take(quint8 tag)
{
    const quint8 found = peekTag();
    if (found != tag)
        fail(QStringLiteral("%1 where %2 belongs").arg(tagName(found), tagName(tag)));
    return m_first[m_next++];
}

qint32 ElementCursor::integer()
{
    return take(TBLSCN_TAG_INTEGER).value.integer;
}

void ElementCursor::expect(qint32 value)
{
    // For a non-integer element, found is set equal to value so the value message is skipped, and
    // integer() then refuses the element with a tag message.
    const qint32 found = peekTag() == TBLSCN_TAG_INTEGER ? peekInteger() : value;
    if (found != value)
        fail(QStringLiteral("%1 where %2 belongs").arg(found).arg(value));
    integer();
}

bool ElementCursor::boolean()
{
    const quint8 value = take(TBLSCN_TAG_BOOLEAN).value.boolean;
    // The Boolean byte must be 0 or 1; 2, for example, is refused.
    if (value > 1)
        failOnLast(QStringLiteral("a Boolean of value %1").arg(value));
    return value == 1;
}

QString ElementCursor::shortText()
{
    const unsigned char* text = take(TBLSCN_TAG_SHORT_TEXT).value.shortText;
    if (text == nullptr)
        failOnLast(QStringLiteral("a short text without an address"));
    // Byte 0 holds the length and the characters follow it, so a first byte of 3 reads three
    // Latin-1 characters starting at text + 1.
    return QString::fromLatin1(reinterpret_cast<const char*>(text + 1), text[0]);
}

void ElementCursor::expectEmptyText()
{
    if (!shortText().isEmpty())
        failOnLast(QStringLiteral("a text where an empty text belongs"));
}

TblscnProcedure ElementCursor::procedure()
{
    const TblscnProcedure procedure = take(TBLSCN_TAG_ADDRESS).value.procedure;
    if (procedure == nullptr)
        failOnLast(QStringLiteral("an address of nothing"));
    return procedure;
}

QString ElementCursor::longText()
{
    const char* text = take(TBLSCN_TAG_LONG_TEXT).value.longText;
    if (text == nullptr)
        failOnLast(QStringLiteral("a long text without an address"));
    const size_t length = strnlen(text, MaxLongText);
    // strnlen stops at MaxLongText, so a result of exactly 4096 means no terminator within the
    // limit; the longest text accepted is 4095 bytes.
    if (length == MaxLongText)
        failOnLast(QStringLiteral("a long text of more than %1 bytes").arg(MaxLongText - 1));
    return QString::fromUtf8(text, qsizetype(length));
}

void ElementCursor::failOnLast(const QString& detail)
{
    // take has already advanced m_next, so stepping back makes fail name the element just read.
    --m_next;
    fail(detail);
}

void ElementCursor::expectEnd() const
{
    if (m_next < m_count)
        fail(QStringLiteral("the list goes on past its end"));
}
