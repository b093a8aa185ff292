#include "PageStore.h"

#include "WorkerFault.h"
#include "core/AppError.h"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <type_traits>
#include <vector>
#include <zlib.h>

namespace {
// Pages are stored as plain bytes for this process alone, values copied as they lie in memory
// (a stream device would cost more than the compression). A page uses a handful of styles and
// a few dozen distinct lengths: each is written once and the items name them by number, so an
// item is a few bytes besides its text, and the compressor, which costs by the byte, has a
// third of what the items would take written out whole.
//
// A page: the width of its numbers (1, 2 or 4 bytes), its styles, its lengths, then its items,
// each its style, the numbers of its rectangle's four lengths and its text.

// Everything of an item but its place and text. Its PlacedStyle is kept as long as the program
// runs, so its address stands for it. Compared byte by byte: it is cleared before its fields
// are set, so equal styles compare equal.
struct ItemStyle
{
    const PlacedStyle* style;
    quint8 kind;
    bool checked;
    qint8 variable;
};
static_assert(std::is_trivially_copyable_v<ItemStyle>);

ItemStyle styleOf(const PlacedItem& item)
{
    ItemStyle style;
    std::memset(static_cast<void*>(&style), 0, sizeof style);
    style.style = item.style;
    style.kind = quint8(item.kind);
    style.checked = item.checked;
    style.variable = qint8(item.variable ? int(*item.variable) : -1);
    return style;
}

bool sameStyle(const ItemStyle& a, const ItemStyle& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A text's bytes: Latin-1 takes a byte a character, anything else two.
qsizetype textBytes(const QString& text, bool& latin1)
{
    latin1 = true;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            latin1 = false;
            return text.size() * qsizetype(sizeof(QChar));
        }
    }
    return text.size();
}

constexpr qsizetype MaxCountBytes = 5;

// Writes into a buffer sized beforehand.
class PageWriter
{
public:
    explicit PageWriter(qsizetype size) : m_bytes(size, Qt::Uninitialized), m_at(m_bytes.data()) {}

    template <typename T> void put(const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value;
    }
    // Seven bits a byte, the lowest first: counts and text lengths are mostly below 128.
    void putCount(quint32 value)
    {
        while (value >= 0x80) {
            *m_at++ = char(quint8(value) | 0x80);
            value >>= 7;
        }
        *m_at++ = char(value);
    }
    void putIndex(quint32 value, int width)
    {
        if (width == 1)
            put(quint8(value));
        else if (width == 2)
            put(quint16(value));
        else
            put(value);
    }
    // The length's lowest bit tells the two forms apart: set for UTF-16.
    void putText(const QString& text, bool latin1)
    {
        putCount(quint32(text.size()) << 1 | (latin1 ? 0 : 1));
        if (latin1) {
            for (const QChar c : text)
                *m_at++ = char(c.unicode());
        } else {
            const qsizetype bytes = text.size() * qsizetype(sizeof(QChar));
            std::memcpy(m_at, text.constData(), size_t(bytes));
            m_at += bytes;
        }
    }
    QByteArray take()
    {
        Q_ASSERT(m_at <= m_bytes.data() + m_bytes.size());
        m_bytes.truncate(m_at - m_bytes.data());
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
    char* m_at;
};

class PageReader
{
public:
    explicit PageReader(const char* bytes) : m_at(bytes) {}

    template <typename T> void get(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
    }
    quint32 count()
    {
        quint32 value = 0;
        for (int shift = 0;; shift += 7) {
            const quint8 byte = quint8(*m_at++);
            value |= quint32(byte & 0x7F) << shift;
            if (byte < 0x80)
                return value;
        }
    }
    quint32 index(int width)
    {
        if (width == 1) {
            quint8 value = 0;
            get(value);
            return value;
        }
        if (width == 2) {
            quint16 value = 0;
            get(value);
            return value;
        }
        quint32 value = 0;
        get(value);
        return value;
    }
    void getText(QString& text)
    {
        const quint32 header = count();
        const qsizetype size = qsizetype(header >> 1);
        if (!(header & 1)) {
            text = QString::fromLatin1(m_at, size);
            m_at += size;
        } else {
            text = QString(reinterpret_cast<const QChar*>(m_at), size);
            m_at += size * qsizetype(sizeof(QChar));
        }
    }

private:
    const char* m_at;
};

// The distinct lengths of a page, each numbered by its first appearance. Looked up by their
// bits, so -0 and 0 stay apart and every length reads back exactly as it was.
class NumberTable
{
public:
    NumberTable() { resize(1024); }

