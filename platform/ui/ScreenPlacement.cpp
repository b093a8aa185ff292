#include "ScreenPlacement.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {
const QScreen* screenFor(const QWidget& window, const QScreen* screen)
{
    if (screen)
        return screen;
    if (const QScreen* own = window.screen())
        return own;
    return QGuiApplication::primaryScreen();
}

// The window manager's frame around the window. Until it is known (the window shown and
// framed) the frame allowance is counted, a title bar above and borders on the other sides, so
// the real frame stays on the screen.
QMargins frameOf(const QWidget& window)
{
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (window.isVisible() && !frame.isNull())
        return frame;
    const int border = ScreenPlacement::FrameAllowance.width() / 2;
    return {border, ScreenPlacement::FrameAllowance.height() - border, border, border};
}
} // namespace

void ScreenPlacement::centre(QWidget& window, const QScreen* screen)
{
    screen = screenFor(window, screen);
    if (!screen)
        return;
    const QMargins frame = frameOf(window);
    QRect outer = window.geometry().marginsAdded(frame);
    outer.moveCenter(screen->availableGeometry().center());
    window.setGeometry(outer.marginsRemoved(frame));
    keepInside(window, screen);
}

void ScreenPlacement::beside(QWidget& window, const QWidget& other, int minimumWidth,
                             const QScreen* screen)
{
    screen = screenFor(other, screen);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    window.resize(window.size().boundedTo(available.size().shrunkBy(frame)));
    const QRect asker = other.frameGeometry();
    const int roomRight = available.right() - asker.right();
    const int roomLeft = asker.left() - available.left();
    const bool right = roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    const int sides = frame.left() + frame.right();
    if (window.width() + sides > room) {
        // Narrowed to the room there is; where even the narrowest is too wide, narrowest still
        // while that leaves most of `other` in view, else as large as before (it covers `other`
        // either way).
        const int narrowest = qMin(minimumWidth, window.width());
        if (room - sides >= narrowest)
            window.resize(room - sides, window.height());
        else if (narrowest + sides - room <= asker.width() / 2)
            window.resize(narrowest, window.height());
    }
    QRect outer = window.geometry().marginsAdded(frame);
    outer.moveTop(asker.top());
    const bool fitsRight = roomRight >= outer.width();
    const bool fitsLeft = roomLeft >= outer.width();
    if (fitsRight)
        outer.moveLeft(asker.right() + 1);
    else if (fitsLeft)
        outer.moveRight(asker.left() - 1);
    else if (right)
        outer.moveRight(available.right());
    else
        outer.moveLeft(available.left());
    window.setGeometry(outer.marginsRemoved(frame));
    keepInside(window, screen);
}

void ScreenPlacement::keepInside(QWidget& window, const QScreen* screen)
{
    screen = screenFor(window, screen);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    // resize() keeps to the minimum size: such a window still shows its top-left corner.
    window.resize(window.size().boundedTo(available.size().shrunkBy(frame)));
    QRect outer = window.geometry().marginsAdded(frame);
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    window.setGeometry(outer.marginsRemoved(frame));
}
