#include "ReportRun.h"

#include <QElapsedTimer>

ReportRun::ReportRun(const QSqlDatabase& database, ReportDefinition report,
                     std::shared_ptr<const TextMeasurer> measurer, const LayoutContext& context,
                     std::shared_ptr<void> keepAlive)
    : m_report(std::move(report)), m_measurer(std::move(measurer)), m_context(context),
      m_keepAlive(std::move(keepAlive)), m_fetcher(std::make_unique<ReportFetcher>(
                                             database, m_report.datasets, m_report.body.dataset)),
      m_pager(m_report, *m_measurer, m_context)
{}

ReportRun::~ReportRun()
{
    // The statements go before the connection they run on.
    m_fetcher.reset();
    m_keepAlive.reset();
}

bool ReportRun::layOutMore(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    do {
        if (m_complete)
            return false;
        try {
            step();
        } catch (...) {
            end();
            throw;
        }
    } while (timer.elapsed() < milliseconds);
    return !m_complete;
}

void ReportRun::step()
{
    std::optional<ReportData> batch = m_fetcher->next(BatchRows);
    if (batch) {
        m_pager.place(*batch);
        m_last = std::move(batch);
    } else {
        m_pager.finish(m_last ? *m_last : ReportData());
        end();
    }
    for (const ReportPage& page : m_pager.takePages())
        m_store.append(page);
}

void ReportRun::end()
{
    m_complete = true;
    m_last.reset();
    m_fetcher.reset();
    m_keepAlive.reset();
}

void ReportRun::cancel()
{
    if (m_complete)
        return;
    m_cancelled = true;
    end();
}

ReportPage ReportRun::page(int index) const
{
    ReportPage page = m_store.page(index);
    // A cancelled run's count would mislead: its pages keep "of …".
    const int count = m_complete && !m_cancelled ? m_store.count() : -1;
    ReportLayout::fillVariables(page, index + 1, count, *m_measurer, m_context);
    return page;
}
