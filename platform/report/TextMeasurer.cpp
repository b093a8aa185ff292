/*
 * The default never claims a fit, so width() decides unless a measurer overrides it.
 */
#include "TextMeasurer.h"

TextMeasurer::~TextMeasurer() = default;

bool TextMeasurer::surelyFits(const QString&, double, const ReportFont&) const
{
    return false;
}
