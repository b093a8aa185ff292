#pragma once

#include "ReportDefinition.h"

#include <QString>

// Measures text for the layout, in millimetres. The layout depends on nothing else of the
// output device, so the same pages go to the preview, the printer and a PDF.
class TextMeasurer
{
public:
    virtual ~TextMeasurer();

    // The advance width of one line of text.
    virtual double width(const QString& text, const ReportFont& font) const = 0;
    // The distance from one line's top to the next line's top.
    virtual double lineHeight(const ReportFont& font) const = 0;
    // True only when one line of text is certainly no wider than `width`, found without
    // measuring it exactly; false when that is not sure (then width() decides), and always
    // false for text holding line breaks or tabs.
    virtual bool surelyFits(const QString& text, double width, const ReportFont& font) const;
};
