/*
 * An event filter on one combo box recognises the mouse press and the keys that open its list, and
 * runs the callback first under the error guard.
 */
#include "DropDownWatch.h"

#include "ui/ErrorGuard.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>

DropDownWatch* DropDownWatch::install(QComboBox* box, std::function<void()> beforeDropDown)
{
    return new DropDownWatch(box, std::move(beforeDropDown));
}

DropDownWatch::DropDownWatch(QComboBox* box, std::function<void()> beforeDropDown)
    : QObject(box), m_beforeDropDown(std::move(beforeDropDown))
{
    box->installEventFilter(this);
}

bool DropDownWatch::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is installed only on the box passed to the constructor, so the watched object is
    // always that combo box.
    auto* box = static_cast<QComboBox*>(watched);
    bool opens = false;
    if (event->type() == QEvent::MouseButtonPress) {
        // Only a left press on an enabled box counts; other buttons and a disabled box run
        // nothing.
        opens = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && box->isEnabled();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        opens =
            key->key() == Qt::Key_F4 || ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) &&
                                         (key->modifiers() & Qt::AltModifier));
    }
    if (opens)
        ErrorGuard::run(m_beforeDropDown);
    // The base filter's result is returned, so the event is never swallowed and the box still
    // handles it.
    return QObject::eventFilter(watched, event);
}
