#pragma once

#include "ReportDocument.h"

#include <QPageLayout>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;

// The output stage's painting: laid-out pages onto a paged device (printer, preview, PDF).
namespace ReportPainter {

// Called before each page with the number of pages painted so far and the number to paint;
// returning false stops the painting.
using Progress = std::function<bool(int done, int total)>;

// Letter (or the document's paper), portrait, without margins: the report places everything
// itself, from the paper's top-left corner.
QPageLayout pageLayout(const ReportDocument& document);

// Paints one page with a painter on `device`, whose origin is the paper's top-left corner and
// whose resolution gives the scale.
void paintPage(QPainter& painter, const QPaintDevice& device, const ReportPage& page);

// Lays out every page first (see ReportDocument::pageCount()), then paints pages first..last (from
// 0; -1 for the last page) on a device whose painter origin is the paper's top-left corner. Returns
// false when progress stopped it. Throws AppError naming deviceName when the device does not start
// painting or refuses a new page, so a failure is never taken for a printout.
bool paint(const ReportDocument& document, QPagedPaintDevice& device, const QString& deviceName,
           int first = 0, int last = -1, const Progress& progress = {});

// Sets a printer to the document's page layout, full page.
void setUp(QPrinter& printer, const ReportDocument& document);
// Paints the pages the printer's print range asks for (all of them unless a page range was
// chosen). Returns and throws as paint(); a printer left in its error state after the last
// page throws as well.
bool paintOnPrinter(const ReportDocument& document, QPrinter& printer,
                    const Progress& progress = {});

} // namespace ReportPainter