    // Forgets the last page's lengths.
    void clear()
    {
        m_values.clear();
        if (++m_generation == 0) { // after four billion pages: start the marks afresh
            std::fill(m_marks.begin(), m_marks.end(), 0);
            m_generation = 1;
        }
    }
    quint32 indexOf(double value)
    {
        quint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (std::size_t slot = slotOf(bits);; slot = (slot + 1) & m_mask) {
            if (m_marks[slot] != m_generation) {
                m_marks[slot] = m_generation;
                m_bits[slot] = bits;
                m_indexes[slot] = quint32(m_values.size());
                m_values.push_back(value);
                if (m_values.size() * 2 > m_marks.size())
                    grow();
                return quint32(m_values.size() - 1);
            }
            if (m_bits[slot] == bits)
                return m_indexes[slot];
        }
    }
    const std::vector<double>& values() const { return m_values; }

private:
    // The product's top bits: lengths such as 4.5 or 10 have none but their top bits set, which
    // the lower bits of a product would not tell apart.
    std::size_t slotOf(quint64 bits) const
    {
        return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> m_shift);
    }
    void resize(std::size_t slots)
    {
        m_marks.assign(slots, 0);
        m_bits.assign(slots, 0);
        m_indexes.assign(slots, 0);
        m_mask = slots - 1;
        m_shift = 64 - std::countr_zero(slots);
        m_generation = 1;
    }
    // Twice the slots, the page's lengths so far put in again.
    void grow()
    {
        const std::vector<double> values = std::move(m_values);
        resize(m_marks.size() * 2);
        m_values.clear();
        for (const double value : values)
            indexOf(value);
    }

    std::vector<quint32> m_marks; // m_generation: the slot holds a length of this page
    std::vector<quint64> m_bits;
    std::vector<quint32> m_indexes;
    std::vector<double> m_values;
    std::size_t m_mask = 0;
    int m_shift = 64;
    quint32 m_generation = 1;
};

int indexWidth(std::size_t count)
{
    return count <= 0x100 ? 1 : count <= 0x10000 ? 2 : 4;
}

// Writes pages out for storage, keeping what it needs between pages so that a page costs no
// allocation beyond its bytes.
class PagePacker
{
public:
    QByteArray pack(const ReportPage& page);

private:
    quint32 styleIndex(const ItemStyle& style);

    NumberTable m_numbers;
    std::vector<ItemStyle> m_styles;
    std::size_t m_lastStyle = 0;
    // Per item: its style, its rectangle's four lengths and whether its text is Latin-1.
    struct Packed
    {
        quint32 style;
        quint32 rect[4];
        bool latin1;
    };
    std::vector<Packed> m_items;
};

// Items mostly come in runs of one style, or by turns of a few: the last one is tried first.
quint32 PagePacker::styleIndex(const ItemStyle& style)
{
    if (m_lastStyle < m_styles.size() && sameStyle(m_styles[m_lastStyle], style))
        return quint32(m_lastStyle);
    for (std::size_t i = 0; i < m_styles.size(); ++i) {
        if (sameStyle(m_styles[i], style)) {
            m_lastStyle = i;
            return quint32(i);
        }
    }
    m_styles.push_back(style);
    m_lastStyle = m_styles.size() - 1;
    return quint32(m_lastStyle);
}

QByteArray PagePacker::pack(const ReportPage& page)
{
    WorkerFault::reach(WorkerFault::Point::PackPage);
    m_numbers.clear();
    m_styles.clear();
    m_items.clear();
    m_items.reserve(std::size_t(page.items.size()));
    qsizetype textSize = 0;
    for (const PlacedItem& item : page.items) {
        Packed packed;
        packed.style = styleIndex(styleOf(item));
        packed.rect[0] = m_numbers.indexOf(item.rect.x());
        packed.rect[1] = m_numbers.indexOf(item.rect.y());
        packed.rect[2] = m_numbers.indexOf(item.rect.width());
        packed.rect[3] = m_numbers.indexOf(item.rect.height());
        textSize += MaxCountBytes + textBytes(item.text, packed.latin1);
        m_items.push_back(packed);
    }
    const std::vector<double>& numbers = m_numbers.values();
    const int width = indexWidth(std::max(m_styles.size(), numbers.size()));
    const qsizetype size = 1 + 3 * MaxCountBytes + qsizetype(numbers.size() * sizeof(double)) +
                           qsizetype(m_styles.size() * sizeof(ItemStyle)) + textSize +
                           page.items.size() * 5 * width;

    PageWriter out(size);
    out.put(quint8(width));
    out.putCount(quint32(m_styles.size()));
    for (const ItemStyle& style : m_styles)
        out.put(style);
    out.putCount(quint32(numbers.size()));
    for (const double number : numbers)
        out.put(number);
    out.putCount(quint32(page.items.size()));
    for (qsizetype i = 0; i < page.items.size(); ++i) {
        const Packed& packed = m_items[std::size_t(i)];
        out.putIndex(packed.style, width);
        for (const quint32 number : packed.rect)
            out.putIndex(number, width);
        out.putText(page.items.at(i).text, packed.latin1);
    }
    return out.take();
}

