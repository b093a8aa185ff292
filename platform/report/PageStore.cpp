#include "PageStore.h"

#include <cstring>
#include <type_traits>

namespace {
// Pages are stored as plain bytes for this process alone: written and read back field by field,
// values copied as they lie in memory (a stream device would cost more than the compression).
class PageWriter
{
public:
    template <typename T> void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes.append(reinterpret_cast<const char*>(&value), qsizetype(sizeof value));
    }
    void put(const QString& text)
    {
        put(qint32(text.size()));
        bytes.append(reinterpret_cast<const char*>(text.constData()),
                     text.size() * qsizetype(sizeof(QChar)));
    }
    void put(const ReportFont& font)
    {
        put(font.family);
        put(font.pointSize);
        put(font.bold);
        put(font.italic);
        put(font.underline);
    }

    QByteArray bytes;
};

class PageReader
{
public:
    explicit PageReader(const QByteArray& bytes) : m_bytes(bytes) {}

    template <typename T> void get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(&value, m_bytes.constData() + m_at, sizeof value);
        m_at += qsizetype(sizeof value);
    }
    void get(QString& text)
    {
        qint32 size = 0;
        get(size);
        text = QString(reinterpret_cast<const QChar*>(m_bytes.constData() + m_at), size);
        m_at += size * qsizetype(sizeof(QChar));
    }
    void get(ReportFont& font)
    {
        get(font.family);
        get(font.pointSize);
        get(font.bold);
        get(font.italic);
        get(font.underline);
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_at = 0;
};
} // namespace

void PageStore::append(const ReportPage& page)
{
    // A page uses a handful of fonts: each is written once, the items name it by number.
    QList<const ReportFont*> fonts;
    QList<quint16> fontOf;
    fontOf.reserve(page.items.size());
    for (const PlacedItem& item : page.items) {
        qsizetype index = 0;
        while (index < fonts.size() && !(*fonts.at(index) == item.font))
            ++index;
        if (index == fonts.size())
            fonts.append(&item.font);
        fontOf.append(quint16(index));
    }
    PageWriter out;
    out.bytes.reserve(page.items.size() * 96);
    out.put(qint32(fonts.size()));
    for (const ReportFont* font : fonts)
        out.put(*font);
    out.put(qint32(page.items.size()));
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        const PlacedItem& item = page.items.at(i);
        out.put(quint8(item.kind));
        out.put(item.rect);
        out.put(item.text);
        out.put(fontOf.at(i));
        out.put(quint8(item.align));
        out.put(item.color);
        out.put(item.fill);
        out.put(item.lineWidth);
        out.put(item.checked);
        out.put(qint8(item.variable ? int(*item.variable) : -1));
    }
    // The fastest compression: pages repeat fonts and labels, which it catches well enough.
    QByteArray compressed = qCompress(out.bytes, 1);
    // The compressor's buffer is as large as the page was; only what it wrote is kept.
    compressed.squeeze();
    m_bytes += compressed.size();
    m_pages.append(std::move(compressed));
}

ReportPage PageStore::page(int index) const
{
    if (index == m_lastIndex)
        return m_last;
    ReportPage page;
    const QByteArray bytes = qUncompress(m_pages.at(index));
    PageReader in(bytes);
    qint32 fontCount = 0;
    in.get(fontCount);
    QList<ReportFont> fonts(fontCount);
    for (ReportFont& font : fonts)
        in.get(font);
    qint32 count = 0;
    in.get(count);
    page.items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        PlacedItem item;
        quint8 kind = 0;
        quint8 align = 0;
        quint16 font = 0;
        qint8 variable = -1;
        in.get(kind);
        in.get(item.rect);
        in.get(item.text);
        in.get(font);
        in.get(align);
        in.get(item.color);
        in.get(item.fill);
        in.get(item.lineWidth);
        in.get(item.checked);
        in.get(variable);
        item.kind = PlacedItem::Kind(kind);
        item.font = fonts.at(font);
        item.align = ReportAlign(align);
        if (variable >= 0)
            item.variable = SystemVariable(variable);
        page.items.append(std::move(item));
    }
    m_lastIndex = index;
    m_last = page;
    return page;
}
