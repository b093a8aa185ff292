#include "ReportDocument.h"

#include "ReportLayout.h"
#include "core/AppError.h"

PageSource::~PageSource() = default;

namespace {
class FixedPages : public PageSource
{
public:
    explicit FixedPages(QList<ReportPage> pages) : m_pages(std::move(pages)) {}

    bool layOutMore(int) override { return false; }
    bool isComplete() const override { return true; }
    int pagesReady() const override { return int(m_pages.size()); }
    ReportPage page(int index) const override
    {
        ReportPage page = m_pages.at(index);
        for (PlacedItem& item : page.items) {
            if (item.variable)
                item.text = ReportLayout::variableText(*item.variable, index + 1,
                                                       int(m_pages.size()), LayoutContext());
        }
        return page;
    }
    void cancel() override {}
    bool isCancelled() const override { return false; }

private:
    QList<ReportPage> m_pages;
};
} // namespace

ReportDocument::ReportDocument() : m_source(std::make_shared<FixedPages>(QList<ReportPage>())) {}

ReportDocument::ReportDocument(const QString& title, const QSizeF& paper,
                               const QList<ReportPage>& pages)
    : title(title), paper(paper), m_source(std::make_shared<FixedPages>(pages))
{}

ReportDocument::ReportDocument(const QString& title, const QSizeF& paper,
                               std::shared_ptr<PageSource> source)
    : title(title), paper(paper), m_source(std::move(source))
{}

int ReportDocument::pageCount() const
{
    while (m_source->layOutMore(1000)) {
    }
    return m_source->pagesReady();
}

ReportPage ReportDocument::page(int index) const
{
    // One step at a time: no more is laid out than that page needs.
    while (index >= m_source->pagesReady() && m_source->layOutMore(0)) {
    }
    if (index < 0 || index >= m_source->pagesReady())
        throw AppError(QStringLiteral("The report has no page %1.").arg(index + 1));
    return m_source->page(index);
}
