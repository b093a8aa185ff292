#pragma once

#include "BatchReader.h"
#include "PageStore.h"
#include "ReportData.h"
#include "ReportDefinition.h"
#include "ReportDocument.h"
#include "ReportFetcher.h"
#include "ReportLayout.h"
#include "TextMeasurer.h"

#include <QSqlDatabase>
#include <memory>
#include <optional>

// One report run that fetches and lays out its pages as they are asked for: a batch of the
// body's rows at a time, finished pages kept compressed. It holds the connection (through
// keepAlive) until the last page is laid out, an error stops it, or it is cancelled.
// The rows are read on a thread of the run's own, a few batches ahead of the layout, and only
// while layOutMore() runs: between calls the connection is the caller's.
class ReportRun : public PageSource
{
public:
    // Rows of the body read and laid out per step: a batch costs its own hand-over, copy of
    // what is read in full and plan of the layout's fields, so a few hundred rows, a few pages,
    // go together; still a small share of a second before the first page shows.
    static constexpr int BatchRows = 256;
    // Batches read ahead of the layout at most: enough that the layout does not wait while
    // the reading thread waits for a processor (some four thousand rows).
    static constexpr int BatchesAhead = 16;

    // Prepares every statement and reads what is read in full, so a fault in a statement or the
    // description throws AppError here. The connection must stay open while the run lasts;
    // keepAlive is released with it.
    ReportRun(const QSqlDatabase& database, ReportDefinition report,
              std::shared_ptr<const TextMeasurer> measurer, const LayoutContext& context,
              std::shared_ptr<void> keepAlive = {});
    ~ReportRun() override;

    bool layOutMore(int milliseconds) override;
    bool isComplete() const override { return m_complete; }
    int pagesReady() const override { return m_store.count(); }
    ReportPage page(int index) const override;
    void cancel() override;
    bool isCancelled() const override { return m_cancelled; }
    bool hasFailed() const override { return m_failed; }

private:
    void step();
    void end();

    ReportDefinition m_report;
    std::shared_ptr<const TextMeasurer> m_measurer;
    LayoutContext m_context;
    std::shared_ptr<void> m_keepAlive;
    std::unique_ptr<BatchReader> m_reader;
    ReportPager m_pager;
    std::optional<ReportData> m_last;
    PageStore m_store;
    bool m_complete = false;
    bool m_cancelled = false;
    bool m_failed = false;
};
