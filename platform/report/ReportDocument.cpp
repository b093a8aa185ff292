#include "ReportDocument.h"

#include "ReportLayout.h"
#include "core/AppError.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <type_traits>

namespace {
// Lengths and colours compare as they are stored, so that a kept style is the very one asked
// for: -0 and 0, or two forms of one colour, stay apart. A colour is its form and five 16-bit
// values; the two bytes after them are padding.
static_assert(std::is_trivially_copyable_v<QColor> && sizeof(QColor) == 16);
constexpr std::size_t ColourBytes = sizeof(int) + 5 * sizeof(quint16);

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameColour(const QColor& a, const QColor& b)
{
    return std::memcmp(static_cast<const void*>(&a), static_cast<const void*>(&b), ColourBytes) ==
           0;
}

bool sameStyle(const PlacedStyle& a, const PlacedStyle& b)
{
    return a.font.family == b.font.family && sameBits(a.font.pointSize, b.font.pointSize) &&
           a.font.bold == b.font.bold && a.font.italic == b.font.italic &&
           a.font.underline == b.font.underline && a.align == b.align &&
           sameColour(a.color, b.color) && sameColour(a.fill, b.fill) &&
           sameBits(a.lineWidth, b.lineWidth);
}
} // namespace

const PlacedStyle* PlacedStyle::of(const PlacedStyle& style)
{
    // Never freed: items anywhere may point at them. Styles come from report descriptions, so
    // there are few; a style is asked for once per element and run, not per item.
    static std::mutex lock;
    static std::deque<PlacedStyle> kept;
    const std::lock_guard guard(lock);
    for (const PlacedStyle& known : kept) {
        if (sameStyle(known, style))
            return &known;
    }
    return &kept.emplace_back(style);
}

const PlacedStyle* PlacedStyle::standard()
{
    static const PlacedStyle* const standard = of(PlacedStyle());
    return standard;
}

PageSource::~PageSource() = default;

namespace {
class FixedPages : public PageSource
{
public:
    explicit FixedPages(QList<ReportPage> pages) : m_pages(std::move(pages)) {}

    bool layOutMore(int) override { return false; }
    bool isComplete() const override { return true; }
    int pagesReady() const override { return int(m_pages.size()); }
    ReportPage page(int index) const override
    {
        ReportPage page = m_pages.at(index);
        for (PlacedItem& item : page.items) {
            if (item.variable)
                item.text = ReportLayout::variableText(*item.variable, index + 1,
                                                       int(m_pages.size()), LayoutContext());
        }
        return page;
    }
    void cancel() override {}
    bool isCancelled() const override { return false; }
    bool hasFailed() const override { return false; }

private:
    QList<ReportPage> m_pages;
};
} // namespace

ReportDocument::ReportDocument() : m_source(std::make_shared<FixedPages>(QList<ReportPage>())) {}

ReportDocument::ReportDocument(const QString& title, const QSizeF& paper,
                               const QList<ReportPage>& pages)
    : title(title), paper(paper), m_source(std::make_shared<FixedPages>(pages))
{}

ReportDocument::ReportDocument(const QString& title, const QSizeF& paper,
                               std::shared_ptr<PageSource> source)
    : title(title), paper(paper), m_source(std::move(source))
{}

int ReportDocument::pageCount() const
{
    while (m_source->layOutMore(1000)) {
    }
    return m_source->pagesReady();
}

ReportPage ReportDocument::page(int index) const
{
    // One step at a time: no more is laid out than that page needs.
    while (index >= m_source->pagesReady() && m_source->layOutMore(0)) {
    }
    if (index < 0 || index >= m_source->pagesReady())
        throw AppError(QStringLiteral("The report has no page %1.").arg(index + 1));
    return m_source->page(index);
}
