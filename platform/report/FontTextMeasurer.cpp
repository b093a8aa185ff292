#include "FontTextMeasurer.h"

#include <QImage>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

// A font's metrics and the widths measured with it.
struct FontEntry
{
    explicit FontEntry(const QFont& font, QPaintDevice* device) : metrics(font, device)
    {
        advances.fill(-1);
    }

    QFontMetricsF metrics;
    double lineHeight = -1; // in millimetres; asked for by every line, measured once
    // Reports print the same texts (dates, names, labels) over and over, and shaping a text is
    // what measuring costs; the widths are forgotten once there are too many.
    QHash<QString, double> widths;
    // Advances of the Latin-1 characters in pixels, measured alone when first asked for
    // (negative: not yet).
    std::array<double, 256> advances;
    // What each printable Latin-1 character adds to a line after the one before it (its advance
    // and the pair's excess), at previous * PrintableCount + index, the row FirstStep for the
    // line's first character; rounded up, so that a sum of steps never understates the sum of
    // advances and excesses. NaN until first asked for.
    std::vector<float> steps;
};

struct FontTextMeasurer::Cache
{
    QImage device;
    // A report uses a handful of fonts, asked for by turns (a label's, then a value's): a short
    // list searched from the front beats hashing a key for every question.
    std::vector<std::pair<ReportFont, std::unique_ptr<FontEntry>>> fonts;
    std::size_t last = 0; // the font found last
};

namespace {
constexpr double MillimetresPerPixel = 25.4 / FontTextMeasurer::Resolution;
constexpr qsizetype MaxWidthsPerFont = 100000;
// Shaped Latin text is its characters' advances plus each neighbouring pair's kerning; the
// positions are rounded to 1/64 pixel as they add up. A small share of the sum and a fraction
// of a pixel a character cover the rounding and fonts that kern beyond pairs.
constexpr double SafetyShare = 0.02;
constexpr double PixelsPerCharacter = 0.25;
constexpr double SafetyPixels = 2;
// Printable Latin-1: 0x20..0x7E and 0xA0..0xFF.
constexpr int PrintableCount = 95 + 96;

// The row of FontEntry::steps for a line's first character.
constexpr int FirstStep = PrintableCount;

// The character's place among the printable Latin-1 characters; -1 for any other.
int printableIndex(char16_t code)
{
    if (code >= 0x20 && code < 0x7F)
        return code - 0x20;
    if (code >= 0xA0 && code <= 0xFF)
        return 95 + (code - 0xA0);
    return -1;
}

// The printable Latin-1 character at `index` among them (printableIndex()'s inverse).
char16_t printableCode(int index)
{
    return char16_t(index < 95 ? 0x20 + index : 0xA0 + index - 95);
}

} // namespace

FontTextMeasurer::FontTextMeasurer() : m_cache(std::make_unique<Cache>())
{
    // A one-pixel image only to carry the resolution the metrics are taken at.
    m_cache->device = QImage(1, 1, QImage::Format_ARGB32);
    const int dotsPerMetre = qRound(Resolution / 0.0254);
    m_cache->device.setDotsPerMeterX(dotsPerMetre);
    m_cache->device.setDotsPerMeterY(dotsPerMetre);
}

FontTextMeasurer::~FontTextMeasurer() = default;

QFont FontTextMeasurer::qfont(const ReportFont& font)
{
    QFont result(font.family);
    result.setPointSizeF(font.pointSize);
    result.setBold(font.bold);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setHintingPreference(QFont::PreferNoHinting);
    // Text is shaped (Arabic joins), but a hair of letter spacing turns Latin ligatures off:
    // "Office" must read back from a PDF as the letters it was typed with.
    result.setLetterSpacing(QFont::AbsoluteSpacing, 0.02);
    return result;
}

FontEntry& FontTextMeasurer::entry(const ReportFont& font) const
{
    // Elements share their font's family text, so comparing where it lives mostly settles it.
    const auto same = [&font](const ReportFont& known) {
        return known.pointSize == font.pointSize && known.bold == font.bold &&
               known.italic == font.italic && known.underline == font.underline &&
               (known.family.constData() == font.family.constData() || known.family == font.family);
    };
    auto& fonts = m_cache->fonts;
    // A value's width is mostly asked for with the font of the question before.
    if (m_cache->last < fonts.size() && same(fonts[m_cache->last].first))
        return *fonts[m_cache->last].second;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (same(fonts[i].first)) {
            m_cache->last = i;
            return *fonts[i].second;
        }
    }
    fonts.emplace_back(font, std::make_unique<FontEntry>(qfont(font), &m_cache->device));
    m_cache->last = fonts.size() - 1;
    return *fonts.back().second;
}

double FontTextMeasurer::width(const QString& text, const ReportFont& font) const
{
    FontEntry& measured = entry(font);
    const auto known = measured.widths.constFind(text);
    if (known != measured.widths.constEnd())
        return *known;
    if (measured.widths.size() >= MaxWidthsPerFont)
        measured.widths.clear();
    const double width = measured.metrics.horizontalAdvance(text) * MillimetresPerPixel;
    measured.widths.insert(text, width);
    return width;
}

double FontTextMeasurer::lineHeight(const ReportFont& font) const
{
    FontEntry& measured = entry(font);
    if (measured.lineHeight < 0)
        measured.lineHeight = measured.metrics.lineSpacing() * MillimetresPerPixel;
    return measured.lineHeight;
}

bool FontTextMeasurer::surelyFits(const QString& text, double width, const ReportFont& font) const
{
    FontEntry& measured = entry(font);
    if (measured.steps.empty())
        measured.steps.assign((PrintableCount + 1) * PrintableCount, std::nanf(""));
    // Every character of every value passes here: what is known is read straight from the
    // table, a step a character, and only what is not is measured.
    const float* steps = measured.steps.data();
    double sum = 0;
    int previous = FirstStep;
    const char16_t* const end = reinterpret_cast<const char16_t*>(text.constData()) + text.size();
    for (const char16_t* at = reinterpret_cast<const char16_t*>(text.constData()); at < end; ++at) {
        const int index = printableIndex(*at);
        if (index < 0)
            return false; // shaping may do more than place the characters side by side
        const float step = steps[std::size_t(previous * PrintableCount + index)];
        sum += std::isnan(step) ? stepOf(measured, previous, index) : double(step);
        previous = index;
    }
    const double bound =
        sum * (1 + SafetyShare) + PixelsPerCharacter * double(text.size()) + SafetyPixels;
    return bound * MillimetresPerPixel <= width;
}

double FontTextMeasurer::stepOf(FontEntry& measured, int previous, int index)
{
    const char16_t code = printableCode(index);
    double& advance = measured.advances[code];
    if (advance < 0)
        advance = measured.metrics.horizontalAdvance(QChar(code));
    const double exact =
        advance + (previous == FirstStep ? 0 : pairExcess(measured, printableCode(previous), code));
    float step = float(exact);
    if (double(step) < exact)
        step = std::nextafter(step, std::numeric_limits<float>::infinity());
    measured.steps[std::size_t(previous * PrintableCount + index)] = step;
    return step;
}

double FontTextMeasurer::pairExcess(FontEntry& measured, char16_t first, char16_t second)
{
    const double pair = measured.metrics.horizontalAdvance(QString(QChar(first)) + QChar(second));
    // Both advances are known: stepOf() measures a character before any step after it.
    return float(std::max(0.0, pair - measured.advances[first] - measured.advances[second]));
}
