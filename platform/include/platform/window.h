// Windows and messages.
//
// In this process: 32-bit window handles for the toolkit's top-level windows
// (registered by the toolkit adapter), a procedure chain per window, send and
// post, one message queue per thread, and a one-step pump that also lets the
// toolkit run one step of its own loop.
//
// Across processes, on the X11 display named by $DISPLAY: the top-level
// windows of every process, their titles and owners, visibility, hiding,
// lowering, restoring, activation, and a quit message posted to another
// process's window. Without a display windowSystem() is false and these calls
// answer false, none or empty and do nothing else.
#pragma once

#include "platform/api.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::window {

using Hwnd = uint32_t; // X11 window ids fit
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;
using Procedure = LResult (*)(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// Messages.
inline constexpr uint32_t WM_ACTIVATE = 0x0006; // LOWORD(wParam): 0 inactive, 1 active, 2 by click
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_WINDOWPOSCHANGING = 0x0046; // lParam: WindowPos*
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_DROPFILES = 0x0233; // wParam: a drop handle
inline constexpr uint32_t WM_USER = 0x0400;

inline constexpr uint32_t WA_INACTIVE = 0;
inline constexpr uint32_t WA_ACTIVE = 1;
inline constexpr uint32_t WA_CLICKACTIVE = 2;

// Position-change flags.
inline constexpr uint32_t SWP_NOSIZE = 0x0001;
inline constexpr uint32_t SWP_NOMOVE = 0x0002;
inline constexpr uint32_t SWP_NOZORDER = 0x0004;
inline constexpr uint32_t SWP_NOACTIVATE = 0x0010;
inline constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
inline constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

inline constexpr Hwnd HWND_TOP = 0;
inline constexpr Hwnd HWND_BOTTOM = 1;

// Show commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_RESTORE = 9;

struct WindowPos {
    Hwnd window;
    Hwnd insertAfter;
    int x, y, cx, cy;
    uint32_t flags;
};

struct Message {
    Hwnd window; // 0 for a thread message
    uint32_t message;
    WParam wParam;
    LParam lParam;
};

// ---- windows of this process

// What the toolkit adapter offers for one of its top-level windows. Texts
// are Windows-1252.
class PLATFORM_API Native {
public:
    virtual ~Native() = default;
    virtual std::string title() = 0;
    virtual bool isVisible() = 0;
    virtual bool isMinimized() = 0;
    virtual void show(int command) = 0; // SW_HIDE, SW_SHOW, SW_MINIMIZE, SW_RESTORE
    virtual void lower() = 0;
    virtual void setForeground() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void acceptDrops(bool accept) = 0;
    // What find() compares with the class it is given when the window has no
    // X11 id (with one, its WM_CLASS as other processes see it).
    virtual std::string className() { return {}; }
    // HWND_TOP in setPosition.
    virtual void raise() {}
};

// Registers a toolkit window on the calling thread with its default
// procedure. `handle` is the window's X11 id when it has one (so that other
// processes reach it by the same number); 0 asks for a fresh handle.
PLATFORM_API Hwnd registerWindow(Native* native, Procedure defaultProcedure, Hwnd handle = 0);
PLATFORM_API void unregisterWindow(Hwnd window);

// Installs `procedure` as the window's procedure and returns the previous one
// (null when the window is not one of this process). A procedure passes what
// it does not consume to the previous one with callProcedure.
PLATFORM_API Procedure setProcedure(Hwnd window, Procedure procedure);
PLATFORM_API LResult callProcedure(Procedure procedure, Hwnd window, uint32_t message,
                                   WParam wParam, LParam lParam);

// Calls the window's procedure at once (same thread) and gives its result.
PLATFORM_API LResult send(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// Queues a message for the window's thread. For a window of another process
// only WM_QUIT and WM_CLOSE travel (as an X11 client message).
PLATFORM_API bool post(Hwnd window, uint32_t message, WParam wParam, LParam lParam);

// Queues a thread message (window 0). For a thread of another process (its
// first thread's id is its process id) WM_QUIT becomes the quit request.
PLATFORM_API bool postToThread(uint32_t threadId, uint32_t message, WParam wParam, LParam lParam);

// Queues a call that the pump of thread `threadId` runs (how the telephony
// stand-in delivers its callbacks through the initialising thread's queue).
PLATFORM_API bool postCall(uint32_t threadId, std::function<void()> call);

PLATFORM_API uint32_t currentThread();       // the system's thread id
PLATFORM_API uint32_t threadOf(Hwnd window); // 0 when not a window of this process

// Takes the oldest message of the calling thread's queue (any window of the
// thread, thread messages, calls); false when there is none.
PLATFORM_API bool peek(Message* message, bool remove = true);
// Gives a message to its window's procedure; calls are run; thread messages
// without a window go nowhere.
PLATFORM_API LResult dispatch(const Message& message);

// One step of the pump: the toolkit hook's step, then at most one waiting
// message removed and dispatched, then a zero-length sleep.
PLATFORM_API void pumpOnce();

// The toolkit's single step of its own event loop, run by pumpOnce.
PLATFORM_API void setToolkitStep(void (*step)());
// Called, from the posting thread, when a message is queued for `threadId`,
// so that a toolkit loop that sleeps on that thread wakes and dispatches it.
PLATFORM_API void setWaker(void (*wake)(uint32_t threadId));

// ---- drop handles (WM_DROPFILES)

PLATFORM_API WParam makeDrop(std::vector<std::string> paths); // by the toolkit adapter
// Copies path `index` with its NUL (cut to `capacity` - 1) and gives its
// length; 0 past the last one; index 0xFFFFFFFF gives the number of paths.
PLATFORM_API uint32_t queryDrop(WParam drop, uint32_t index, char* buffer, uint32_t capacity);
PLATFORM_API void finishDrop(WParam drop);
PLATFORM_API void acceptFiles(Hwnd window, bool accept);

// ---- windows of every process

// The atom of the X11 ClientMessage that carries WM_QUIT to another process's
// window (format 32, data.l[0] wParam, data.l[1] lParam). The toolkit adapter
// of the receiving process turns it back into a posted WM_QUIT. WM_CLOSE
// travels as the standard WM_DELETE_WINDOW protocol message.
inline constexpr const char* QUIT_CLIENT_MESSAGE = "_MIRASOL_WM_QUIT";

PLATFORM_API bool windowSystem();
// Bits per pixel of the display's screen; none without a display.
PLATFORM_API std::optional<int> screenDepth();

// Visible and hidden top-level client windows of every process (of this one
// too), bottom to top.
PLATFORM_API std::vector<Hwnd> topLevelWindows();
PLATFORM_API std::vector<Hwnd> windowsOfProcess(uint32_t pid);
// A window by class (WM_CLASS, any when empty) and exact caption.
PLATFORM_API std::optional<Hwnd> find(std::string_view className, std::string_view caption);

PLATFORM_API bool isWindow(Hwnd window);
PLATFORM_API std::string title(Hwnd window); // Windows-1252, at most 1023 characters
PLATFORM_API uint32_t processOf(Hwnd window);
// A minimised window counts as visible, a hidden one does not.
PLATFORM_API bool isVisible(Hwnd window);
PLATFORM_API bool isMinimized(Hwnd window);

// SW_HIDE hides (iconify under a window manager, unmap without one),
// SW_RESTORE/SW_SHOW map and de-iconify, SW_MINIMIZE iconifies (without a
// window manager it unmaps, and the window stays visible and minimised).
PLATFORM_API bool show(Hwnd window, int command);
// Z-order and visibility as SetWindowPos does it: insertAfter HWND_BOTTOM
// lowers; SWP_HIDEWINDOW hides; position and size are not changed by this
// platform (callers pass SWP_NOMOVE | SWP_NOSIZE). A window of this process
// first gets WM_WINDOWPOSCHANGING with the proposed WindowPos; what its
// procedure leaves in the record (flags added, another insertAfter) is done.
PLATFORM_API bool setPosition(Hwnd window, Hwnd insertAfter, int x, int y, int cx, int cy,
                              uint32_t flags);
PLATFORM_API bool setForeground(Hwnd window);
// Input to a window of this process; false for another process's window,
// which counts as enabled while it exists.
PLATFORM_API bool enable(Hwnd window, bool enabled);
PLATFORM_API bool isEnabled(Hwnd window);

} // namespace platform::window
