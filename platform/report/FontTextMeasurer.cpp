#include "FontTextMeasurer.h"

#include <QImage>

struct FontTextMeasurer::Cache
{
    QImage device;
    QHash<QString, std::shared_ptr<QFontMetricsF>> metrics;
    // Layouts ask about the same font many times in a row.
    ReportFont lastFont;
    const QFontMetricsF* lastMetrics = nullptr;
};

namespace {
constexpr double MillimetresPerPixel = 25.4 / FontTextMeasurer::Resolution;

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

const QFontMetricsF& FontTextMeasurer::metrics(const ReportFont& font) const
{
    if (m_cache->lastMetrics && m_cache->lastFont == font)
        return *m_cache->lastMetrics;
    const QString key = keyOf(font);
    auto it = m_cache->metrics.find(key);
    if (it == m_cache->metrics.end())
        it = m_cache->metrics.insert(
            key, std::make_shared<QFontMetricsF>(qfont(font), &m_cache->device));
    m_cache->lastFont = font;
    m_cache->lastMetrics = it->get();
    return **it;
}

double FontTextMeasurer::width(const QString& text, const ReportFont& font) const
{
    return metrics(font).horizontalAdvance(text) * MillimetresPerPixel;
}

double FontTextMeasurer::lineHeight(const ReportFont& font) const
{
    return metrics(font).lineSpacing() * MillimetresPerPixel;
}
