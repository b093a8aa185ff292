#include "ReportLayout.h"

#include "LineBreaker.h"
#include "core/AppError.h"
#include "ui/DateBox.h"

#include <QHash>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <numeric>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
constexpr double Epsilon = 1e-6;

// Asks for the cache lines of `bytes` bytes from `from` ahead of their use (to be written, when
// `ForWriting`).
template <bool ForWriting = false> void prefetch(const void* from, std::size_t bytes)
{
    constexpr std::size_t CacheLine = 64;
    const char* at = static_cast<const char*>(from);
    for (std::size_t offset = 0; offset < bytes; offset += CacheLine) {
#if defined(__x86_64__) || defined(__i386__)
        // Compilers for the baseline x86 processor turn a prefetch for writing into one for
        // reading, which leaves the line to be claimed again when written. PREFETCHW claims it;
        // processors without it take it as a no-op.
        if constexpr (ForWriting) {
            asm volatile("prefetchw %0" : : "m"(*(at + offset)));
            continue;
        }
#endif
        __builtin_prefetch(at + offset, ForWriting ? 1 : 0);
    }
}

// The items of the page being filled, handed on as the page's list once it is full. Its room
// is memory that the threads compressing pages freed, or new: writing into it waits for each
// cache line unless the line was asked for ahead. The body's rows are laid out onto it where
// they stay (StripItems); other strips put whole are moved to it as they lie in memory; the
// room of the next strip is asked for while that strip is laid out.
class PageItems
{
public:
    qsizetype size() const { return m_items.size; }
    // Room for `count` more items.
    void reserve(qsizetype count)
    {
        const qsizetype needed = m_items.size + count;
        if (needed > m_items.constAllocatedCapacity())
            grow(needed);
    }
    // Copies or moves the item to the end of the page.
    template <typename Item> PlacedItem& append(Item&& item)
    {
        reserve(1);
        // The room a few items on is asked for ahead, so that writing an item seldom waits for
        // its memory.
        constexpr qsizetype Ahead = 8;
        if (m_items.size + Ahead < m_items.constAllocatedCapacity()) {
            prefetch<true>(m_items.data() + m_items.size + Ahead, sizeof(PlacedItem));
        }
        PlacedItem* at = m_items.data() + m_items.size;
        new (at) PlacedItem(std::forward<Item>(item));
        ++m_items.size;
        return *at;
    }
    // Moves every item of the strip to the end of the page, its top moved down by `down`. The
    // strip keeps the items without their texts, whose references the page holds now.
    void takeAll(QList<PlacedItem>& items, double down)
    {
        reserve(items.size());
        PlacedItem* to = m_items.data() + m_items.size;
        for (PlacedItem& item : items) {
            item.rect.translate(0, down);
            std::memcpy(static_cast<void*>(to++), static_cast<const void*>(&item), sizeof item);
            item.text.data_ptr().d = nullptr;
        }
        m_items.size += items.size();
        prefetchRoom(items.size());
    }
    // Asks for the room of `count` more items, as the next strip is laid out.
    void prefetchRoom(qsizetype count) const
    {
        const qsizetype ahead = std::min(count, m_items.constAllocatedCapacity() - m_items.size);
        prefetch<true>(m_items.data() + m_items.size, std::size_t(ahead) * sizeof(PlacedItem));
    }
    PlacedItem* data() { return m_items.data(); }
    const PlacedItem* data() const { return m_items.data(); }
    // Drops the items from `size` on.
    void truncate(qsizetype size)
    {
        std::destroy(m_items.data() + size, m_items.data() + m_items.size);
        m_items.size = size;
    }
    // The page's list; the next page starts with room for `room` items.
    QList<PlacedItem> take(qsizetype room)
    {
        QList<PlacedItem> page(std::exchange(m_items, {}));
        reserve(room);
        return page;
    }

private:
    // Rarely, as pages hold about as many items each: room for `needed` items.
    Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void grow(qsizetype needed)
    {
        const qsizetype capacity = m_items.constAllocatedCapacity();
        QArrayDataPointer<PlacedItem> bigger(
            QTypedArrayData<PlacedItem>::allocate(std::max(needed, 2 * capacity)));
        // Items are relocatable: moved as bytes, and the old room freed without them.
        if (m_items.size > 0)
            std::memcpy(static_cast<void*>(bigger.data()), static_cast<const void*>(m_items.data()),
                        std::size_t(m_items.size) * sizeof(PlacedItem));
        bigger.size = std::exchange(m_items.size, 0);
        m_items = std::move(bigger);
    }

    QArrayDataPointer<PlacedItem> m_items;
};

// A strip's items: in a list of its own, or, for a band laid out straight onto the page being
// filled (Layouter::band()), the page's last items from where the band began. Those stay where
// they are when the strip fits the page whole, as most rows of a list do, rather than being
// copied there.
class StripItems
{
public:
    StripItems() = default;
    StripItems(const StripItems& other) : m_own(other.begin(), other.end()) {}
    StripItems(StripItems&& other) noexcept
        : m_own(std::move(other.m_own)), m_page(std::exchange(other.m_page, nullptr)),
          m_from(other.m_from)
    {}
    // Items still on the page (a band that threw) leave it with the strip.
    ~StripItems() { clear(); }
    StripItems& operator=(const StripItems& other)
    {
        if (this != &other)
            *this = StripItems(other);
        return *this;
    }
    StripItems& operator=(StripItems&& other) noexcept
    {
        clear();
        m_own = std::move(other.m_own);
        m_page = std::exchange(other.m_page, nullptr);
        m_from = other.m_from;
        return *this;
    }

    qsizetype size() const { return m_page ? m_page->size() - m_from : m_own.size(); }
    bool isEmpty() const { return size() == 0; }
    PlacedItem* begin() { return m_page ? m_page->data() + m_from : m_own.data(); }
    PlacedItem* end() { return begin() + size(); }
    const PlacedItem* begin() const { return m_page ? m_page->data() + m_from : m_own.data(); }
    const PlacedItem* end() const { return begin() + size(); }
    const PlacedItem* cbegin() const { return begin(); }
    const PlacedItem* cend() const { return end(); }
    PlacedItem& operator[](qsizetype index) { return begin()[index]; }
    const PlacedItem& at(qsizetype index) const { return begin()[index]; }

    void reserve(qsizetype count)
    {
        if (m_page)
            m_page->reserve(count - size());
        else
            m_own.reserve(count);
    }
    // A new item made where it stays, from an element's prototype.
    PlacedItem& emplaceBack(const PlacedItem& prototype)
    {
        return m_page ? m_page->append(prototype) : m_own.emplaceBack(prototype);
    }
    void append(PlacedItem&& item)
    {
        if (m_page)
            m_page->append(std::move(item));
        else
            m_own.append(std::move(item));
    }
    void clear()
    {
        if (m_page)
            m_page->truncate(m_from);
        else
            m_own.clear();
    }

