#pragma once

#include "ReportDefinition.h"
#include "ReportDevice.h"
#include "ReportDocument.h"
#include "ReportLayout.h"
#include "TextMeasurer.h"

#include <QSqlDatabase>

// A report run from start to end: fetch, layout, output.
namespace ReportEngine {

// Reads the report's data on the caller's open connection and lays out its pages. Every
// failure (a statement, a fault in the description) throws AppError here, before anything
// is shown.
ReportDocument build(const QSqlDatabase& database, const ReportDefinition& report,
                     const TextMeasurer& measurer, const LayoutContext& context = {});

// Sends laid-out pages to the device through the installed ReportOutput: the print dialog
// and printer, or the modal preview. Returns when the output is done (the preview closed).
void send(const ReportDocument& document, ReportDevice device);

// Builds with the real fonts and sends the pages to the device.
void run(const QSqlDatabase& database, const ReportDefinition& report, ReportDevice device);

} // namespace ReportEngine
