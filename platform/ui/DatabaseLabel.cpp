#include "DatabaseLabel.h"

#include <QFontMetricsF>
#include <QMainWindow>
#include <QtMath>
#include <QStatusBar>

namespace {
// Room for the word and the ends of a long path or server name.
constexpr int MinimumWidth = 120;
} // namespace

DatabaseLabel* DatabaseLabel::add(QMainWindow& window, const QString& description)
{
    auto* label = new DatabaseLabel(window.statusBar());
    label->setDescription(description);
    window.statusBar()->addPermanentWidget(label);
    return label;
}

DatabaseLabel::DatabaseLabel(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("StatusBarDatabase"));
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void DatabaseLabel::setDescription(const QString& description)
{
    m_fullText = QStringLiteral("Database: %1").arg(description);
    setToolTip(m_fullText);
    setAccessibleName(m_fullText);
    updateGeometry();
    elide();
}

QSize DatabaseLabel::sizeHint() const
{
    const int margins = contentsMargins().left() + contentsMargins().right() + 2 * margin();
    // The text's width in fractions of a pixel, rounded up: rounded to the nearest, a label of
    // that width would elide its own whole text.
    const int text = qCeil(QFontMetricsF(font()).horizontalAdvance(m_fullText));
    return {text + margins, QLabel::sizeHint().height()};
}

QSize DatabaseLabel::minimumSizeHint() const
{
    return {qMin(MinimumWidth, sizeHint().width()), QLabel::minimumSizeHint().height()};
}

void DatabaseLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void DatabaseLabel::elide()
{
    setText(fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, contentsRect().width()));
}
