#include "ReportEngine.h"

#include "FontTextMeasurer.h"
#include "ReportFetcher.h"
#include "ReportOutput.h"

namespace ReportEngine {

ReportDocument build(const QSqlDatabase& database, const ReportDefinition& report,
                     const TextMeasurer& measurer, const LayoutContext& context)
{
    const ReportData data = ReportFetcher::fetch(database, report.datasets);
    return ReportLayout::layout(report, data, measurer, context);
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
    const FontTextMeasurer measurer;
    send(build(database, report, measurer), device);
}

} // namespace ReportEngine
