/*
 * Paints the style's down-arrow into a transparent square pixmap of the style's small-icon size,
 * scaled for the widget's pixel ratio, and returns it as an icon.
 */
#include "DropDownIcon.h"

#include <QPainter>
#include <QStyleOption>
#include <QWidget>

QIcon dropDownIcon(const QWidget* widget)
{
    const int side = widget->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, widget);
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(QSize(side, side) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(widget);
    // The arrow fills the middle half of the square: with a side of 16 it is drawn in the 8 × 8
    // square at (4, 4).
    option.rect = QRect(side / 4, side / 4, side / 2, side / 2);
    option.state |= QStyle::State_Enabled;
    widget->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, widget);
    return QIcon(pixmap);
}
