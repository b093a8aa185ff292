#include "BatchReader.h"

#include "WorkerFault.h"

namespace {
const QString Reading = QStringLiteral("Reading the report's data");
} // namespace

BatchReader::BatchReader(std::unique_ptr<ReportFetcher> fetcher, int rows, int ahead)
    : m_fetcher(std::move(fetcher)), m_rows(rows), m_ahead(std::size_t(std::max(ahead, 1))),
      m_thread([this] { read(); })
{}

BatchReader::~BatchReader()
{
    {
        const std::lock_guard guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void BatchReader::resume()
{
    {
        const std::lock_guard guard(m_lock);
        m_allowed = true;
    }
    m_wake.notify_all();
}

void BatchReader::pause()
{
    std::unique_lock guard(m_lock);
    m_allowed = false;
    m_changed.wait(guard, [this] { return !m_reading; });
    // The thread is out of the fetcher and cannot go back in while the caller holds it back:
    // the fetcher is the caller's to stop.
    m_fetcher->hold();
}

std::optional<ReportData> BatchReader::next()
{
    std::unique_lock guard(m_lock);
    if (!m_allowed) {
        m_allowed = true;
        m_wake.notify_all();
    }
    m_changed.wait(guard, [this] { return !m_ready.empty() || (m_ended && !m_reading); });
    if (m_ready.empty()) {
        if (const std::exception_ptr error = std::exchange(m_error, nullptr))
            std::rethrow_exception(error);
        return std::nullopt;
    }
    ReportData batch = std::move(m_ready.front());
    m_ready.pop_front();
    // Room made: the thread may be waiting for it. Woken once half the batches are taken, it
    // reads several in a row instead of being woken for each.
    if (m_ready.size() <= m_ahead / 2)
        m_wake.notify_all();
    return batch;
}

void BatchReader::discard(ReportData&& spent)
{
    const std::lock_guard guard(m_lock);
    m_spent.push_back(std::move(spent));
    // With nothing more to read the thread waits for nothing else.
    if (m_ended)
        m_wake.notify_all();
}

void BatchReader::read()
{
    std::unique_lock guard(m_lock);
    for (;;) {
        m_wake.wait(guard, [this] {
            return m_stop || (m_allowed && !m_ended && m_ready.size() < m_ahead) ||
                   (m_ended && !m_spent.empty());
        });
        if (m_stop)
            return;
        if (m_ended) {
            std::deque<ReportData> spent = std::exchange(m_spent, {});
            guard.unlock();
            spent.clear();
            guard.lock();
            continue;
        }
        m_reading = true;
        // One spent batch for each batch read, just before it: the room of its rows is still
        // in the caches when the rows read next go into it.
        std::optional<ReportData> spent;
        if (!m_spent.empty()) {
            spent = std::move(m_spent.front());
            m_spent.pop_front();
        }
        guard.unlock();
        std::optional<ReportData> batch;
        std::exception_ptr error;
        // Whatever fails here ends the reading and reaches the caller's next(): an exception
        // leaving this thread would end the program.
        try {
            batch = readBatch(std::move(spent));
        } catch (...) {
            error = WorkerFault::caught(Reading);
        }
        guard.lock();
        m_reading = false;
        if (batch && !error) {
            try {
                m_ready.push_back(std::move(*batch));
            } catch (...) {
                error = WorkerFault::caught(Reading);
            }
        }
        if (!batch || error)
            m_ended = true;
        m_error = error;
        m_changed.notify_all();
    }
}

std::optional<ReportData> BatchReader::readBatch(std::optional<ReportData> spent)
{
    // The fetcher steps on ahead while this thread empties the spent batch.
    m_fetcher->readAhead();
    if (spent)
        m_fetcher->recycle(std::move(*spent), m_rows);
    spent.reset();
    return m_fetcher->next(m_rows);
}