    // The list the strip's own items are in, for them to be moved out.
    QList<PlacedItem>& own() { return m_own; }
    bool onPage() const { return m_page != nullptr; }
    // The next items go onto the page, after those it has. The strip must have none.
    void layOnto(PageItems& page)
    {
        m_page = &page;
        m_from = page.size();
    }
    // The items stay on the page as they are; the strip has none.
    void leaveOnPage() { m_page = nullptr; }
    // The items go off the page into the strip's own list.
    void takeOffPage()
    {
        PageItems* page = std::exchange(m_page, nullptr);
        m_own.reserve(page->size() - m_from);
        for (PlacedItem* at = page->data() + m_from; at != page->data() + page->size(); ++at)
            m_own.append(std::move(*at));
        page->truncate(m_from);
    }

private:
    QList<PlacedItem> m_own;
    PageItems* m_page = nullptr;
    qsizetype m_from = 0;
};

struct Strip;

// A list's rows between `from` and `to`: a page break inside them repeats the list's heading
// at the top of the next page.
struct RepeatedHeading
{
    double from = 0;
    double to = 0;
    std::shared_ptr<const Strip> heading;
};

// Laid-out content of unbounded length: items with y measured from the strip's top (x already
// on the page), and the heights at which it may be broken across pages.
struct Strip
{
    double height = 0;
    StripItems items;
    QList<double> cuts;              // ascending, inside (0, height)
    QList<RepeatedHeading> headings; // outer lists before the lists inside them

    void append(Strip part, bool cutBefore) { insert(std::move(part), height, cutBefore); }

    // Empty, its room kept for the next band.
    void clear()
    {
        height = 0;
        items.clear();
        cuts.clear();
        headings.clear();
    }

    // Adds `part` with its top at `top`, without changing the height. Its items are moved
    // (a strip passed as a copy costs a copy).
    void insert(Strip part, double top, bool cutBefore = false)
    {
        if (cutBefore && height > Epsilon && part.height > Epsilon)
            cuts.append(height);
        if (items.isEmpty() && top == 0) {
            items = std::move(part.items);
        } else {
            for (PlacedItem& item : part.items) {
                item.rect.translate(0, top);
                items.append(std::move(item));
            }
        }
        for (double cut : part.cuts)
            cuts.append(top + cut);
        for (RepeatedHeading repeated : part.headings) {
            repeated.from += top;
            repeated.to += top;
            headings.append(std::move(repeated));
        }
        height = std::max(height, top + part.height);
    }
};

// Texts the items print, kept in buffers of the layout's own that the items share. An item
// sharing a row's text instead would count its reference on a buffer the reading thread made
// and frees, from the layout's thread and again from the thread that frees the page: each such
// count is a cache line passed between processors.
//
// Nor are the references counted one by one: each is a locked instruction, which waits for
// every write before it to reach memory (the page's items among them). A new buffer's count
// is raised by far more than it can ever be shared; the texts handed out take no reference of
// their own, and renew() lowers the count to what they hold, all at once. Until then the count
// cannot fall to 0 whatever texts are dropped, so every page must leave the layout's thread
// after a renew().
class TextStore
{
public:
    TextStore() = default;
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;
    ~TextStore() { renew(); }

    // Where a text of `size` units may be written, to be taken with take().
    char16_t* room(qsizetype size)
    {
        if (m_buffer.d_ptr() == nullptr || m_used + size + 1 > m_buffer.constAllocatedCapacity())
            startBuffer(size);
        return m_buffer.data() + m_used;
    }
    // The text of `size` units written at room().
    QString take(qsizetype size)
    {
        char16_t* at = m_buffer.data() + m_used;
        at[size] = 0; // as a QString's own text is ended
        m_used += size + 1;
        ++m_handedOut;
        return QString(QString::DataPointer(m_buffer.d_ptr(), at, size));
    }
    QString keep(const QString& text)
    {
        const qsizetype size = text.size();
        std::memcpy(room(size), text.constData(), std::size_t(size) * sizeof(char16_t));
        return take(size);
    }

    // Gives the texts handed out their references, and puts the next text into a new buffer.
    // A page's texts are best kept apart from those of the pages before it, whose references
    // the threads that free them count down meanwhile.
    void renew()
    {
        if (m_buffer.d_ptr() != nullptr)
            m_buffer.d_ptr()->ref_.fetchAndAddRelaxed(int(m_handedOut) - Unclaimed);
        m_buffer = {};
        m_handedOut = 0;
    }

private:
    // A buffer for the next texts, the first of `size` units; about one a page.
    Q_DECL_COLD_FUNCTION Q_NEVER_INLINE void startBuffer(qsizetype size)
    {
        renew();
        m_buffer = QString(std::max(BufferUnits, size + 1), Qt::Uninitialized).data_ptr();
        m_buffer.d_ptr()->ref_.fetchAndAddRelaxed(Unclaimed);
        m_used = 0;
    }

    // About a page's texts a buffer. Each text takes a unit at least (its NUL), so a buffer
    // hands out fewer texts than it has units.
    static constexpr qsizetype BufferUnits = 2048;
    static constexpr int Unclaimed = std::numeric_limits<int>::max() / 2;
    QString::DataPointer m_buffer;
    qsizetype m_used = 0;
    qsizetype m_handedOut = 0;
};

// Writes dates as QDate::toString() writes them in a format of two-digit days and months,
// four-digit years and separators, as the date boxes' formats are, without parsing the format
// for each date: the format's text with the day's digits put in.
class DateWriter
{
public:
    explicit DateWriter(const QString& format)
    {
        for (qsizetype at = 0; at < format.size();) {
            const QChar c = format.at(at);
            qsizetype run = 1;
            while (at + run < format.size() && format.at(at + run) == c)
                ++run;
            if (c.isLetter() || c == QLatin1Char('\'')) {
                qsizetype* field = c == QLatin1Char('d') && run == 2   ? &m_day
                                   : c == QLatin1Char('M') && run == 2 ? &m_month
                                   : c == QLatin1Char('y') && run == 4 ? &m_year
                                                                       : nullptr;
                if (!field || *field >= 0)
                    return; // anything else is for Qt to write
                *field = m_text.size();
            }
            for (qsizetype i = 0; i < run; ++i)
                m_text.append(c.unicode());
            at += run;
        }
        m_usable = true;
    }

