#pragma once

#include <QSize>

class QScreen;
class QWidget;

// Keeps top-level windows on a screen's available area (the screen less panels and docks): a
// window designed for a larger screen, or placed where a screen used to be, is shrunk (not below
// its minimum size) and moved until its frame lies inside. The frame the window manager draws is
// counted once it is known (after the window was first shown); before that, FrameAllowance.
namespace ScreenPlacement {

// The smallest screen the programs are made for, and what a window manager's frame (title bar
// and borders) takes of it.
constexpr QSize SmallestScreen{640, 480};
constexpr QSize FrameAllowance{16, 40};
// The largest minimum size a window may have: one no larger fits the smallest screen with its
// frame.
constexpr QSize SmallestWindow = SmallestScreen - FrameAllowance;

// Moves the window to the middle of the screen, then keeps it inside. screen null: the
// window's own screen, else the primary one; no screen at all: nothing happens.
void centre(QWidget& window, const QScreen* screen = nullptr);

// Moves the window only as far as it must to lie inside the screen, shrinking it first where
// it is larger. screen as for centre().
void keepInside(QWidget& window, const QScreen* screen = nullptr);

// Places the window beside `other` (to its right, else to its left), top edges level, on the
// screen `other` is on (screen null) or the one given. Where neither side has room for the
// window, it is made narrower, down to minimumWidth, to fit the side with more room; where
// that side is narrower still, it goes against that side's screen edge, minimumWidth wide if
// that leaves at least half of `other` uncovered, else at its own width. It is then kept inside
// the screen as keepInside() does.
void beside(QWidget& window, const QWidget& other, int minimumWidth,
            const QScreen* screen = nullptr);

} // namespace ScreenPlacement
