#pragma once

#include "ReportDefinition.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <optional>

// The layout's result: pages of placed items in millimetres from the paper's top-left corner,
// ready to paint on any device or to dump as text.

// How an item is drawn besides its place, text and tick. Items share their style: each style
// is kept once, for as long as the program runs (of()), so an item refers to it without
// counting a reference, and copying or freeing an item costs no more than its text. A report
// uses a handful of styles.
struct PlacedStyle
{
    ReportFont font;
    ReportAlign align = ReportAlign::Left;
    QColor color = Qt::black;
    QColor fill;
    double lineWidth = 0.25;

    // The kept style with exactly the parts of `style` (lengths and colours compared as they
    // are stored): the same for equal styles. For any thread.
    static const PlacedStyle* of(const PlacedStyle& style);
    // The kept default style.
    static const PlacedStyle* standard();
};

struct PlacedItem
{
    enum class Kind : quint8
    {
        Text,     // one line of text, already broken to fit its width
        Rule,     // a horizontal line through the middle of the rectangle
        Frame,    // a rectangle outline, optionally filled
        CheckBox, // a box, ticked when `checked`
        Image     // the picture at `text` (a file or resource path), stretched to the rectangle
    };

    QRectF rect;
    QString text;
    const PlacedStyle* style = PlacedStyle::standard(); // a kept style (PlacedStyle::of())
    Kind kind = Kind::Text;
    bool checked = false;
    // A system variable's text, filled in when the page is handed out (the page count is known
    // only once every page is laid out).
    std::optional<SystemVariable> variable;
};

// Every member may be moved in memory as it is, so lists of items grow without moving each.
Q_DECLARE_TYPEINFO(PlacedItem, Q_RELOCATABLE_TYPE);

struct ReportPage
{
    QList<PlacedItem> items;
};

// Pages laid out on demand, in order.
class PageSource
{
public:
    virtual ~PageSource();
    // Lays out further pages for about `milliseconds` (at least one step); false once every
    // page is laid out or the run was stopped. Throws AppError when reading or laying out
    // fails; the run is then stopped, as cancel() stops it, and hasFailed().
    virtual bool layOutMore(int milliseconds) = 0;
    virtual bool isComplete() const = 0;
    virtual int pagesReady() const = 0;
    // Page `index` (0 <= index < pagesReady()) with its system variables filled in; while the
    // run is not complete, and once it was stopped, the page count reads "…".
    virtual ReportPage page(int index) const = 0;
    // Stops laying out: the run is complete with the pages it has.
    virtual void cancel() = 0;
    virtual bool isCancelled() const = 0;
    // The run was stopped by a failure while laying out (layOutMore() threw).
    virtual bool hasFailed() const = 0;
};

// A report's pages: a cheap handle, shared by copies, over a source that lays pages out as they
// are asked for, so the first page shows long before the last is laid out and the pages are
// kept in little memory. The source holds what it reads from (its database connection) until
// its last page is laid out.
class ReportDocument
{
public:
    QString title;
    QSizeF paper{215.9, 279.4};

    // No pages, complete.
    ReportDocument();
    // Pages laid out already.
    ReportDocument(const QString& title, const QSizeF& paper, const QList<ReportPage>& pages);
    ReportDocument(const QString& title, const QSizeF& paper, std::shared_ptr<PageSource> source);

    bool isComplete() const { return m_source->isComplete(); }
    bool isCancelled() const { return m_source->isCancelled(); }
    bool hasFailed() const { return m_source->hasFailed(); }
    int pagesReady() const { return m_source->pagesReady(); }
    // See PageSource::layOutMore().
    bool layOutMore(int milliseconds) const { return m_source->layOutMore(milliseconds); }
    void cancel() const { m_source->cancel(); }

    // Lays out every page, then counts them. Throws as layOutMore().
    int pageCount() const;
    // Lays out as far as page `index` (from 0) and returns it. Throws AppError for a page the
    // report does not have, and as layOutMore().
    ReportPage page(int index) const;

private:
    std::shared_ptr<PageSource> m_source;
};