    // The size of every date's text; 0 when the format is not one this writes.
    qsizetype size() const { return m_usable ? m_text.size() : 0; }
    // Writes the date's size() units; false, with nothing written, for a year before 1 or after
    // 9999, whose text Qt writes otherwise.
    bool write(const QDate& date, char16_t* out) const
    {
        const qint64 julianDay = date.toJulianDay();
        if (julianDay < FirstDay || julianDay > LastDay)
            return false;
        // The Gregorian calendar's day, month and year of a day counted from 1 March of year
        // 0, in its cycles of 400 years (which QDate's calendar follows before 1582 as well).
        const qint64 days = julianDay - MarchOfYear0;
        const qint64 era = days / 146097;
        const qint64 ofEra = days - era * 146097;
        const qint64 yearOfEra = (ofEra - ofEra / 1460 + ofEra / 36524 - ofEra / 146096) / 365;
        const qint64 ofYear = ofEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        const qint64 fromMarch = (5 * ofYear + 2) / 153;
        const int day = int(ofYear - (153 * fromMarch + 2) / 5 + 1);
        const int month = int(fromMarch < 10 ? fromMarch + 3 : fromMarch - 9);
        const int year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
        std::memcpy(out, m_text.constData(), std::size_t(m_text.size()) * sizeof(char16_t));
        if (m_day >= 0)
            twoDigits(out + m_day, day);
        if (m_month >= 0)
            twoDigits(out + m_month, month);
        if (m_year >= 0) {
            twoDigits(out + m_year, year / 100);
            twoDigits(out + m_year + 2, year % 100);
        }
        return true;
    }

private:
    static constexpr qint64 FirstDay = 1721426;     // 1 January 1
    static constexpr qint64 LastDay = 5373484;      // 31 December 9999
    static constexpr qint64 MarchOfYear0 = 1721120; // 1 March 0 (1 BC)

    static void twoDigits(char16_t* out, int value)
    {
        out[0] = char16_t(u'0' + value / 10);
        out[1] = char16_t(u'0' + value % 10);
    }

    QVarLengthArray<char16_t, 16> m_text;
    qsizetype m_day = -1;
    qsizetype m_month = -1;
    qsizetype m_year = -1;
    bool m_usable = false;
};

// The current row of each dataset the band sits in, innermost first.
struct RowContext
{
    const QString& dataset; // the report's own text, which outlives the row
    int row;
    const RowContext* outer;
};

// Drops the cuts that would pass through an item, so only whole lines and bands are split.
// Apart from the bands that call it: most have no cuts, and its code would only crowd theirs
// out of the processor's caches.
Q_NEVER_INLINE void keepCleanCuts(Strip& strip)
{
    QList<QPair<double, double>> spans;
    spans.reserve(strip.items.size());
    for (const PlacedItem& item : strip.items)
        spans.append({item.rect.top(), item.rect.bottom()});
    std::sort(spans.begin(), spans.end());
    std::sort(strip.cuts.begin(), strip.cuts.end());

    QList<double> clean;
    qsizetype next = 0;
    double lowestBottom = 0; // of the items that start above the cut
    for (double cut : strip.cuts) {
        while (next < spans.size() && spans.at(next).first < cut - Epsilon)
            lowestBottom = std::max(lowestBottom, spans.at(next++).second);
        if (cut > Epsilon && cut < strip.height - Epsilon && lowestBottom <= cut + Epsilon &&
            (clean.isEmpty() || cut > clean.last() + Epsilon))
            clean.append(cut);
    }
    strip.cuts = clean;
}

// One element's share of its band: its items, cuts and headings, from its own top.
struct ElementSpan
{
    qsizetype items = 0;
    qsizetype cuts = 0;
    qsizetype headings = 0;
    double height = 0;
};

// What the layout keeps of a band from one row to the next, so that each row costs only
// what differs from the last.
struct BandPlan
{
    // Where an element's field lies in the data, found once per batch rather than by name for
    // every row: `dataset` is the text of the dataset it was found for (the row context's
    // dataset shares its text with the section's, so the address tells it apart).
    struct FieldPlace
    {
        bool checked = false;
        const QChar* dataset = nullptr;
        const DataTable* table = nullptr;
        int column = -1;
    };
    struct ElementPlan
    {
        // The element's item as every row places it, but for its left edge, top and text; a
        // label's text fitted to its width, as it never changes.
        std::optional<PlacedItem> prototype;
        double lineHeight = -1; // measured when first needed
        FieldPlace place;
        // Short values last found to be one line as they stand (LineBreaker::isOneLine()):
        // columns repeat their values, and measuring is most of what a value costs. Kept as
        // characters of their own, so that remembering one counts no reference.
        struct Remembered
        {
            qsizetype size = -1;
            std::array<char16_t, 32> text;
        };
        std::array<Remembered, 2> oneLine;
        std::size_t nextOneLine = 0;

        bool knownOneLine(const QString& value) const
        {
            const auto* chars = reinterpret_cast<const char16_t*>(value.constData());
            for (const Remembered& known : oneLine) {
                if (known.size == value.size() && sameChars(known.text.data(), chars, known.size))
                    return true;
            }
            return false;
        }
        // Short texts compared in place, four characters at a time: most differ early, and a
        // call to memcmp() costs more than the comparing.
        static bool sameChars(const char16_t* a, const char16_t* b, qsizetype size)
        {
            qsizetype at = 0;
            for (; at + 4 <= size; at += 4) {
                quint64 left = 0;
                quint64 right = 0;
                std::memcpy(&left, a + at, sizeof left);
                std::memcpy(&right, b + at, sizeof right);
                if (left != right)
                    return false;
            }
            for (; at < size; ++at) {
                if (a[at] != b[at])
                    return false;
            }
            return true;
        }
        void rememberOneLine(const QString& value)
        {
            Remembered& known = oneLine[nextOneLine];
            if (value.size() > qsizetype(known.text.size()))
                return;
            known.size = value.size();
            std::memcpy(known.text.data(), value.constData(),
                        std::size_t(known.size) * sizeof(char16_t));
            nextOneLine = (nextOneLine + 1) % oneLine.size();
        }
    };

    // For each element, the index of the element it shifts relative to (-1 for none).
    QVector<int> references;
    // The elements that shift, each after the one it shifts relative to.
    QVector<int> shiftOrder;
    double designedBottom = 0; // of the lowest element
    QVector<ElementPlan> elements;
    qsizetype items = 0; // placed the last time, to reserve as many the next
    // Each row's element spans (one more for the band's end) and shifts (0 for elements that
    // shift relative to none), kept for the next row's.
    std::vector<ElementSpan> spans;
    std::vector<double> shifts;
};

