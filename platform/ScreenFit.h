#pragma once
// Keeping a window whole on the screen. A window's size is that of its
// inside; the window manager's frame (title bar and borders) comes around
// it, so a window sized to the screen's work area would reach past it.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The frame around a window of the program: its own once the window manager
// has framed it, else that of another framed window of the program, else an
// estimate from the style's title bar.
QMargins WindowFrameMargins(const QWidget *window);

// Where the inside of a window goes so that the window, frame included,
// stands within `area`: too large, it is made smaller; too small to be used,
// it is made `minimum` (within the area's room); then it is moved in.
// Returns the inside's new place.
QRect FitFrameIn(const QRect &inside, const QMargins &frame, const QRect &area, const QSize &minimum);

// Moves and sizes a window so that, frame included, it stands within the
// work area (the screen less its panels) of the screen it is on. Returns
// true when it had to change.
bool KeepFrameOnScreen(QWidget *window, const QSize &minimum);
