#include "ReportRun.h"

#include <QElapsedTimer>
#include <QScopeGuard>

ReportRun::ReportRun(const QSqlDatabase& database, ReportDefinition report,
                     std::shared_ptr<const TextMeasurer> measurer, const LayoutContext& context,
                     std::shared_ptr<void> keepAlive)
    : m_report(std::move(report)), m_measurer(std::move(measurer)), m_context(context),
      m_keepAlive(std::move(keepAlive)),
      m_reader(std::make_unique<BatchReader>(
          std::make_unique<ReportFetcher>(database, m_report.datasets, m_report.body.dataset),
          BatchRows, BatchesAhead)),
      m_pager(m_report, *m_measurer, m_context)
{}

ReportRun::~ReportRun()
{
    // The statements go before the connection they run on.
    m_reader.reset();
    m_keepAlive.reset();
}

bool ReportRun::layOutMore(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    // The reading thread stops when this returns, however it returns: the connection is the
    // caller's again.
    const auto hold = qScopeGuard([this] {
        if (m_reader)
            m_reader->pause();
    });
    do {
        if (m_complete)
            return false;
        try {
            step();
        } catch (...) {
            // Stopped, as a cancel stops it: what it has is not the whole report.
            m_failed = true;
            end();
            throw;
        }
    } while (timer.elapsed() < milliseconds);
    return !m_complete;
}

void ReportRun::step()
{
    std::optional<ReportData> batch = m_reader->next();
    if (batch) {
        m_pager.place(*batch);
        if (m_last)
            m_reader->discard(std::move(*m_last));
        m_last = std::move(batch);
    } else {
        m_pager.finish(m_last ? *m_last : ReportData());
        end();
    }
    for (ReportPage& page : m_pager.takePages())
        m_store.append(std::move(page));
}

void ReportRun::end()
{
    m_complete = true;
    m_last.reset();
    m_reader.reset();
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
    // A stopped run's count would mislead: its pages keep "of …".
    const int count = m_complete && !m_cancelled && !m_failed ? m_store.count() : -1;
    ReportLayout::fillVariables(page, index + 1, count, *m_measurer, m_context);
    return page;
}