class Layouter
{
public:
    Layouter(const ReportDefinition& report, const TextMeasurer& measurer,
             const LayoutContext& context)
        : m_report(report), m_measurer(measurer), m_context(context),
          m_dates(DateBox::standardFormat(context.locale))
    {}

    // The data the next bands read; it must outlive them.
    void setData(const ReportData& data)
    {
        m_data = &data;
        for (auto& [band, plan] : m_plans) {
            for (BandPlan::ElementPlan& element : plan.elements)
                element.place = {};
        }
    }

    Strip band(const ReportBand& band, double left, const RowContext* rows)
    {
        Strip strip;
        layOut(band, left, rows, strip);
        return strip;
    }
    // Lays the band out into `strip`, which is empty (its items may go onto a page:
    // StripItems::layOnto()).
    void layOut(const ReportBand& band, double left, const RowContext* rows, Strip& strip);
    Strip section(const ReportSection& section, double left, const RowContext* outer);
    // Gives the texts laid out so far their references (see TextStore), the next going into
    // a new buffer: at each new page, and before pages leave this thread.
    void renewTexts() { m_texts.renew(); }
    // The body's master rows; every row when the body has no master link.
    QList<int> bodyRows(const ReportSection& body) const { return m_data->rows(body.dataset, -1); }

private:
    // Appends the element's items to `strip`, their tops from the element's top, and its cuts
    // and headings the same; returns its height.
    double element(const ReportElement& element, BandPlan::ElementPlan& plan, double left,
                   const RowContext* rows, Strip& strip);
    // The lines of a field's value that is not one line as it stands, or that is printed
    // within the element's text; and a memo's. Apart from element(), as most values are one
    // line: their code would only crowd its out of the processor's caches.
    Q_NEVER_INLINE double wrappedField(const ReportElement& element, BandPlan::ElementPlan& plan,
                                       double left, const QString& value, Strip& strip);
    Q_NEVER_INLINE double memo(const ReportElement& element, BandPlan::ElementPlan& plan,
                               double left, const RowContext* rows, Strip& strip);
    // The sub-report's rows, for the same reason apart.
    Q_NEVER_INLINE double subReport(const ReportElement& element, double left,
                                    const RowContext* rows, Strip& strip);
    // The first `count` lines of m_lines one under the other, their texts moved to their items;
    // growing ones let the band grow and break between them. Returns the element's height.
    double textLines(const ReportElement& element, BandPlan::ElementPlan& plan, double left,
                     qsizetype count, bool grow, Strip& strip);
    // The field's value in the current row; null when there is none here.
    const QVariant* value(const ReportElement& element, BandPlan::FieldPlace& place,
                          const RowContext* rows);
    // The value's text as a field prints it: the value's own, a date's as printed before, or
    // `made` set to it (a date's text in m_texts).
    const QString& displayText(const QVariant* value, QString& made);
    BandPlan& planOf(const ReportBand& band);
    // Apart from planOf(), as each band needs it once.
    Q_NEVER_INLINE BandPlan& newPlan(const ReportBand& band);
    PlacedItem& item(PlacedItem::Kind kind, const ReportElement& element,
                     BandPlan::ElementPlan& plan, double left, Strip& strip);
    double lineHeight(const ReportElement& element, BandPlan::ElementPlan& plan);

    const ReportDefinition& m_report;
    const ReportData* m_data = nullptr;
    const TextMeasurer& m_measurer;
    const LayoutContext& m_context;
    // By band; a plan stays where it is while others are added (a sub-report's band is
    // planned inside its parent's).
    std::unordered_map<const ReportBand*, BandPlan> m_plans;
    // Dates as printed, in the slot of their Julian day: long reports print the same few
    // thousand dates over and over, and the locale is slow to format them. A slot holds the
    // date last printed there; the dates of two centuries each have a slot of their own.
    struct DateText
    {
        qint64 day = std::numeric_limits<qint64>::min();
        QString text;
    };
    static constexpr std::size_t DateSlots = 1 << 16;
    std::vector<DateText> m_dateTexts; // for dates m_dates does not write
    DateWriter m_dates;
    QStringList m_lines; // a value's lines, kept for its room
    TextStore m_texts;
};

const QString& Layouter::displayText(const QVariant* value, QString& made)
{
    if (!value)
        return made;
    // Read without a call: a row's values are mostly texts and dates.
    const QMetaType type = value->data_ptr().type();
    if (type == QMetaType::fromType<QString>())
        return *static_cast<const QString*>(value->constData());
    if (type != QMetaType::fromType<QDate>())
        return made = ReportLayout::displayText(*value, m_context.locale);
    const QDate& date = *static_cast<const QDate*>(value->constData());
    if (!date.isValid())
        return made = ReportLayout::displayText(*value, m_context.locale);
    if (const qsizetype size = m_dates.size()) {
        if (m_dates.write(date, m_texts.room(size)))
            return made = m_texts.take(size);
    }
    if (m_dateTexts.empty())
        m_dateTexts.resize(DateSlots);
    const qint64 day = date.toJulianDay();
    DateText& slot = m_dateTexts[std::size_t(quint64(day) % DateSlots)];
    if (slot.day != day) {
        slot.text = ReportLayout::displayText(*value, m_context.locale);
        slot.day = day;
    }
    return slot.text;
}

// A new item of the element at the end of the strip, at the element's top.
PlacedItem& Layouter::item(PlacedItem::Kind kind, const ReportElement& element,
                           BandPlan::ElementPlan& plan, double left, Strip& strip)
{
    if (!plan.prototype) {
        PlacedItem& placed = plan.prototype.emplace();
        placed.kind = kind;
        placed.rect = QRectF(0, 0, element.rect.width(), element.rect.height());
        PlacedStyle style;
        style.font = element.font;
        style.align = element.align;
        style.color = element.color;
        style.fill = element.fill;
        style.lineWidth = element.lineWidth;
        placed.style = PlacedStyle::of(style);
        if (element.kind == ElementKind::Label)
            placed.text =
                LineBreaker::fit(element.text, element.rect.width(), element.font, m_measurer);
        else if (element.kind == ElementKind::Image)
            placed.text = element.text;
        else if (element.kind == ElementKind::SystemVariable)
            placed.variable = element.variable;
    }
    PlacedItem& placed = strip.items.emplaceBack(*plan.prototype);
    placed.rect.moveLeft(left + element.rect.left());
    return placed;
}

double Layouter::lineHeight(const ReportElement& element, BandPlan::ElementPlan& plan)
{
    if (plan.lineHeight < 0)
        plan.lineHeight = m_measurer.lineHeight(element.font);
    return plan.lineHeight;
}

