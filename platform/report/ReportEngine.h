#pragma once

#include "ReportDefinition.h"
#include "ReportDevice.h"
#include "ReportDocument.h"
#include "ReportLayout.h"
#include "TextMeasurer.h"

#include <QSqlDatabase>
#include <memory>

// A report run from start to end: fetch, layout, output.
namespace ReportEngine {

// Starts a run whose pages are read and laid out as they are asked for (ReportRun): the
// statements are prepared and the first pages laid out before it returns, so a failing
// statement or a fault in the description throws AppError here, before anything is shown.
// The connection must stay open while the document is laid out; keepAlive (the connection's
// owner, for instance) is held until then. Rows are read on a thread of the run's own, but
// only while the document lays out pages: between those calls the caller may use the
// connection.
ReportDocument start(const QSqlDatabase& database, const ReportDefinition& report,
                     std::shared_ptr<const TextMeasurer> measurer,
                     const LayoutContext& context = {}, std::shared_ptr<void> keepAlive = {});

// Reads the report's data and lays out every page before it returns; the pages no longer
// need the connection or the measurer. Throws AppError as start().
ReportDocument build(const QSqlDatabase& database, const ReportDefinition& report,
                     const TextMeasurer& measurer, const LayoutContext& context = {});

// Sends the pages to the device through the installed ReportOutput: the print dialog and
// printer, or the modal preview. Returns when the output is done (the preview closed).
void send(const ReportDocument& document, ReportDevice device);

// Starts with the real fonts and sends the pages to the device.
void run(const QSqlDatabase& database, const ReportDefinition& report, ReportDevice device);

} // namespace ReportEngine
