/*
 * Paints laid-out pages, whose item rectangles are in millimetres from the paper's top-left
 * corner, onto a paint device. PagePainter scales millimetres by the device's logical resolution,
 * draws each item by its kind and caches images by path while it lives. paint() clamps the page
 * range, opens one painter, consults progress before each page, starts a new page between pages
 * and turns device failures into AppError; paintOnPrinter() feeds it the printer's chosen range
 * and aborts the job on a stop.
 */
#include "ReportPainter.h"

#include "FontTextMeasurer.h"
#include "core/AppError.h"

#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {
[[noreturn]] void fail(const QString& deviceName)
{
    throw AppError(QStringLiteral("The report could not be sent to %1.").arg(deviceName));
}

class PagePainter
{
public:
    // There are 25.4 mm to the inch: at 300 dpi one millimetre is about 11.81 device units.
    PagePainter(QPainter& painter, const QPaintDevice& device)
        : m_painter(painter), m_scaleX(device.logicalDpiX() / 25.4),
          m_scaleY(device.logicalDpiY() / 25.4)
    {}

    void paint(const ReportPage& page)
    {
        for (const PlacedItem& item : page.items)
            paint(item);
    }

private:
    QRectF toDevice(const QRectF& mm) const
    {
        return QRectF(mm.left() * m_scaleX, mm.top() * m_scaleY, mm.width() * m_scaleX,
                      mm.height() * m_scaleY);
    }
    QPen pen(const PlacedItem& item) const
    {
        QPen pen(item.style->color);
        // Line width is given in millimetres and scaled by the vertical resolution: 0.25 mm at 300
        // dpi gives a pen of about 2.95 units.
        pen.setWidthF(item.style->lineWidth * m_scaleY);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    }
    const QImage& image(const QString& path)
    {
        auto it = m_images.find(path);
        // A failed load is cached as a null image too, so an unreadable file is tried once per
        // painter, not once per item.
        if (it == m_images.end())
            it = m_images.insert(path, QImage(path));
        return *it;
    }

    void paint(const PlacedItem& item);
    void paintCheckBox(const PlacedItem& item);

    QPainter& m_painter;
    double m_scaleX;
    double m_scaleY;
    QHash<QString, QImage> m_images;
};

void PagePainter::paint(const PlacedItem& item)
{
    const QRectF rect = toDevice(item.rect);
    switch (item.kind) {
    case PlacedItem::Kind::Text: {
        if (item.text.isEmpty())
            return;
        m_painter.setFont(FontTextMeasurer::qfont(item.style->font));
        m_painter.setPen(item.style->color);
        const ReportAlign align = item.style->align;
        const Qt::Alignment horizontal = align == ReportAlign::Right    ? Qt::AlignRight
                                         : align == ReportAlign::Center ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
        // Lines were measured and cut to fit by the layout; clipping here would only cost
        // the last letter to a rounding difference between devices.
        m_painter.drawText(rect,
                           int(horizontal | Qt::AlignTop) | Qt::TextSingleLine | Qt::TextDontClip,
                           item.text);
        return;
    }
    case PlacedItem::Kind::Rule: {
        m_painter.setPen(pen(item));
        const double y = rect.center().y();
        m_painter.drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        return;
    }
    case PlacedItem::Kind::Frame:
        m_painter.setPen(pen(item));
        // An invalid fill colour leaves the frame unfilled; the brush is reset after so no fill
        // carries into later drawing.
        m_painter.setBrush(item.style->fill.isValid() ? QBrush(item.style->fill)
                                                      : QBrush(Qt::NoBrush));
        m_painter.drawRect(rect);
        m_painter.setBrush(Qt::NoBrush);
        return;
    case PlacedItem::Kind::CheckBox:
        paintCheckBox(item);
        return;
    case PlacedItem::Kind::Image: {
        const QImage& picture = image(item.text);
        if (!picture.isNull())
            m_painter.drawImage(rect, picture);
        return;
    }
    }
}

