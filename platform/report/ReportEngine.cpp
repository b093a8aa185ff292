/*
 * Runs a report: `start` makes a ReportRun that reads and lays out pages on demand and wraps it in
 * a document. `build` drives such a run to its last page and copies the pages into a fixed
 * document. `send` hands a document to the installed ReportOutput. `run` chains `start`, with real
 * font measuring, and `send`.
 */
#include "ReportEngine.h"

#include "FontTextMeasurer.h"
#include "ReportOutput.h"
#include "ReportRun.h"

namespace ReportEngine {

ReportDocument start(const QSqlDatabase& database, const ReportDefinition& report,
                     std::shared_ptr<const TextMeasurer> measurer, const LayoutContext& context,
                     std::shared_ptr<void> keepAlive)
{
    auto run = std::make_shared<ReportRun>(database, report, std::move(measurer), context,
                                           std::move(keepAlive));
    // One step at least is laid out now, so a bad statement or description throws before any
    // document reaches the caller.
    run->layOutMore(0);
    return ReportDocument(report.title, report.paper, run);
}

ReportDocument build(const QSqlDatabase& database, const ReportDefinition& report,
                     const TextMeasurer& measurer, const LayoutContext& context)
{
    // The caller's measurer, not owned: every page is taken out before it returns.
    const std::shared_ptr<const TextMeasurer> borrowed(&measurer, [](const TextMeasurer*) {});
    const ReportDocument document = start(database, report, borrowed, context);
    // Counting lays out every page first, so the loop below only copies finished pages.
    const int count = document.pageCount();
    QList<ReportPage> pages;
    pages.reserve(count);
    for (int index = 0; index < count; ++index)
        pages.append(document.page(index));
    // The returned document holds plain pages; the run and the borrowed measurer go when
    // `document` leaves scope.
    return ReportDocument(report.title, report.paper, pages);
}

void send(const ReportDocument& document, ReportDevice device)
{
    if (device == ReportDevice::Printer)
        ReportOutput::instance().print(document);
    else
        ReportOutput::instance().preview(document);
}

void run(const QSqlDatabase& database, const ReportDefinition& report, ReportDevice device)
{
    // The run shares ownership of the measurer, so it lives as long as pages are still laid out.
    send(start(database, report, std::make_shared<FontTextMeasurer>()), device);
}

} // namespace ReportEngine
