#pragma once

#include "ReportData.h"
#include "ReportFetcher.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// Reads a fetcher's batches on a thread of its own, a few batches ahead of the caller, so the
// rows of the next batches are read while the caller lays out the ones before.
//
// The thread reads only while the caller is inside next() or between resume() and pause(): the
// fetcher's connection is used by no one else then, as SQLite's handle serves one thread at a
// time. The thread lets the fetcher step its body ahead on a thread of its own while it reads
// (ReportFetcher::readAhead()); pause() holds that one too. After pause() returns neither
// touches anything until the caller asks again, so the caller may use the connection itself.
//
// The functions are for one thread: the caller's.
class BatchReader
{
public:
    // Takes the fetcher; batches of at most `rows` body rows; at most `ahead` (>= 1) read in
    // advance. Starts the thread, which waits for resume() or next().
    BatchReader(std::unique_ptr<ReportFetcher> fetcher, int rows, int ahead);
    // Stops the thread after the batch it is reading, then frees the fetcher.
    ~BatchReader();
    BatchReader(const BatchReader&) = delete;
    BatchReader& operator=(const BatchReader&) = delete;

    // Lets the thread read ahead until pause().
    void resume();
    // Returns once the thread, and the fetcher's stepping, have stopped; the batches and rows
    // read are kept for next().
    void pause();
    // The next batch, as ReportFetcher::next() answers it, waiting for it (and resuming the
    // reading if paused). Throws, once, AppError for whatever failed on the thread (the fetcher,
    // its stepping thread, the reuse of spent rows); after that and after the last batch it
    // answers nothing.
    std::optional<ReportData> next();
    // Hands back a batch the caller is done with, for the thread to free, so the caller does
    // not spend its time on it: one before each batch it reads, the room of its rows going to
    // that batch's (ReportFetcher::recycle()), and as they come once it has read the last.
    void discard(ReportData&& spent);

private:
    // The thread's loop. It catches whatever fails and hands it to next().
    void read();
    // The next batch from the fetcher, the spent batch's room reused. Throws what the fetcher
    // throws.
    std::optional<ReportData> readBatch(std::optional<ReportData> spent);

    std::unique_ptr<ReportFetcher> m_fetcher;
    const int m_rows;
    const std::size_t m_ahead;

    std::mutex m_lock;
    std::condition_variable m_wake;    // the thread waits here for room or leave to read
    std::condition_variable m_changed; // the caller waits here for a batch or a pause
    std::deque<ReportData> m_ready;
    std::deque<ReportData> m_spent; // for the thread to free, or to read into
    std::exception_ptr m_error;
    bool m_allowed = false; // the caller lets the thread read
    bool m_reading = false; // the thread is inside the fetcher
    bool m_ended = false;   // the fetcher has answered nothing or thrown
    bool m_stop = false;
    std::thread m_thread;
};