const QString Keeping = QStringLiteral("Keeping the report's pages");

// The fastest compression: pages repeat labels and positions, which it catches well enough.
constexpr int CompressionLevel = 1;

// Pages compressed together: setting up a compression and ending it cost about as much as a
// small page, and consecutive pages repeat each other's labels and values. A page is read back
// by expanding its chunk, which a preview paging through does once for all of them.
constexpr qsizetype PagesPerChunk = 16;

// Pages compressed together, and the size of all of them as written.
struct Chunk
{
    QByteArray packed;
    qsizetype size = 0;
};

// One compressor kept for every chunk: setting one up costs more than compressing a page.
class Deflater
{
public:
    Deflater()
    {
        WorkerFault::reach(WorkerFault::Point::StartCompressing);
        if (deflateInit(&m_stream, CompressionLevel) != Z_OK)
            throw std::bad_alloc();
    }
    ~Deflater() { deflateEnd(&m_stream); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    // The pages' bytes one after the other, compressed. Throws AppError if zlib fails.
    Chunk compress(const std::vector<QByteArray>& pages)
    {
        deflateReset(&m_stream);
        qsizetype size = 0;
        for (const QByteArray& page : pages)
            size += page.size();
        QByteArray packed(qsizetype(deflateBound(&m_stream, uLong(size))), Qt::Uninitialized);
        m_stream.next_out = reinterpret_cast<Bytef*>(packed.data());
        m_stream.avail_out = uInt(packed.size());
        for (const QByteArray& page : pages) {
            m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(page.constData()));
            m_stream.avail_in = uInt(page.size());
            while (m_stream.avail_in > 0) {
                if (deflate(&m_stream, Z_NO_FLUSH) != Z_OK)
                    throw AppError(QStringLiteral("A report page could not be compressed."));
            }
        }
        // With room for the bound, this finishes.
        if (deflate(&m_stream, Z_FINISH) != Z_STREAM_END)
            throw AppError(QStringLiteral("A report page could not be compressed."));
        packed.truncate(qsizetype(m_stream.total_out));
        packed.squeeze();
        return {std::move(packed), size};
    }

private:
    z_stream m_stream{};
};

ReportPage unpackedPage(const char* bytes)
{
    PageReader in(bytes);
    quint8 width = 0;
    in.get(width);
    QList<ItemStyle> styles(in.count());
    for (ItemStyle& style : styles)
        in.get(style);
    QList<double> numbers(in.count());
    for (double& number : numbers)
        in.get(number);
    const quint32 count = in.count();
    ReportPage page;
    page.items.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        const ItemStyle& style = styles.at(in.index(width));
        PlacedItem item;
        const double x = numbers.at(in.index(width));
        const double y = numbers.at(in.index(width));
        const double w = numbers.at(in.index(width));
        const double h = numbers.at(in.index(width));
        item.rect = QRectF(x, y, w, h);
        in.getText(item.text);
        item.style = style.style;
        item.kind = PlacedItem::Kind(style.kind);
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

    // The chunk's pages as written, expanded once for as long as its pages are asked for.
    // Throws AppError for bytes that Deflater did not write.
    const char* expand(const std::shared_ptr<const Chunk>& chunk)
    {
        if (chunk == m_chunk)
            return m_bytes.constData();
        m_chunk.reset();
        m_bytes.resize(chunk->size);
        inflateReset(&m_stream);
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk->packed.constData()));
        m_stream.avail_in = uInt(chunk->packed.size());
        m_stream.next_out = reinterpret_cast<Bytef*>(m_bytes.data());
        m_stream.avail_out = uInt(m_bytes.size());
        if (inflate(&m_stream, Z_FINISH) != Z_STREAM_END ||
            m_stream.total_out != uLong(chunk->size))
            throw AppError(QStringLiteral("A report page could not be read back."));
        m_chunk = chunk;
        return m_bytes.constData();
    }

private:
    z_stream m_stream{};
    std::shared_ptr<const Chunk> m_chunk;
    QByteArray m_bytes;
};

// What the layout's thread and the compressing threads share, under `lock`.
struct PageStore::Shared
{
    // A page as laid out until its chunk is compressed, then its place in the chunk (or its
    // bytes, when the chunk could not be compressed).
    struct Slot
    {
        ReportPage page;
        QByteArray bytes;
        std::shared_ptr<const Chunk> chunk;
        qsizetype offset = 0;
    };

