#pragma once

#include "ReportDocument.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <thread>
#include <vector>

// Laid-out pages kept compressed: a report of tens of thousands of pages stays in a few dozen
// megabytes. Pages are written out and compressed on threads of the store's own, so the
// layout goes on meanwhile, a few consecutive pages together (each thread a chunk of them at a
// time, as they come); a page not written out yet is read as it is, one written out but not
// compressed yet from its bytes.
// The page handed out last is kept whole, as a preview asks for it again and again, and so
// are the pages compressed with it, as it pages on. Its functions are for one thread: the
// layout's.
class PageStore
{
public:
    // Starts the compressing threads; the destructor stops them. Throws AppError when a thread
    // cannot be started.
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Waits while MaxWaitingPages pages wait for the compressor. Throws AppError, and keeps
    // nothing more, once a compressing thread has failed (no memory to write a page out or to
    // set up its compressor); the pages appended before stay readable.
    void append(ReportPage page);
    int count() const;
    // The size in bytes of the pages compressed so far.
    qint64 bytes() const;
    // Page `index` (0 <= index < count()). Throws AppError if its bytes cannot be read back.
    ReportPage page(int index) const;

    static constexpr qsizetype MaxWaitingPages = 256;

private:
    // Stops and joins the compressing threads.
    void stop();

    struct Shared;
    class Inflater;
    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<Inflater> m_inflater;
    // Two: the compression costs about half as much as the layout it follows.
    static constexpr int CompressingThreads = 2;
    std::vector<std::thread> m_workers;
    mutable int m_lastIndex = -1;
    mutable ReportPage m_last;
};
