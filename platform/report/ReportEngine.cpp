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

void run(const QSqlDatabase& database, const ReportDefinition& report, ReportDevice device)
{
    const FontTextMeasurer measurer;
    const ReportDocument document = build(database, report, measurer);
    if (device == ReportDevice::Printer)
        ReportOutput::instance().print(document);
    else
        ReportOutput::instance().preview(document);
}

} // namespace ReportEngine
