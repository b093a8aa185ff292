#include "StretchScroll.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QTimer>

TStretchScroll::TStretchScroll(QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    // The box itself takes no keys: Tab and a dialog's first focus go to its fields.
    setFocusPolicy(Qt::NoFocus);
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("content"));
    setWidget(fields);
    // Fields shown or hidden later move the stretched control; fit it again once the
    // layout has settled.
    fields->installEventFilter(this);
}

void TStretchScroll::setMinVertRange(int pixels)
{
    m_minVertRange = pixels;
    if (pixels > 0)
        content()->resize(content()->width(), pixels);
    restretch();
}

void TStretchScroll::setStretchControl(QWidget* control)
{
    m_stretchControl = control;
    restretch();
}

void TStretchScroll::setStretchBorder(int pixels)
{
    m_stretchBorder = pixels;
    restretch();
}

int TStretchScroll::verticalRange() const
{
    return content()->height();
}

void TStretchScroll::restretch()
{
    fitContentWidth();
    if (m_minVertRange <= 0)
        return;
    QWidget* fields = content();
    // The box's outer height decides; without a frame it equals the visible height.
    if (height() < m_minVertRange) {
        fields->resize(fields->width(), m_minVertRange);
        stretchTo(m_minVertRange);
    } else {
        verticalScrollBar()->setValue(0);
        fields->resize(fields->width(), viewport()->height());
        stretchTo(viewport()->height());
    }
}

void TStretchScroll::fitContentWidth()
{
    QWidget* fields = content();
    int needed = fields->minimumWidth();
    if (fields->layout())
        needed = std::max(needed, fields->layout()->minimumSize().width());
    fields->resize(std::max(viewport()->width(), needed), fields->height());
}

void TStretchScroll::stretchTo(int contentBottom)
{
    QWidget* control = m_stretchControl;
    if (!control)
        return;
    QWidget* fields = content();
    QLayout* layout = fields->layout();
    if (layout) {
        // The layout then fills the content exactly once the control is stretched.
        QMargins margins = layout->contentsMargins();
        margins.setBottom(m_stretchBorder);
        layout->setContentsMargins(margins);
    }
    const auto heightToFill = [&] {
        if (layout)
            layout->setGeometry(fields->rect());
        // The top within the content, not within the visible part, so a scrolled box
        // stretches the control exactly as an unscrolled one.
        const int top = control == fields ? 0 : control->mapTo(fields, QPoint(0, 0)).y();
        return contentBottom - top - m_stretchBorder;
    };
    const int before = control->height();
    int height = heightToFill();
    if (layout) {
        // Rows above that can grow share any spare room, so the control sits lower than it
        // will once it fills that room, whatever its height now: measure its top with no room
        // to spare.
        control->setFixedHeight(std::max(contentBottom, before));
        height = heightToFill();
    }
    // A height that cannot be set leaves the control as it was.
    control->setFixedHeight(height < 0 ? before : height);
    if (layout) {
        layout->setGeometry(fields->rect());
        // Measuring asks the layout to settle again; a request that finds everything as this
        // stretch left it is its own echo (see eventFilter).
        m_settled = signature();
    }
}

QList<int> TStretchScroll::signature() const
{
    const QWidget* fields = content();
    const QLayout* layout = fields->layout();
    if (!layout)
        return {};
    const QSize least = layout->minimumSize();
    const QSize hint = layout->sizeHint();
    return {fields->width(),
            fields->height(),
            least.width(),
            least.height(),
            hint.width(),
            hint.height(),
            m_stretchControl ? m_stretchControl->height() : -1};
}

void TStretchScroll::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    restretch();
}

void TStretchScroll::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    restretch();
}

bool TStretchScroll::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content() && event->type() == QEvent::LayoutRequest && !m_settled.isEmpty() &&
        signature() == m_settled)
        return QScrollArea::eventFilter(watched, event);
    if (watched == content() && event->type() == QEvent::LayoutRequest && !m_restretchPending) {
        m_restretchPending = true;
        QTimer::singleShot(0, this, [this] {
            m_restretchPending = false;
            restretch();
        });
    }
    return QScrollArea::eventFilter(watched, event);
}