const QVariant* Layouter::value(const ReportElement& element, BandPlan::FieldPlace& place,
                                const RowContext* rows)
{
    if (!place.checked) {
        if (!element.dataset.isEmpty() && !m_data->contains(element.dataset))
            throw AppError(
                QStringLiteral("The report has no dataset \"%1\".").arg(element.dataset));
        place.checked = true;
    }
    const RowContext* current = rows;
    if (!element.dataset.isEmpty()) {
        while (current && current->dataset != element.dataset)
            current = current->outer;
    }
    if (!current) // no current row here (a page header, or a band outside its dataset)
        return nullptr;
    if (place.dataset != current->dataset.constData() || !place.table) {
        const DataTable& table = m_data->table(current->dataset);
        const int column = table.column(element.field);
        if (column < 0)
            throw AppError(QStringLiteral("The report's dataset \"%1\" has no field \"%2\".")
                               .arg(current->dataset, element.field));
        place.dataset = current->dataset.constData();
        place.table = &table;
        place.column = column;
    }
    return &place.table->row(current->row).at(place.column);
}

double Layouter::element(const ReportElement& element, BandPlan::ElementPlan& plan, double left,
                         const RowContext* rows, Strip& strip)
{
    double height = element.rect.height();
    const double width = element.rect.width();
    switch (element.kind) {
    case ElementKind::Label:
        if (!element.text.isEmpty()) // else nothing to print; the element keeps its space
            item(PlacedItem::Kind::Text, element, plan, left, strip);
        break;
    case ElementKind::Field: {
        QString made;
        const QString& value = displayText(this->value(element, plan.place, rows), made);
        if (element.text.isEmpty()) {
            // Most values are one line as they stand: the item takes the value's text whole,
            // not through the line breaker's list.
            bool oneLine = plan.knownOneLine(value);
            if (!oneLine && LineBreaker::isOneLine(value, width, element.font, m_measurer)) {
                oneLine = true;
                plan.rememberOneLine(value);
            }
            if (oneLine) {
                const double lineHeight = this->lineHeight(element, plan);
                PlacedItem& line = item(PlacedItem::Kind::Text, element, plan, left, strip);
                line.rect.setTop(0);
                line.rect.setHeight(lineHeight);
                // Texts made here are the layout's own already.
                line.text = &value == &made ? std::move(made) : m_texts.keep(value);
                height = std::max(element.rect.height(), lineHeight);
                break;
            }
        }
        height = wrappedField(element, plan, left, value, strip);
        break;
    }
    case ElementKind::Memo:
        height = memo(element, plan, left, rows, strip);
        break;
    case ElementKind::CheckBox: {
        const QVariant* checked = value(element, plan.place, rows);
        item(PlacedItem::Kind::CheckBox, element, plan, left, strip).checked =
            checked && ReportLayout::isTrue(*checked);
        break;
    }
    case ElementKind::Rule:
        item(PlacedItem::Kind::Rule, element, plan, left, strip);
        break;
    case ElementKind::Shape:
        item(PlacedItem::Kind::Frame, element, plan, left, strip);
        break;
    case ElementKind::Image:
        item(PlacedItem::Kind::Image, element, plan, left, strip);
        break;
    case ElementKind::SystemVariable:
        item(PlacedItem::Kind::Text, element, plan, left, strip);
        break;
    case ElementKind::SubReport:
        height = subReport(element, left, rows, strip);
        break;
    }
    return height;
}

double Layouter::subReport(const ReportElement& element, double left, const RowContext* rows,
                           Strip& strip)
{
    if (!element.subReport)
        return 0;
    Strip part = section(*element.subReport, left + element.rect.left(), rows);
    const double height = part.height;
    strip.insert(std::move(part), 0);
    return height;
}

double Layouter::wrappedField(const ReportElement& element, BandPlan::ElementPlan& plan,
                              double left, const QString& value, Strip& strip)
{
    m_lines.clear();
    if (element.text.isEmpty()) {
        // A value wider than its element wraps onto further lines rather than losing its end;
        // its own line breaks are blanks.
        LineBreaker::wrapJoined(value, element.rect.width(), element.font, m_measurer, m_lines);
    } else {
        QString text = value;
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        text.replace(QLatin1Char('\r'), QLatin1Char(' '));
        text = QString(element.text).replace(QLatin1String("%1"), text);
        LineBreaker::wrap(text, element.rect.width(), element.font, m_measurer, m_lines);
    }
    return textLines(element, plan, left, m_lines.size(), true, strip);
}

double Layouter::memo(const ReportElement& element, BandPlan::ElementPlan& plan, double left,
                      const RowContext* rows, Strip& strip)
{
    QString made;
    const QString& text = element.field.isEmpty()
                              ? element.text
                              : displayText(value(element, plan.place, rows), made);
    m_lines.clear();
    LineBreaker::wrap(text, element.rect.width(), element.font, m_measurer, m_lines);
    qsizetype count = m_lines.size();
    if (!element.stretch)
        count = std::min(count,
                         qsizetype((element.rect.height() + Epsilon) / lineHeight(element, plan)));
    return textLines(element, plan, left, count, element.stretch, strip);
}

double Layouter::textLines(const ReportElement& element, BandPlan::ElementPlan& plan, double left,
                           qsizetype count, bool grow, Strip& strip)
{
    const double lineHeight = this->lineHeight(element, plan);
    for (qsizetype i = 0; i < count; ++i) {
        PlacedItem& line = item(PlacedItem::Kind::Text, element, plan, left, strip);
        line.rect.setTop(double(i) * lineHeight);
        line.rect.setHeight(lineHeight);
        line.text = std::move(m_lines[i]);
        if (i > 0 && grow)
            strip.cuts.append(double(i) * lineHeight);
    }
    return grow ? std::max(element.rect.height(), double(count) * lineHeight)
                : element.rect.height();
}

// The band's plan, made the first time: its shift references are checked then.
BandPlan& Layouter::planOf(const ReportBand& band)
{
    const auto found = m_plans.find(&band);
    if (found != m_plans.end())
        return found->second;
    return newPlan(band);
}

