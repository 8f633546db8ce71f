// Windows that fit the screen.
#include "qtadapter/screen.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>

namespace qtadapter {
namespace {

// The frame a window manager puts around a window, until the window's own
// is known: a title bar and thin borders.
constexpr QMargins ESTIMATED_FRAME(4, 24, 4, 4);

// Margins come from the gap between outer and inner rectangles: a frame starting at x 100 around
// contents at x 104 gives a left margin of 4. Equal rectangles on a visible window count as a
// frame not yet known, so the estimate is used.
QMargins frameOf(const QWidget* window) {
    QRect frame = window->frameGeometry();
    QRect inner = window->geometry();
    if (window->isVisible() && frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    return ESTIMATED_FRAME;
}

class OnScreen : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            const Qt::WindowType type = widget->windowType();
            // Menus, tool tips and other popups keep the position they were given.
            if (widget->isWindow() && (type == Qt::Window || type == Qt::Dialog))
                placeOnScreen(widget);
        }
        // False lets the show event go on to its widget; the filter only adjusts the window first.
        return false;
    }
};

} // namespace

void placeOnScreen(QWidget* window) {
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen || window->isMaximized() || window->isFullScreen())
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    QSize size = window->size();
    if (size.width() > room.width() || size.height() > room.height()) {
        // The minimum size is applied last and wins, so a window may stay larger than the room.
        // With an 800 x 600 area and the estimated frame, the room is 792 x 572.
        size = size.boundedTo(room).expandedTo(window->minimumSize());
        window->resize(size);
    }
    // A window's position is its frame's corner (also before the frame is
    // there: that is where the frame will go).
    const QPoint corner = window->pos();
    const int width = size.width() + frame.left() + frame.right();
    const int height = size.height() + frame.top() + frame.bottom();
    // QRect::right() is the last column inside, hence the + 1. In an area 800 wide from 0, a 408
    // wide frame at 500 moves to 392. The outer max keeps the left edge, and below the title bar,
    // visible when the frame is too big.
    const int x = std::max(area.left(), std::min(corner.x(), area.right() + 1 - width));
    const int y = std::max(area.top(), std::min(corner.y(), area.bottom() + 1 - height));
    if (x != corner.x() || y != corner.y())
        window->move(x, y);
}

std::optional<QMargins> frameExtents(const QWidget* window) {
    // Without a native window, winId() would create one.
    if (!window || !window->isVisible() || !window->windowHandle())
        return std::nullopt;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    static const char name[] = "_NET_FRAME_EXTENTS";
    // The 1 asks only for an existing atom; otherwise the reply holds XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
    if (!atom)
        return std::nullopt;
    std::optional<QMargins> margins;
    xcb_get_property_reply_t* value = nullptr;
    if (atom->atom != XCB_ATOM_NONE)
        value = xcb_get_property_reply(connection,
                                       xcb_get_property(connection, 0,
                                                        static_cast<xcb_window_t>(window->winId()),
                                                        atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                                       nullptr);
    // left, right, top, bottom
    if (value && xcb_get_property_value_length(value) == 16) {
        auto* e = static_cast<const uint32_t*>(xcb_get_property_value(value));
        // QMargins takes left, top, right, bottom, so the middle values swap: 4, 4, 24, 4 becomes
        // (4, 24, 4, 4).
        margins = QMargins(int(e[0]), int(e[2]), int(e[1]), int(e[3]));
    }
    // The caller owns xcb replies; free() accepts the null left when no property was read.
    std::free(value);
    std::free(atom);
    return margins;
}

void keepWindowsOnScreen() {
    static OnScreen* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new OnScreen;
    filter->setParent(qApp);
    // Installed on the application, the filter sees show events of every widget, including later
    // ones.
    qApp->installEventFilter(filter);
}

} // namespace qtadapter
