/*
 * Supplies the report fonts and builds the title and footer bands from fixed millimetre sizes;
 * nothing is cached, so every call returns new values. The title band's height and the title's
 * room follow from the logo's size and the width passed in. The footer splits that width in half
 * between two system variables over a thin rule.
 */
#include "ReportStyle.h"

namespace {
const QColor Ink(0x1f, 0x3a, 0x5f); // the logo's navy
constexpr double LogoWidth = 64.0;
// Keeps the picture's 335 by 73 proportions: 64 × 73 / 335 ≈ 13.95 mm.
constexpr double LogoHeight = LogoWidth * 73.0 / 335.0;
} // namespace

namespace ReportStyle {

ReportFont titleFont()
{
    return ReportFont().sized(20).withBold().withItalic();
}

ReportFont headingFont()
{
    return ReportFont().sized(11).withBold();
}

ReportFont labelFont()
{
    return ReportFont().sized(9.5).withBold();
}

ReportFont valueFont()
{
    return ReportFont().sized(9.5);
}

ReportFont footerFont()
{
    return ReportFont().sized(8);
}

QString logoPath()
{
    return QStringLiteral(":/report/logo.png");
}

ReportBand titleBand(const QString& title, double width)
{
    // At the default 203.2 mm the logo starts at 139.2 mm and the title gets 135.2 mm, which
    // leaves a 4 mm gap before the logo.
    const double logoLeft = width - LogoWidth;
    ReportBand band;
    band.height = LogoHeight + 5;
    band.elements = {
        ReportElement::label(QRectF(0, 2, logoLeft - 4, 10), title, titleFont()).coloured(Ink),
        ReportElement::image(QRectF(logoLeft, 0, LogoWidth, LogoHeight), logoPath()),
        ReportElement::label(QRectF(logoLeft, LogoHeight - 5.5, LogoWidth, 5), "Corvantis Lite",
                             ReportFont().sized(10).withBold(), ReportAlign::Center)
            .coloured(Ink),
    };
    return band;
}

ReportBand pageFooterBand(double width, const QColor& ruleColour)
{
    const double half = width / 2;
    ReportBand band;
    band.height = 9;
    band.elements = {
        ReportElement::systemVariable(QRectF(0, 3, half, 4), SystemVariable::PrintDateTime,
                                      ReportAlign::Left, footerFont()),
        ReportElement::systemVariable(QRectF(half, 3, half, 4), SystemVariable::PageNumberOfCount,
                                      ReportAlign::Right, footerFont()),
        ReportElement::rule(QRectF(0, 7.5, width, 0.5), 0.3, ruleColour),
    };
    return band;
}

} // namespace ReportStyle
