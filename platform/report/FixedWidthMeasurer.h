#pragma once

#include "TextMeasurer.h"

// Every character the same width and every line the same height, whatever the font: layouts
// that tests can work out by hand.
class FixedWidthMeasurer : public TextMeasurer
{
public:
    explicit FixedWidthMeasurer(double characterWidth = 2.0, double lineHeight = 5.0)
        : m_characterWidth(characterWidth), m_lineHeight(lineHeight)
    {}

    double width(const QString& text, const ReportFont&) const override
    {
        return m_characterWidth * double(text.size());
    }
    double lineHeight(const ReportFont&) const override { return m_lineHeight; }

private:
    double m_characterWidth;
    double m_lineHeight;
};