BandPlan& Layouter::newPlan(const ReportBand& band)
{
    QHash<QString, int> byName;
    for (int i = 0; i < band.elements.size(); ++i) {
        if (!band.elements.at(i).name.isEmpty())
            byName.insert(band.elements.at(i).name, i);
    }
    QVector<int> references(band.elements.size(), -1);
    for (int i = 0; i < band.elements.size(); ++i) {
        const QString& target = band.elements.at(i).shiftRelativeTo;
        if (target.isEmpty())
            continue;
        if (!byName.contains(target))
            throw AppError(QStringLiteral("A report element shifts relative to \"%1\", which "
                                          "its band does not have.")
                               .arg(target));
        references[i] = byName.value(target);
    }
    for (int i = 0; i < references.size(); ++i) {
        int steps = 0;
        for (int at = references.at(i); at >= 0; at = references.at(at)) {
            if (++steps > references.size())
                throw AppError(QStringLiteral("The report's elements shift relative to each "
                                              "other in a circle (\"%1\").")
                                   .arg(band.elements.at(i).shiftRelativeTo));
        }
    }
    BandPlan& plan = m_plans[&band];
    // By the length of their chains of references, so each comes after the one it names.
    QVector<std::pair<int, int>> byDepth;
    for (int i = 0; i < references.size(); ++i) {
        int depth = 0;
        for (int at = references.at(i); at >= 0; at = references.at(at))
            ++depth;
        if (depth > 0)
            byDepth.append({depth, i});
    }
    std::sort(byDepth.begin(), byDepth.end());
    for (const auto& [depth, i] : byDepth)
        plan.shiftOrder.append(i);
    for (const ReportElement& element : band.elements)
        plan.designedBottom = std::max(plan.designedBottom, element.rect.bottom());
    plan.references = std::move(references);
    plan.elements.resize(band.elements.size());
    plan.spans.resize(std::size_t(band.elements.size()) + 1);
    plan.shifts.assign(std::size_t(band.elements.size()), 0);
    return plan;
}

void Layouter::layOut(const ReportBand& band, double left, const RowContext* rows, Strip& strip)
{
    BandPlan& plan = planOf(band);
    const qsizetype count = band.elements.size();
    // Each element's items go straight to the band's strip, their tops from the element's
    // own; once every element's height is known, each is moved down to its place. A band
    // inside one of its own elements (a sub-report's) has a plan of its own, so the plan's
    // spans and shifts serve one band at a time.
    strip.items.reserve(plan.items);
    ElementSpan* const spans = plan.spans.data();
    for (qsizetype i = 0; i < count; ++i) {
        spans[i] = {strip.items.size(), strip.cuts.size(), strip.headings.size(), 0};
        spans[i].height = element(band.elements.at(i), plan.elements[i], left, rows, strip);
    }
    spans[count] = {strip.items.size(), strip.cuts.size(), strip.headings.size(), 0};

    // An element moves down by as much as the one it names moved and grew (or up, when that
    // one shrank, like a sub-report with fewer rows than its placeholder).
    double* const shifts = plan.shifts.data();
    for (const int i : std::as_const(plan.shiftOrder)) {
        const int reference = plan.references.at(i);
        shifts[i] =
            shifts[reference] + spans[reference].height - band.elements.at(reference).rect.height();
    }

    double actualBottom = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double top = band.elements.at(i).rect.top() + shifts[i];
        if (top != 0) {
            for (qsizetype at = spans[i].items; at < spans[i + 1].items; ++at)
                strip.items[at].rect.translate(0, top);
            for (qsizetype at = spans[i].cuts; at < spans[i + 1].cuts; ++at)
                strip.cuts[at] += top;
            for (qsizetype at = spans[i].headings; at < spans[i + 1].headings; ++at) {
                strip.headings[at].from += top;
                strip.headings[at].to += top;
            }
        }
        // A list may start on the next page, its heading with it.
        if (band.elements.at(i).kind == ElementKind::SubReport)
            strip.cuts.append(top);
        actualBottom = std::max(actualBottom, top + spans[i].height);
    }
    // The space designed under the lowest element stays under it when the band grows.
    const double padding = std::max(0.0, band.height - plan.designedBottom);
    strip.height = std::max(band.height, actualBottom + padding);
    if (!strip.cuts.isEmpty())
        keepCleanCuts(strip);
    plan.items = strip.items.size();
}

Strip Layouter::section(const ReportSection& section, double left, const RowContext* outer)
{
    Strip strip = band(section.title, left, outer);
    if (section.dataset.isEmpty()) {
        strip.append(band(section.detail, left, outer), true);
    } else {
        // A detail section follows the current row of its master, wherever that is.
        int masterRow = -1;
        const QString master = m_data->masterOf(section.dataset);
        for (const RowContext* at = outer; at && !master.isEmpty(); at = at->outer) {
            if (at->dataset == master) {
                masterRow = at->row;
                break;
            }
        }
        const QList<int> rows = master.isEmpty() || masterRow >= 0
                                    ? m_data->rows(section.dataset, masterRow)
                                    : QList<int>();
        const double rowsTop = strip.height;
        // Above the repeated title, the line that says whose list continues.
        Strip repeated = band(section.continuation, left, outer);
        repeated.append(strip, false);
        repeated.cuts.clear();
        auto heading = std::make_shared<const Strip>(repeated);
        bool first = true;
        for (int row : rows) {
            const RowContext current{section.dataset, row, outer};
            // The title keeps its first row with it.
            strip.append(band(section.detail, left, &current), !first);
            first = false;
        }
        if (rowsTop > Epsilon && strip.height > rowsTop + Epsilon)
            strip.headings.prepend({rowsTop, strip.height, heading});
    }
    strip.append(band(section.summary, left, outer), true);
    return strip;
}

// The lowest item top in (from, to] that no item passes through.
std::optional<double> lastCleanTop(const Strip& strip, double from, double to)
{
    QList<double> tops;
    for (const PlacedItem& item : strip.items) {
        const double top = item.rect.top();
        if (top > from + Epsilon && top <= to + Epsilon)
            tops.append(top);
    }
    std::sort(tops.begin(), tops.end(), std::greater<double>());
    for (double top : tops) {
        const bool clean =
            std::none_of(strip.items.cbegin(), strip.items.cend(), [top](const PlacedItem& item) {
                return item.rect.top() < top - Epsilon && item.rect.bottom() > top + Epsilon;
            });
        if (clean)
            return top;
    }
    return std::nullopt;
}

// Places strips on pages, breaking them at their cuts, and hands each page on once it is full.
class Paginator
{
public:
    Paginator(const ReportDefinition& report, Strip title, Strip header, Strip footer)
        : m_report(report), m_title(std::move(title)), m_header(std::move(header)),
          m_footer(std::move(footer))
    {
        startPage();
    }

