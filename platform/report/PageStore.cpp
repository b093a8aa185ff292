#include "PageStore.h"

#include "core/AppError.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <zlib.h>

namespace {
// Pages are stored as plain bytes for this process alone, values copied as they lie in memory
// (a stream device would cost more than the compression). A page uses a handful of fonts and
// styles: each is written once and the items name it by number, so what is compressed is
// mostly positions and text.

// Everything of an item but its place and text.
struct ItemStyle
{
    quint8 kind = 0;
    quint16 font = 0;
    quint8 align = 0;
    QColor color;
    QColor fill;
    double lineWidth = 0;
    bool checked = false;
    qint8 variable = -1;

    bool operator==(const ItemStyle&) const = default;
};

ItemStyle styleOf(const PlacedItem& item, quint16 font)
{
    return {quint8(item.kind),  font,
            quint8(item.align), item.color,
            item.fill,          item.lineWidth,
            item.checked,       qint8(item.variable ? int(*item.variable) : -1)};
}

template <typename T> qsizetype indexIn(QList<T>& list, const T& value)
{
    const qsizetype found = list.indexOf(value);
    if (found >= 0)
        return found;
    list.append(value);
    return list.size() - 1;
}

bool isLatin1(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}

// Writes into a buffer sized beforehand: sizeOf() gives what put() will write.
class PageWriter
{
public:
    template <typename T> static qsizetype sizeOf(const T&)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        return qsizetype(sizeof(T));
    }
    // Latin-1 text takes a byte a character.
    static qsizetype sizeOf(const QString& text)
    {
        return sizeOf(qint32()) + text.size() * (isLatin1(text) ? 1 : qsizetype(sizeof(QChar)));
    }

    explicit PageWriter(qsizetype size) : m_bytes(size, Qt::Uninitialized), m_at(m_bytes.data()) {}

    template <typename T> void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value;
    }
    // The length's sign tells the two forms apart: negative for UTF-16.
    void put(const QString& text)
    {
        if (isLatin1(text)) {
            put(qint32(text.size()));
            for (const QChar c : text)
                *m_at++ = char(c.unicode());
        } else {
            put(qint32(-text.size()));
            const qsizetype bytes = text.size() * qsizetype(sizeof(QChar));
            std::memcpy(m_at, text.constData(), size_t(bytes));
            m_at += bytes;
        }
    }
    QByteArray take()
    {
        Q_ASSERT(m_at == m_bytes.data() + m_bytes.size());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char* m_at;
};

class PageReader
{
public:
    explicit PageReader(const QByteArray& bytes) : m_at(bytes.constData()) {}

    template <typename T> void get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
    }
    void get(QString& text)
    {
        qint32 size = 0;
        get(size);
        if (size >= 0) {
            text = QString::fromLatin1(m_at, size);
            m_at += size;
        } else {
            text = QString(reinterpret_cast<const QChar*>(m_at), -size);
            m_at += -size * qsizetype(sizeof(QChar));
        }
    }

private:
    const char* m_at;
};

// The fastest compression: pages repeat labels and positions, which it catches well enough.
constexpr int CompressionLevel = 1;

qsizetype sizeOf(const ReportFont& font)
{
    return PageWriter::sizeOf(font.family) + PageWriter::sizeOf(font.pointSize) + 3;
}

// Pages that wait before the compressor is woken for them.
constexpr qsizetype WakeAfterPages = 16;

// One compressor kept for every page: setting one up costs more than compressing a small page.
class Deflater
{
public:
    Deflater()
    {
        if (deflateInit(&m_stream, CompressionLevel) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The page's size, then its bytes compressed. Throws AppError if zlib fails.
    QByteArray compress(const QByteArray& bytes)
    {
        deflateReset(&m_stream);
        const qint32 size = qint32(bytes.size());
        QByteArray packed(qsizetype(sizeof size + deflateBound(&m_stream, uLong(size))),
                          Qt::Uninitialized);
        std::memcpy(packed.data(), &size, sizeof size);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
        m_stream.avail_in = uInt(size);
        m_stream.next_out = reinterpret_cast<Bytef*>(packed.data() + sizeof size);
        m_stream.avail_out = uInt(packed.size() - qsizetype(sizeof size));
        // With room for the bound, one call always finishes.
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            throw AppError(QStringLiteral("A report page could not be compressed."));
        packed.truncate(qsizetype(sizeof size + m_stream.total_out));
        packed.squeeze();
        return packed;
    }

private:
    z_stream m_stream{};
};

QByteArray packedPage(const ReportPage& page)
{
    QList<ReportFont> fonts;
    QList<ItemStyle> styles;
    QList<quint16> styleOf;
    styleOf.reserve(page.items.size());
    qsizetype size = 3 * PageWriter::sizeOf(qint32());
    for (const PlacedItem& item : page.items) {
        const quint16 font = quint16(indexIn(fonts, item.font));
        styleOf.append(quint16(indexIn(styles, ::styleOf(item, font))));
        size += PageWriter::sizeOf(quint16()) + PageWriter::sizeOf(item.rect) +
                PageWriter::sizeOf(item.text);
    }
    for (const ReportFont& font : fonts)
        size += sizeOf(font);
    size += styles.size() * PageWriter::sizeOf(ItemStyle());

    PageWriter out(size);
    out.put(qint32(fonts.size()));
    for (const ReportFont& font : fonts) {
        out.put(font.family);
        out.put(font.pointSize);
        out.put(font.bold);
        out.put(font.italic);
        out.put(font.underline);
    }
    out.put(qint32(styles.size()));
    for (const ItemStyle& style : styles)
        out.put(style);
    out.put(qint32(page.items.size()));
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        const PlacedItem& item = page.items.at(i);
        out.put(styleOf.at(i));
        out.put(item.rect);
        out.put(item.text);
    }
    return out.take();
}

ReportPage unpackedPage(const QByteArray& bytes)
{
    PageReader in(bytes);
    qint32 count = 0;
    in.get(count);
    QList<ReportFont> fonts(count);
    for (ReportFont& font : fonts) {
        in.get(font.family);
        in.get(font.pointSize);
        in.get(font.bold);
        in.get(font.italic);
        in.get(font.underline);
    }
    in.get(count);
    QList<ItemStyle> styles(count);
    for (ItemStyle& style : styles)
        in.get(style);
    in.get(count);
    ReportPage page;
    page.items.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        quint16 styleIndex = 0;
        in.get(styleIndex);
        const ItemStyle& style = styles.at(styleIndex);
        PlacedItem item;
        in.get(item.rect);
        in.get(item.text);
        item.kind = PlacedItem::Kind(style.kind);
        item.font = fonts.at(style.font);
        item.align = ReportAlign(style.align);
        item.color = style.color;
        item.fill = style.fill;
        item.lineWidth = style.lineWidth;
        item.checked = style.checked;
        if (style.variable >= 0)
            item.variable = SystemVariable(style.variable);
        page.items.append(std::move(item));
    }
    return page;
}
} // namespace