void PagePainter::paintCheckBox(const PlacedItem& item)
{
    // The box is a square of the rectangle's shorter side, placed by the alignment and centred
    // vertically: a 30 × 4 mm item aligned right gets a 4 mm box at its right edge.
    const double side = std::min(item.rect.width(), item.rect.height());
    double left = item.rect.left();
    if (item.style->align == ReportAlign::Right)
        left = item.rect.right() - side;
    else if (item.style->align == ReportAlign::Center)
        left = item.rect.center().x() - side / 2;
    const QRectF box = toDevice(QRectF(left, item.rect.center().y() - side / 2, side, side));
    m_painter.setPen(pen(item));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(box);
    if (!item.checked)
        return;
    QPen tick = pen(item);
    // The tick is drawn 1.6 times as thick as the box, with round ends, through three points given
    // as fractions of the box.
    tick.setWidthF(tick.widthF() * 1.6);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    m_painter.setPen(tick);
    const QPointF points[] = {
        {box.left() + box.width() * 0.2, box.top() + box.height() * 0.52},
        {box.left() + box.width() * 0.42, box.top() + box.height() * 0.76},
        {box.left() + box.width() * 0.8, box.top() + box.height() * 0.24},
    };
    m_painter.drawPolyline(points, 3);
}
} // namespace

namespace ReportPainter {

void paintPage(QPainter& painter, const QPaintDevice& device, const ReportPage& page)
{
    PagePainter(painter, device).paint(page);
}

QPageLayout pageLayout(const ReportDocument& document)
{
    const QPageSize letter(QPageSize::Letter);
    const QSizeF letterSize = letter.size(QPageSize::Millimeter);
    // Within half a millimetre on both sides the paper is taken as the named Letter size,
    // otherwise as a custom size in millimetres.
    const bool isLetter = qAbs(letterSize.width() - document.paper.width()) < 0.5 &&
                          qAbs(letterSize.height() - document.paper.height()) < 0.5;
    const QPageSize size = isLetter ? letter : QPageSize(document.paper, QPageSize::Millimeter);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

bool paint(const ReportDocument& document, QPagedPaintDevice& device, const QString& deviceName,
           int first, int last, const Progress& progress)
{
    const int count = document.pageCount();
    // A negative or too large last means the final page and a negative first means 0: first 2 and
    // last 4 paint 3 pages; first 5 of 3 pages paints none.
    if (last < 0 || last >= count)
        last = count - 1;
    first = std::max(first, 0);
    const int total = std::max(0, last - first + 1);

    QPainter painter;
    if (!painter.begin(&device))
        fail(deviceName);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    PagePainter pages(painter, device);
    for (int index = first; index <= last; ++index) {
        // Progress is asked before each page with the count painted so far; a refusal ends the
        // painter and returns false without throwing.
        if (progress && !progress(index - first, total)) {
            painter.end();
            return false;
        }
        if (index > first && !device.newPage()) {
            painter.end();
            fail(deviceName);
        }
        pages.paint(document.page(index));
    }
    if (progress)
        progress(total, total);
    if (!painter.end())
        fail(deviceName);
    return true;
}

void setUp(QPrinter& printer, const ReportDocument& document)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(document));
    printer.setDocName(document.title);
}

bool paintOnPrinter(const ReportDocument& document, QPrinter& printer, const Progress& progress)
{
    int first = 0;
    int last = -1;
    // The printer numbers pages from 1 and uses 0 for an open end: pages 2 to 4 become first 1 and
    // last 3, and a range with no end runs to the last page.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage() - 1;
        last = printer.toPage() > 0 ? printer.toPage() - 1 : -1;
    }
    const QString name =
        printer.printerName().isEmpty() ? QStringLiteral("the printer") : printer.printerName();
    // A stop asked for between pages abandons the job, while the painter still runs.
    const Progress stopAborts = [&](int done, int total) {
        if (!progress || progress(done, total))
            return true;
        // The job is aborted while the painter is still active; paint() then ends the painter and
        // returns false.
        printer.abort();
        return false;
    };
    const bool completed = paint(document, printer, name, first, last, stopAborts);
    if (!completed)
        return false;
    // A printer may accept every page yet end in its error state; that counts as a failure too.
    if (printer.printerState() == QPrinter::Error)
        fail(name);
    return completed;
}

} // namespace ReportPainter
