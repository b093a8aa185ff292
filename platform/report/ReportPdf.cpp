/*
 * Writes the report to a PDF file at the text measurer's resolution and the report's page layout,
 * then paints every page through ReportPainter.
 */
#include "ReportPdf.h"

#include "FontTextMeasurer.h"
#include "ReportPainter.h"

#include <QPdfWriter>

namespace ReportPdf {

void write(const ReportDocument& document, const QString& fileName)
{
    QPdfWriter writer(fileName);
    writer.setResolution(FontTextMeasurer::Resolution);
    writer.setPageLayout(ReportPainter::pageLayout(document));
    writer.setTitle(document.title);
    writer.setCreator(QStringLiteral("Corvantis Lite"));
    ReportPainter::paint(document, writer, fileName);
}

} // namespace ReportPdf