class PageStore::Inflater
{
public:
    Inflater()
    {
        if (inflateInit(&m_stream) != Z_OK)
            throw std::bad_alloc();
    }
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // What Deflater::compress() was given. Throws AppError for bytes it did not write.
    QByteArray expand(const QByteArray& packed)
    {
        qint32 size = 0;
        std::memcpy(&size, packed.constData(), sizeof size);
        QByteArray bytes(size, Qt::Uninitialized);
        inflateReset(&m_stream);
        m_stream.next_in =
            reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData())) + sizeof size;
        m_stream.avail_in = uInt(packed.size() - qsizetype(sizeof size));
        m_stream.next_out = reinterpret_cast<Bytef*>(bytes.data());
        m_stream.avail_out = uInt(size);
        if (inflate(&m_stream, Z_FINISH) != Z_STREAM_END || m_stream.total_out != uLong(size))
            throw AppError(QStringLiteral("A report page could not be read back."));
        return bytes;
    }

private:
    z_stream m_stream{};
};

// What the layout's thread and the compressing thread share, under `lock`.
struct PageStore::Shared
{
    struct Slot
    {
        QByteArray bytes;
        bool packed = false;
    };

    // Compresses the pages in order until told to stop. A page that cannot be compressed is
    // kept as it is: it costs memory, not correctness.
    void compressPages()
    {
        Deflater deflater;
        std::unique_lock guard(lock);
        for (;;) {
            pagesWaiting.wait(guard, [this] { return stopping || packedCount < slots.size(); });
            if (stopping)
                return;
            const QByteArray bytes = slots.at(packedCount).bytes; // shared, not copied
            guard.unlock();
            std::optional<QByteArray> packed;
            try {
                packed = deflater.compress(bytes);
            } catch (const std::exception&) {
            }
            guard.lock();
            if (packed) {
                compressedBytes += packed->size();
                slots[packedCount] = {std::move(*packed), true};
            } else {
                compressedBytes += bytes.size();
            }
            ++packedCount;
            roomMade.notify_all();
        }
    }

    std::mutex lock;
    std::condition_variable pagesWaiting;
    std::condition_variable roomMade;
    QList<Slot> slots;
    qsizetype packedCount = 0;
    qint64 compressedBytes = 0;
    bool stopping = false;
};

PageStore::PageStore()
    : m_shared(std::make_unique<Shared>()), m_inflater(std::make_unique<Inflater>()),
      m_worker([shared = m_shared.get()] { shared->compressPages(); })
{}

PageStore::~PageStore()
{
    {
        const std::lock_guard guard(m_shared->lock);
        m_shared->stopping = true;
    }
    m_shared->pagesWaiting.notify_all();
    m_worker.join();
}

void PageStore::append(const ReportPage& page)
{
    QByteArray bytes = packedPage(page);
    std::unique_lock guard(m_shared->lock);
    // A layout faster than the compression waits rather than piling up whole pages.
    m_shared->roomMade.wait(
        guard, [this] { return m_shared->slots.size() - m_shared->packedCount < MaxWaitingPages; });
    m_shared->slots.append({std::move(bytes), false});
    // Waking the compressor costs about as much as compressing a small page: it is woken once
    // a few pages wait, and compresses them in one go. The last few pages of a report may stay
    // as they are, which costs a little memory only.
    const bool wake = m_shared->slots.size() - m_shared->packedCount >= WakeAfterPages;
    guard.unlock();
    if (wake)
        m_shared->pagesWaiting.notify_one();
}

int PageStore::count() const
{
    const std::lock_guard guard(m_shared->lock);
    return int(m_shared->slots.size());
}

qint64 PageStore::bytes() const
{
    const std::lock_guard guard(m_shared->lock);
    return m_shared->compressedBytes;
}

ReportPage PageStore::page(int index) const
{
    if (index == m_lastIndex)
        return m_last;
    Shared::Slot slot;
    {
        const std::lock_guard guard(m_shared->lock);
        slot = m_shared->slots.at(index);
    }
    m_last = unpackedPage(slot.packed ? m_inflater->expand(slot.bytes) : slot.bytes);
    m_lastIndex = index;
    return m_last;
}
