// Windows that fit the screen: every top-level window of a program with
// windows opens inside the available area of its screen (a 640 x 480 screen
// included), frame and all.
#pragma once

#include <QMargins>
#include <QWidget>
#include <optional>

namespace qtadapter {

// Makes `window` (a top-level widget) no larger than its screen's available
// area, as far as its minimum size allows, and moves it so that all of it is
// on that area; a window that already lies on it is left alone. The frame of
// a window not shown yet is estimated.
void placeOnScreen(QWidget* window);

// The frame that the window manager has put around a shown top-level
// window, as the manager tells it (_NET_FRAME_EXTENTS on X11); none while it
// has not framed the window, and without a manager.
std::optional<QMargins> frameExtents(const QWidget* window);

// From now on every top-level window and dialog of the application is placed
// with placeOnScreen each time it is shown (pop-ups and tool tips place
// themselves). applyClassicLook calls it.
void keepWindowsOnScreen();

} // namespace qtadapter
