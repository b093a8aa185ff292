#pragma once

#include "ui/ScreenPlacement.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QWidget>

// Whether a window is usable on the smallest screen: its minimum size leaves room for a frame,
// and at that size no scroll box shows a sideways scroll bar and no visible control lies
// outside the window (a status bar below its bottom edge, a button past its right edge).
namespace WindowFit {

// The problems of the window as it shows now, one line each; none when it fits.
inline QStringList problems(QWidget& window)
{
    QStringList found;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->window() != &window)
            continue;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->isVisible())
            found << QStringLiteral("%1 scrolls sideways").arg(widget->objectName());
        // What a scroll box holds may be larger than its view: that is what it scrolls.
        QWidget* parent = widget->parentWidget();
        auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        if (!parent || (area && area->viewport() == parent))
            continue;
        if (!parent->rect().contains(widget->geometry()))
            found << QStringLiteral("%1 (%2) runs past the edge of %3")
                         .arg(widget->objectName(),
                              QString::fromLatin1(widget->metaObject()->className()),
                              parent->objectName());
    }
    return found;
}

// Sizes the window to its minimum and shows it (first checking that the minimum fits the
// smallest screen with a frame); returns the problems found then.
inline QStringList atSmallest(QWidget& window)
{
    QStringList found;
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    if (minimum.width() > ScreenPlacement::SmallestWindow.width() ||
        minimum.height() > ScreenPlacement::SmallestWindow.height())
        found << QStringLiteral("minimum size %1x%2").arg(minimum.width()).arg(minimum.height());
    window.resize(ScreenPlacement::SmallestWindow);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        found << QStringLiteral("not shown");
    QApplication::processEvents();
    QTest::qWait(20); // the stretching boxes settle after their own posted layout pass
    QApplication::processEvents();
    return found + problems(window);
}

} // namespace WindowFit
