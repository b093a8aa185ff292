#include "PageStore.h"

#include <QDataStream>
#include <QIODevice>

namespace {
void write(QDataStream& out, const ReportFont& font)
{
    out << font.family << font.pointSize << font.bold << font.italic << font.underline;
}

void read(QDataStream& in, ReportFont& font)
{
    in >> font.family >> font.pointSize >> font.bold >> font.italic >> font.underline;
}
} // namespace

void PageStore::append(const ReportPage& page)
{
    QByteArray bytes;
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
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(fonts.size());
        for (const ReportFont* font : fonts)
            write(out, *font);
        out << qint32(page.items.size());
        for (qsizetype i = 0; i < page.items.size(); ++i) {
            const PlacedItem& item = page.items.at(i);
            out << quint8(item.kind) << item.rect << item.text << fontOf.at(i);
            out << quint8(item.align) << item.color << item.fill << item.lineWidth << item.checked
                << qint8(item.variable ? int(*item.variable) : -1);
        }
    }
    // The fastest compression: pages repeat fonts and labels, which it catches well enough.
    QByteArray compressed = qCompress(bytes, 1);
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
    QDataStream in(qUncompress(m_pages.at(index)));
    qint32 fontCount = 0;
    in >> fontCount;
    QList<ReportFont> fonts(fontCount);
    for (ReportFont& font : fonts)
        read(in, font);
    qint32 count = 0;
    in >> count;
    page.items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        PlacedItem item;
        quint8 kind = 0;
        quint8 align = 0;
        qint8 variable = -1;
        quint16 font = 0;
        in >> kind >> item.rect >> item.text >> font;
        item.font = fonts.at(font);
        in >> align >> item.color >> item.fill >> item.lineWidth >> item.checked >> variable;
        item.kind = PlacedItem::Kind(kind);
        item.align = ReportAlign(align);
        if (variable >= 0)
            item.variable = SystemVariable(variable);
        page.items.append(std::move(item));
    }
    m_lastIndex = index;
    m_last = page;
    return page;
}
