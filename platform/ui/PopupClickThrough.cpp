#include "PopupClickThrough.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QMouseEvent>
#include <QWindow>

namespace {

// The property that marks a hooked list.
constexpr char HookedList[] = "corvantisClickThrough";

// Whether a click may give w the focus: its own policy and that of the widget it hands the
// focus on to.
bool takesClickFocus(const QWidget* w)
{
    const QWidget* proxy = w;
    while (proxy->focusProxy())
        proxy = proxy->focusProxy();
    return w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus &&
           (proxy->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus;
}

// Gives the focus as a click on target does: to target or the nearest widget around it in
// its window that takes focus by a click.
void giveClickFocus(QWidget* target)
{
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (takesClickFocus(w)) {
            w->setFocus(Qt::MouseFocusReason);
            return;
        }
        if (w->isWindow())
            return;
    }
}

// Whether an open modal window keeps input from target's window.
bool blockedByModal(const QWidget* target)
{
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (const QWidget* w = target; w; w = w->parentWidget()) {
        if (w == modal)
            return false;
    }
    return true;
}

} // namespace

void PopupClickThrough::install(QCompleter* completer)
{
    QAbstractItemView* list = completer->popup();
    list->setProperty(HookedList, true);
    // Platforms that pass such a press on themselves would pass it twice.
    list->setAttribute(Qt::WA_NoMouseReplay);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app->findChild<PopupClickThrough*>(QString(), Qt::FindDirectChildrenOnly))
        app->installEventFilter(new PopupClickThrough(app));
}

bool PopupClickThrough::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return false;
    auto* list = qobject_cast<QAbstractItemView*>(watched);
    if (!list || !list->isVisible() || !list->property(HookedList).toBool())
        return false;
    const auto& press = static_cast<const QMouseEvent&>(*event);
    if (list->rect().contains(list->mapFromGlobal(press.globalPosition().toPoint())))
        return false;
    list->hide();
    passOn(press);
    return true;
}

void PopupClickThrough::passOn(const QMouseEvent& press)
{
    const QPoint global = press.globalPosition().toPoint();
    QWidget* target = QApplication::widgetAt(global);
    if (!target || blockedByModal(target))
        return;
    QWindow* window = target->window()->windowHandle();
    if (!window)
        return;
    // A press made here is not the window system's, so Qt gives no focus for it.
    giveClickFocus(target);
    // Sent to the window, as the window system's presses come, so the window picks the
    // receiver and holds the mouse for it until the release. Sent now, not posted: the release
    // may already be waiting behind this press (a quick click), and a press that came after
    // it would leave the button held down.
    const QPointF local = window->mapFromGlobal(QPointF(global));
    QMouseEvent replay(QEvent::MouseButtonPress, local, local, QPointF(global), press.button(),
                       press.buttons(), press.modifiers(), press.pointingDevice());
    replay.setTimestamp(press.timestamp());
    QCoreApplication::sendEvent(window, &replay);
}
