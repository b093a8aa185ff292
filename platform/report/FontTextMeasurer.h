#pragma once

#include "TextMeasurer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <memory>

struct FontEntry;

// Measures with the real fonts at the resolution the PDF output uses, without hinting, so the
// measured lines fit when painted on any device. Widths are remembered per font (up to a
// bound), so a text measured again costs a look-up. Not for use from several threads at once.
class FontTextMeasurer : public TextMeasurer
{
public:
    FontTextMeasurer();
    ~FontTextMeasurer() override;

    double width(const QString& text, const ReportFont& font) const override;
    double lineHeight(const ReportFont& font) const override;
    // Printable Latin-1 text whose characters' advances and the kerning of each neighbouring
    // pair (measured once per pair and font), with a margin for rounding, add up to no more
    // than the width.
    bool surelyFits(const QString& text, double width, const ReportFont& font) const override;

    // The font the painter uses for a report font.
    static QFont qfont(const ReportFont& font);
    // Device pixels per inch at which text is measured.
    static constexpr int Resolution = 1200;

private:
    FontEntry& entry(const ReportFont& font) const;
    // Pixels by which the two printable characters, both advances measured, shaped together
    // are wider than apart (as a float, as the steps keep it); 0 when they are narrower.
    static double pairExcess(FontEntry& measured, char16_t first, char16_t second);
    // What the printable character `index` adds after `previous` (FirstStep: none), measured
    // now and kept (FontEntry::steps).
    static double stepOf(FontEntry& measured, int previous, int index);

    struct Cache;
    std::unique_ptr<Cache> m_cache;
};
