// The X11 backend of the window layer: the top-level windows of every process
// on the display named by $DISPLAY. Internal to the platform library; window.cpp
// calls it for every window that is not one of this process's.
#pragma once

#include "platform/window.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::window::x11 {

// Whether the display could be opened (once per process, on first use).
bool available();
// The default depth of the display's screen, 0 without a display.
int depth();

// Client windows bottom to top: _NET_CLIENT_LIST_STACKING (or _NET_CLIENT_LIST)
// under a window manager, otherwise the root's children that are not
// override-redirect and carry _NET_WM_PID.
std::vector<Hwnd> clients();

bool exists(Hwnd window);
std::string title(Hwnd window); // Windows-1252, at most 1023 characters
bool hasClass(Hwnd window, std::string_view className);
uint32_t processOf(Hwnd window);
bool isVisible(Hwnd window);
bool isMinimized(Hwnd window);

bool show(Hwnd window, int command);
bool restack(Hwnd window, bool toBottom);
bool activate(Hwnd window);

bool sendQuit(Hwnd window, WParam wParam, LParam lParam);
bool sendClose(Hwnd window);

} // namespace platform::window::x11