    // Writes out and compresses the next chunk of pages waiting, chunk after chunk, until told
    // to stop. Several threads run this, each on a chunk of its own: chunks are independent, and
    // each lands in its own slots, so the pages stay in order. Pages that cannot be compressed
    // are kept written out: they cost memory, not correctness.
    void compressPages()
    {
        PagePacker packer;
        Deflater deflater;
        std::vector<ReportPage> pages;
        std::vector<QByteArray> bytes;
        std::unique_lock guard(lock);
        for (;;) {
            pagesWaiting.wait(
                guard, [this] { return stopping || slots.size() - claimedCount >= PagesPerChunk; });
            if (stopping)
                return;
            const qsizetype first = claimedCount;
            claimedCount += PagesPerChunk;
            pages.clear();
            for (qsizetype i = first; i < first + PagesPerChunk; ++i)
                pages.push_back(slots.at(i).page); // shared, not copied
            guard.unlock();
            bytes.clear();
            for (const ReportPage& page : pages)
                bytes.push_back(packer.pack(page));
            // Until their chunk is compressed, the pages are read back from their bytes: they
            // are freed now, their items still in this processor's caches from being written
            // out, rather than read from memory again once the compression has pushed them out.
            // They are freed here, off the threads that lay out and read.
            guard.lock();
            for (qsizetype i = 0; i < PagesPerChunk; ++i)
                slots[first + i] = {ReportPage(), bytes[std::size_t(i)], {}, 0};
            writtenCount += PagesPerChunk;
            roomMade.notify_all();
            guard.unlock();
            pages.clear();
            std::shared_ptr<const Chunk> chunk;
            try {
                chunk = std::make_shared<const Chunk>(deflater.compress(bytes));
            } catch (const std::exception&) {
            }
            guard.lock();
            qsizetype offset = 0;
            qsizetype index = first;
            for (const QByteArray& written : bytes) {
                Slot& slot = slots[index++];
                if (chunk) {
                    slot = {ReportPage(), QByteArray(), chunk, offset};
                    offset += written.size();
                } else {
                    compressedBytes += written.size(); // kept written out
                }
            }
            if (chunk)
                compressedBytes += chunk->packed.size();
        }
    }

    // A compressing thread's function: whatever fails ends the thread and reaches the layout's
    // next append(), since leaving the thread it would end the program. The pages a failed
    // thread had taken stay as they were laid out.
    void compress()
    {
        try {
            compressPages();
        } catch (...) {
            const std::exception_ptr error = WorkerFault::caught(Keeping);
            const std::lock_guard guard(lock);
            if (!failure)
                failure = error;
            roomMade.notify_all();
        }
    }

    // Pages laid out and not written out yet, whether a thread is at them or not.
    qsizetype whole() const { return slots.size() - writtenCount; }

    std::mutex lock;
    std::condition_variable pagesWaiting;
    std::condition_variable roomMade;
    QList<Slot> slots;
    qsizetype claimedCount = 0; // pages a thread has taken (whole chunks, from the first)
    qsizetype writtenCount = 0; // pages written out
    qint64 compressedBytes = 0;
    std::exception_ptr failure; // what ended a compressing thread
    bool stopping = false;
};

PageStore::PageStore()
    : m_shared(std::make_unique<Shared>()), m_inflater(std::make_unique<Inflater>())
{
    try {
        for (int i = 0; i < CompressingThreads; ++i) {
            WorkerFault::reach(WorkerFault::Point::StartThread);
            m_workers.emplace_back([shared = m_shared.get()] { shared->compress(); });
        }
    } catch (...) {
        const std::exception_ptr error = WorkerFault::caught(Keeping);
        // The threads started must be joined: a thread left joinable ends the program.
        stop();
        std::rethrow_exception(error);
    }
}

PageStore::~PageStore()
{
    stop();
}

void PageStore::stop()
{
    {
        const std::lock_guard guard(m_shared->lock);
        m_shared->stopping = true;
    }
    m_shared->pagesWaiting.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
    m_workers.clear();
}

void PageStore::append(ReportPage page)
{
    std::unique_lock guard(m_shared->lock);
    // A layout faster than the compression waits rather than piling up whole pages.
    m_shared->roomMade.wait(
        guard, [this] { return m_shared->failure || m_shared->whole() < MaxWaitingPages; });
    if (m_shared->failure)
        std::rethrow_exception(m_shared->failure);
    m_shared->slots.append({std::move(page), {}, {}, 0});
    // A compressing thread is woken as each chunk's pages are complete: one already woken, or
    // busy, takes the next waiting chunk without being woken again (each wake is a system call
    // on this thread). Chunks are claimed whole, so a chunk is complete as the count of pages
    // reaches a multiple of its size. The last few pages of a report may stay as they are,
    // which costs a little memory only.
    const bool wake = m_shared->slots.size() % PagesPerChunk == 0;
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
    if (slot.chunk)
        m_last = unpackedPage(m_inflater->expand(slot.chunk) + slot.offset);
    else if (!slot.bytes.isEmpty())
        m_last = unpackedPage(slot.bytes.constData());
    else
        m_last = slot.page;
    m_lastIndex = index;
    return m_last;
}
