#pragma once

#include "ReportDocument.h"

#include <QByteArray>
#include <QList>
#include <memory>
#include <thread>
#include <vector>

// Laid-out pages kept compressed: a report of tens of thousands of pages stays in a few dozen
// megabytes. Pages are written out and compressed on a thread of the store's own, so the
// layout goes on meanwhile, a few consecutive pages together; a page not compressed yet is
// read as it is.
// The page handed out last is kept whole, as a preview asks for it again and again, and so
// are the pages compressed with it, as it pages on. Its functions are for one thread: the
// layout's.
class PageStore
{
public:
    // Starts the compressing thread; the destructor stops it.
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Waits while MaxWaitingPages pages wait for the compressor. The pages written out since
    // the last call go to `writtenOut` when given, for the caller to free where it likes,
    // else they are freed here.
    void append(ReportPage page, std::vector<ReportPage>* writtenOut = nullptr);
    int count() const;
    // The size in bytes of the pages compressed so far.
    qint64 bytes() const;
    // Page `index` (0 <= index < count()). Throws AppError if its bytes cannot be read back.
    ReportPage page(int index) const;

    static constexpr qsizetype MaxWaitingPages = 256;

private:
    struct Shared;
    class Inflater;
    std::unique_ptr<Shared> m_shared;
    std::unique_ptr<Inflater> m_inflater;
    std::thread m_worker;
    mutable int m_lastIndex = -1;
    mutable ReportPage m_last;
};