    // Takes the strip's items, leaving it to be cleared (Strip::clear()). A strip laid out onto
    // the page being filled (pageItems()) stays there when it fits whole.
    void place(Strip& strip);
    PageItems& pageItems() { return m_items; }
    // The last page joins the finished ones.
    void finish() { m_done.append({m_items.take(0)}); }
    QList<ReportPage> takePages() { return std::exchange(m_done, {}); }
    int pagesStarted() const { return m_started; }

private:
    // place() for a strip that is not laid out onto the page or does not fit it whole.
    Q_NEVER_INLINE void placeAcross(Strip& strip);
    void startPage();
    void repeatHeadings(const Strip& strip, double at);
    void put(const Strip& strip, double from, double to, double atY);
    // As put(), moving the items out of the strip: each part of it is put once. `byTop` is
    // empty or the strip's items sorted by top (sortByTop()).
    void take(Strip& strip, QList<qsizetype>& byTop, double from, double to, double atY);
    static void sortByTop(const Strip& strip, QList<qsizetype>& byTop);
    template <typename StripType>
    void putItems(StripType& strip, double from, double to, double atY);

    const ReportDefinition& m_report;
    Strip m_title;
    Strip m_header;
    Strip m_footer;
    PageItems m_items; // of the page being filled
    QList<ReportPage> m_done;
    int m_started = 0;
    qsizetype m_mostItems = 0; // on a page so far, a row laid onto it and taken off counted
    double m_y = 0;
    double m_bottom = 0;
    bool m_bodyEmpty = true;
};

void Paginator::put(const Strip& strip, double from, double to, double atY)
{
    putItems(strip, from, to, atY);
}

void Paginator::take(Strip& strip, QList<qsizetype>& byTop, double from, double to, double atY)
{
    if (byTop.isEmpty()) {
        const bool whole =
            std::all_of(strip.items.cbegin(), strip.items.cend(), [&](const PlacedItem& item) {
                const double top = item.rect.top();
                return top >= from - Epsilon && top < to - Epsilon;
            });
        // A strip put whole is not broken again: its items need not keep their places.
        if (whole)
            m_items.takeAll(strip.items.own(), atY - from);
        else
            putItems(strip, from, to, atY);
        return;
    }
    const auto topOf = [&strip](qsizetype index) { return strip.items.at(index).rect.top(); };
    const auto above = [&](qsizetype index, double y) { return topOf(index) < y; };
    const auto first = std::lower_bound(byTop.cbegin(), byTop.cend(), from - Epsilon, above);
    const auto last = std::lower_bound(first, byTop.cend(), to - Epsilon, above);
    // In the strip's own order, as the unbroken strip puts them.
    QList<qsizetype> chosen(first, last);
    std::sort(chosen.begin(), chosen.end());
    for (qsizetype index : chosen)
        m_items.append(std::move(strip.items[index])).rect.translate(0, atY - from);
}

// The strip's items by their tops, so that each page of a long strip finds its own items
// without passing all the others.
void Paginator::sortByTop(const Strip& strip, QList<qsizetype>& byTop)
{
    if (!byTop.isEmpty())
        return;
    byTop.resize(strip.items.size());
    std::iota(byTop.begin(), byTop.end(), qsizetype(0));
    std::stable_sort(byTop.begin(), byTop.end(), [&strip](qsizetype a, qsizetype b) {
        return strip.items.at(a).rect.top() < strip.items.at(b).rect.top();
    });
}

// Copies the items of a const strip, moves those of one the caller gives up.
template <typename StripType>
void Paginator::putItems(StripType& strip, double from, double to, double atY)
{
    for (auto& placed : strip.items) {
        const double top = placed.rect.top();
        if (top < from - Epsilon || top >= to - Epsilon)
            continue;
        // A taken item keeps its rectangle (moving leaves it): later breaks of the strip still
        // read it.
        m_items.append(std::move(placed)).rect.translate(0, atY - from);
    }
}

void Paginator::startPage()
{
    if (m_started > 0) {
        m_mostItems = std::max(m_mostItems, m_items.size());
        // Pages of a report hold about as many items each: room for as many as the fullest
        // page so far spares moving a page's items as it grows past the page before.
        m_done.append({m_items.take(m_mostItems)});
    }
    ++m_started;
    const double margin = m_report.margin;
    m_y = margin;
    if (m_started == 1) {
        put(m_title, 0, m_title.height + 1, m_y);
        m_y += m_title.height;
    }
    put(m_header, 0, m_header.height + 1, m_y);
    m_y += m_header.height;
    const double footerTop = m_report.paper.height() - margin - m_footer.height;
    put(m_footer, 0, m_footer.height + 1, footerTop);
    m_bottom = footerTop;
    m_bodyEmpty = true;
}

void Paginator::place(Strip& strip)
{
    if (strip.items.onPage()) {
        // Where take() would put a strip that fits whole: its items moved down to the page's
        // next free line, in their own order. Anything else goes off the page and on as any
        // other strip.
        const double height = strip.height;
        const bool fits =
            height > Epsilon && height <= m_bottom - m_y + Epsilon &&
            std::all_of(strip.items.cbegin(), strip.items.cend(), [height](const PlacedItem& item) {
                const double top = item.rect.top();
                return top >= -Epsilon && top < height + 1 - Epsilon;
            });
        if (fits) {
            for (PlacedItem& item : strip.items)
                item.rect.translate(0, m_y);
            m_items.prefetchRoom(strip.items.size());
            strip.items.leaveOnPage();
            m_y += height;
            m_bodyEmpty = false;
            return;
        }
        // The next pages get room for a row laid out onto them before it is taken off again,
        // so that the last row of each does not make them grow.
        m_mostItems = std::max(m_mostItems, m_items.size());
        strip.items.takeOffPage();
    }
    placeAcross(strip);
}

// Apart from place(), as for most rows it is not needed, and its code would only crowd theirs
// out of the processor's caches.
void Paginator::placeAcross(Strip& strip)
{
    QList<qsizetype> byTop; // sorted once the strip is broken across pages
    double offset = 0;
    while (strip.height - offset > Epsilon) {
        const double available = m_bottom - m_y;
        if (strip.height - offset <= available + Epsilon) {
            take(strip, byTop, offset, strip.height + 1, m_y);
            m_y += strip.height - offset;
            m_bodyEmpty = false;
            return;
        }
        // The lowest cut that still fits on this page.
        const auto after =
            std::upper_bound(strip.cuts.cbegin(), strip.cuts.cend(), offset + available + Epsilon);
        std::optional<double> cut;
        if (after != strip.cuts.cbegin() && *(after - 1) > offset + Epsilon)
            cut = *(after - 1);
        if (!cut && !m_bodyEmpty) {
            startPage();
            continue;
        }
        if (!cut) {
            // Not even a fresh page holds the next run of items meant to stay together: break
            // it between items after all, or, failing that, at the page's foot, so that the
            // report still ends.
            cut = lastCleanTop(strip, offset, offset + available);
            if (!cut)
                cut = offset + std::max(available, 1.0);
        }
        sortByTop(strip, byTop);
        take(strip, byTop, offset, *cut, m_y);
        offset = *cut;
        startPage();
        repeatHeadings(strip, offset);
    }
}

