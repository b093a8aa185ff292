#include "FontTextMeasurer.h"

#include <QImage>

#include <array>

// A font's metrics and the widths measured with it.
struct FontEntry
{
    explicit FontEntry(const QFont& font, QPaintDevice* device) : metrics(font, device)
    {
        advances.fill(-1);
    }

    QFontMetricsF metrics;
    // Reports print the same texts (dates, names, labels) over and over, and shaping a text is
    // what measuring costs; the widths are forgotten once there are too many.
    QHash<QString, double> widths;
    // Advances of the Latin-1 characters in pixels, measured alone when first asked for
    // (negative: not yet).
    std::array<double, 256> advances;
};

struct FontTextMeasurer::Cache
{
    QImage device;
    QHash<QString, std::shared_ptr<FontEntry>> fonts;
    // Layouts ask about the same font many times in a row.
    ReportFont lastFont;
    FontEntry* last = nullptr;
};

namespace {
constexpr double MillimetresPerPixel = 25.4 / FontTextMeasurer::Resolution;
constexpr qsizetype MaxWidthsPerFont = 100000;
// Shaped text differs from the sum of its characters' advances by kerning and letter spacing:
// a share of the sum and a few pixels a character cover both with room to spare.
constexpr double KerningShare = 0.15;
constexpr double PixelsPerCharacter = 2;

QString keyOf(const ReportFont& font)
{
    return QStringLiteral("%1|%2|%3%4%5")
        .arg(font.family)
        .arg(font.pointSize)
        .arg(int(font.bold))
        .arg(int(font.italic))
        .arg(int(font.underline));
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
    const ReportFont& last = m_cache->lastFont;
    if (m_cache->last && last.pointSize == font.pointSize && last.bold == font.bold &&
        last.italic == font.italic && last.underline == font.underline &&
        (last.family.constData() == font.family.constData() || last.family == font.family))
        return *m_cache->last;
    const QString key = keyOf(font);
    auto it = m_cache->fonts.find(key);
    if (it == m_cache->fonts.end())
        it = m_cache->fonts.insert(key, std::make_shared<FontEntry>(qfont(font), &m_cache->device));
    m_cache->lastFont = font;
    m_cache->last = it->get();
    return **it;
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
    return entry(font).metrics.lineSpacing() * MillimetresPerPixel;
}

bool FontTextMeasurer::surelyFits(const QString& text, double width, const ReportFont& font) const
{
    FontEntry& measured = entry(font);
    double sum = 0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code < 0x20 || code > 0xFF || (code >= 0x7F && code < 0xA0))
            return false; // shaping may do more than place the characters side by side
        double& advance = measured.advances[code];
        if (advance < 0)
            advance = measured.metrics.horizontalAdvance(c);
        sum += advance;
    }
    const double bound = sum * (1 + KerningShare) + PixelsPerCharacter * double(text.size());
    return bound * MillimetresPerPixel <= width;
}
