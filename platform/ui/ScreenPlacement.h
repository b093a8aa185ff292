#pragma once

class QScreen;
class QWidget;

// Keeps top-level windows on a screen's available area (the screen less panels and docks): a
// window designed for a larger screen, or placed where a screen used to be, is shrunk (not below
// its minimum size) and moved until its frame lies inside. The frame the window manager draws is
// counted once it is known (after the window was first shown); before that, a title bar.
namespace ScreenPlacement {

// Moves the window to the middle of the screen, then keeps it inside. screen null: the
// window's own screen, else the primary one; no screen at all: nothing happens.
void centre(QWidget& window, const QScreen* screen = nullptr);

// Moves the window only as far as it must to lie inside the screen, shrinking it first where
// it is larger. screen as for centre().
void keepInside(QWidget& window, const QScreen* screen = nullptr);

} // namespace ScreenPlacement