// Under the page header, the heading of every list whose rows go on past the break at `at`,
// outer lists first. The page counts as empty still, so a row too tall for it is broken.
void Paginator::repeatHeadings(const Strip& strip, double at)
{
    for (const RepeatedHeading& repeated : strip.headings) {
        if (at > repeated.from + Epsilon && at < repeated.to - Epsilon) {
            put(*repeated.heading, 0, repeated.heading->height + 1, m_y);
            m_y += repeated.heading->height;
        }
    }
}

// Asks for the memory of a row's values ahead of its use.
void prefetchValues(const QVector<QVariant>& values)
{
    prefetch(values.constData(), std::size_t(values.size()) * sizeof(QVariant));
}

// Asks for the texts of a row's values ahead of their use (their starts and ends: most are
// short), the values themselves being at hand (prefetchValues()).
void prefetchTexts(const QVector<QVariant>& values)
{
    for (const QVariant& value : values) {
        if (value.data_ptr().type() == QMetaType::fromType<QString>()) {
            const QString& text = *static_cast<const QString*>(value.constData());
            __builtin_prefetch(text.constData());
            __builtin_prefetch(text.constData() + text.size());
        }
    }
}
} // namespace

struct ReportPager::State
{
    State(const ReportDefinition& report, const TextMeasurer& measurer,
          const LayoutContext& context)
        : report(report), layouter(report, measurer, context)
    {}

    const ReportDefinition& report;
    Layouter layouter;
    std::unique_ptr<Paginator> paginator; // from the first body row on
    // Each body row in turn, laid out onto the page (Paginator::place()); before the paginator
    // goes, so that a row a fault left on the page leaves it first.
    Strip row;
    bool finished = false;
};

ReportPager::ReportPager(const ReportDefinition& report, const TextMeasurer& measurer,
                         const LayoutContext& context)
    : m_state(std::make_unique<State>(report, measurer, context))
{}

ReportPager::~ReportPager() = default;

void ReportPager::place(const ReportData& data)
{
    State& state = *m_state;
    const ReportSection& body = state.report.body;
    Layouter& layouter = state.layouter;
    layouter.setData(data);
    const QList<int> rows = body.dataset.isEmpty() ? QList<int>{-1} : layouter.bodyRows(body);
    if (rows.isEmpty())
        return;
    const double left = state.report.margin;
    if (!state.paginator)
        state.paginator =
            std::make_unique<Paginator>(state.report, layouter.band(body.title, left, nullptr),
                                        layouter.band(state.report.pageHeader, left, nullptr),
                                        layouter.band(state.report.pageFooter, left, nullptr));
    // The rows' values were written by the thread that read them: asked for ahead, they are
    // at hand when their row is laid out.
    const DataTable* table = body.dataset.isEmpty() ? nullptr : &data.table(body.dataset);
    const qsizetype count = rows.size();
    int pages = state.paginator->pagesStarted();
    for (qsizetype at = 0; at < count; ++at) {
        const int row = rows.at(at);
        if (table && at + 3 < count)
            prefetchValues(table->row(rows.at(at + 3)));
        if (table && at + 1 < count)
            prefetchTexts(table->row(rows.at(at + 1)));
        const RowContext current{body.dataset, row, nullptr};
        state.row.clear();
        state.row.items.layOnto(state.paginator->pageItems());
        layouter.layOut(body.detail, left, row < 0 ? nullptr : &current, state.row);
        state.paginator->place(state.row);
        if (state.paginator->pagesStarted() != pages) {
            pages = state.paginator->pagesStarted();
            layouter.renewTexts();
        }
    }
}

void ReportPager::finish(const ReportData& data)
{
    State& state = *m_state;
    if (state.finished)
        return;
    state.finished = true;
    if (!state.paginator) { // an empty master dataset: one blank page
        m_blank = true;
        return;
    }
    state.layouter.setData(data);
    Strip summary = state.layouter.band(state.report.body.summary, state.report.margin, nullptr);
    state.paginator->place(summary);
    state.paginator->finish();
}

QList<ReportPage> ReportPager::takePages()
{
    // The pages' texts get their references before the pages leave this thread.
    m_state->layouter.renewTexts();
    QList<ReportPage> pages =
        m_state->paginator ? m_state->paginator->takePages() : QList<ReportPage>();
    if (std::exchange(m_blank, false))
        pages.append(ReportPage());
    return pages;
}

namespace ReportLayout {

ReportDocument layout(const ReportDefinition& report, const ReportData& data,
                      const TextMeasurer& measurer, const LayoutContext& context)
{
    ReportPager pager(report, measurer, context);
    pager.place(data);
    pager.finish(data);
    QList<ReportPage> pages = pager.takePages();
    const int count = int(pages.size());
    for (int index = 0; index < count; ++index)
        fillVariables(pages[index], index + 1, count, measurer, context);
    return ReportDocument(report.title, report.paper, pages);
}

void fillVariables(ReportPage& page, int number, int count, const TextMeasurer& measurer,
                   const LayoutContext& context)
{
    for (PlacedItem& item : page.items) {
        if (item.variable)
            item.text = LineBreaker::fit(variableText(*item.variable, number, count, context),
                                         item.rect.width(), item.style->font, measurer);
        item.variable.reset();
    }
}

namespace {
// Dates print as the date boxes show them, so a heading, the rows under it and the date of
// printing all read alike.
QString dateTimeText(const QDateTime& value, const QLocale& locale)
{
    return value.date().toString(DateBox::standardFormat(locale)) + QLatin1Char(' ') +
           locale.toString(value.time(), QLocale::ShortFormat);
}
} // namespace

QString displayText(const QVariant& value, const QLocale& locale)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(DateBox::standardFormat(locale));
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime(), locale);
    case QMetaType::QTime:
        return locale.toString(value.toTime(), QLocale::ShortFormat);
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

bool isTrue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toLongLong() != 0;
    default:
        return value.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
}

QString variableText(SystemVariable variable, int page, int pageCount, const LayoutContext& context)
{
    switch (variable) {
    case SystemVariable::PrintDateTime:
        return dateTimeText(context.printedAt, context.locale);
    case SystemVariable::PageNumberOfCount:
        // While the pages are still being laid out, their count is not known yet.
        return pageCount < 0 ? QStringLiteral("Page %1 of \u2026").arg(page)
                             : QStringLiteral("Page %1 of %2").arg(page).arg(pageCount);
    }
    return {};
}

} // namespace ReportLayout
