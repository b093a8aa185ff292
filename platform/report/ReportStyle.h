#pragma once

#include "ReportDefinition.h"

#include <QColor>
#include <QString>

// The look every report of the system shares: its fonts, the title band with the product
// logo and the page footer with the print date and the page description. Sizes fit the body
// of a Letter page between 6.35 mm margins (203.2 mm).
namespace ReportStyle {

ReportFont titleFont();   // large bold italic
ReportFont headingFont(); // bold, for list headings
ReportFont labelFont();   // bold, for the label of a label-and-value row
ReportFont valueFont();
ReportFont footerFont();

// The product logo picture (335 by 73 pixels).
QString logoPath();

// The title at the left, the logo in the top right corner and "Corvantis Lite" over its lower
// part. Reports that print more under the title add elements to the band.
ReportBand titleBand(const QString& title, double width = 203.2);

// Print date and time at the left, "Page N of M" at the right, a rule beneath.
ReportBand pageFooterBand(double width = 203.2, const QColor& ruleColour = Qt::black);

} // namespace ReportStyle
