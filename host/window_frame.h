#pragma once

#include <QRect>
#include <QSize>

class QQuickWindow;
class QWindow;

namespace mensurio {

// Where the main window opens and the least size its content needs.
struct WindowFrame
{
    QRect geometry;
    QSize minimumSize;
};

// wanted, cut to the size of available and moved the least, so that it lies inside available.
QRect fitInside(const QRect &wanted, const QRect &available);

// Opens window at the frame it had when the app last ended, or else at frame; either way inside
// the available area of the screen it lands on, its frame included once the window manager has
// given it one, at any scale. The minimum size shrinks to a screen smaller than it, and the
// content scrolls. On Wayland, which keeps the panels' places to itself, it leaves room for one.
void placeWindow(QQuickWindow &window, const WindowFrame &frame);

// Shows the window maximised when it was left maximised, else as placed.
void showWindow(QWindow &window);

// Keeps window's normal size and place, and whether it is maximised, for the next start when it
// closes.
void rememberWindowFrame(QWindow &window);

} // namespace mensurio
