// The X11 backend of the window layer, on Xlib: one connection per process,
// opened on first use and shared by every thread under one lock.
//
// Hiding keeps a window where other processes can still find it: under a
// window manager it is iconified (unmapping would make the manager withdraw
// it and drop it from its client list) and marked _MIRASOL_OCULTA, so that it
// tells apart from a window the user minimised; without one it is unmapped.
// Minimising without a manager unmaps and marks _MIRASOL_MINIMIZADA, since
// nobody would act on an iconify request. Windows sees a minimised window as
// visible and a hidden one as not, and so does isVisible here.
#include "window_x11.h"

#include "platform/encoding.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace platform::window::x11 {
namespace {

constexpr size_t MAX_TITLE = 1023;

// EWMH source indication: a pager acts for the user, so the manager does not
// apply its focus-stealing rules to the request.
constexpr long SOURCE_PAGER = 2;

enum AtomIndex {
    NET_CLIENT_LIST,
    NET_CLIENT_LIST_STACKING,
    NET_SUPPORTING_WM_CHECK,
    NET_WM_PID,
    NET_WM_NAME,
    UTF8_STRING,
    NET_ACTIVE_WINDOW,
    NET_RESTACK_WINDOW,
    WM_STATE,
    WM_CHANGE_STATE,
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    MIRASOL_QUIT,
    MIRASOL_HIDDEN,
    MIRASOL_MINIMIZED,
    ATOM_COUNT
};

const char* const ATOM_NAMES[ATOM_COUNT] = {
    "_NET_CLIENT_LIST",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_ACTIVE_WINDOW",
    "_NET_RESTACK_WINDOW",
    "WM_STATE",
    "WM_CHANGE_STATE",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    QUIT_CLIENT_MESSAGE,
    "_MIRASOL_OCULTA",
    "_MIRASOL_MINIMIZADA",
};

struct Connection {
    std::mutex lock;
    bool tried = false;
    Display* display = nullptr;
    Window root = 0;
    Atom atoms[ATOM_COUNT] = {};
};

Connection& connection() {
    static Connection* c = new Connection;
    return *c;
}

// Errors on our connection are expected (a window may vanish between two
// requests) and only counted; errors on any other Xlib connection of the
// process (the toolkit's) go to the handler that was there before.
XErrorHandler previousHandler = nullptr;
int errorsSeen = 0;

int onError(Display* display, XErrorEvent* event) {
    if (display == connection().display) {
        ++errorsSeen;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

// Holds the connection's lock for one operation and notes whether the server
// refused any of its requests. Our handler is put in place for the length of
// the operation, since the toolkit may have replaced it since.
class Session {
public:
    Session() : guard_(connection().lock) {
        Connection& c = connection();
        if (!c.tried) {
            c.tried = true;
            const char* name = std::getenv("DISPLAY");
            if (name && *name)
                c.display = XOpenDisplay(name);
            if (c.display) {
                c.root = DefaultRootWindow(c.display);
                XInternAtoms(c.display, const_cast<char**>(ATOM_NAMES), ATOM_COUNT, False, c.atoms);
            }
        }
        if (!c.display)
            return;
        XSync(c.display, False);
        XErrorHandler before = XSetErrorHandler(onError);
        if (before != onError)
            previousHandler = before;
        errorsSeen = 0;
    }
    ~Session() {
        if (Display* d = connection().display)
            XSync(d, False);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Display* display() const { return connection().display; }
    Window root() const { return connection().root; }
    Atom atom(AtomIndex index) const { return connection().atoms[index]; }
    // Sends what is buffered and tells whether everything so far was accepted.
    bool accepted() const {
        XSync(display(), False);
        return errorsSeen == 0;
    }

private:
    std::lock_guard<std::mutex> guard_;
};

// A property's items (format 8, 16 or 32; 32-bit items come as longs).
struct Property {
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes;
    std::vector<unsigned long> items;
};

std::optional<Property> readProperty(Session& x, Window window, Atom name, Atom type) {
    Atom actualType;
    int actualFormat;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x.display(), window, name, 0, 1 << 16, False, type, &actualType,
                           &actualFormat, &count, &after, &data) != Success)
        return std::nullopt;
    if (actualType == None) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    Property p;
    p.type = actualType;
    p.format = actualFormat;
    if (data && actualFormat == 8)
        p.bytes.assign(data, data + count);
    else if (data && actualFormat == 32)
        p.items.assign(reinterpret_cast<unsigned long*>(data),
                       reinterpret_cast<unsigned long*>(data) + count);
    if (data)
        XFree(data);
    return p;
}

std::optional<unsigned long> readCardinal(Session& x, Window window, Atom name, Atom type) {
    auto p = readProperty(x, window, name, type);
    if (!p || p->items.empty())
        return std::nullopt;
    return p->items[0];
}

bool hasProperty(Session& x, Window window, Atom name) {
    return readProperty(x, window, name, AnyPropertyType).has_value();
}

void mark(Session& x, Window window, Atom name, bool on) {
    if (!on) {
        XDeleteProperty(x.display(), window, name);
        return;
    }
    long one = 1;
    XChangeProperty(x.display(), window, name, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&one), 1);
}

// A running manager names a check window on the root that names itself.
bool windowManager(Session& x) {
    auto check = readCardinal(x, x.root(), x.atom(NET_SUPPORTING_WM_CHECK), XA_WINDOW);
    if (!check)
        return false;
    auto self = readCardinal(x, *check, x.atom(NET_SUPPORTING_WM_CHECK), XA_WINDOW);
    return self && *self == *check;
}

bool attributes(Session& x, Window window, XWindowAttributes* out) {
    return window != 0 && XGetWindowAttributes(x.display(), window, out) != 0;
}

bool mapped(Session& x, Window window) {
    XWindowAttributes a;
    return attributes(x, window, &a) && a.map_state != IsUnmapped;
}

// WM_STATE as the manager writes it: 1 normal, 3 iconic, 0 withdrawn.
long wmState(Session& x, Window window) {
    auto state = readCardinal(x, window, x.atom(WM_STATE), x.atom(WM_STATE));
    return state ? static_cast<long>(*state) : 0;
}

XEvent clientMessage(Window window, Atom type, long l0, long l1, long l2 = 0) {
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    return event;
}

// A request to the window manager about `window` (EWMH).
void sendToRoot(Session& x, Window window, Atom type, long l0, long l1, long l2) {
    XEvent event = clientMessage(window, type, l0, l1, l2);
    XSendEvent(x.display(), x.root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
}

bool sendToWindow(Session& x, Window window, Atom type, long l0, long l1) {
    XEvent event = clientMessage(window, type, l0, l1);
    return XSendEvent(x.display(), window, False, NoEventMask, &event) != 0 && x.accepted();
}

std::string latin1ToCp1252(const std::vector<unsigned char>& bytes) {
    // Latin-1 and Windows-1252 agree outside 0x80-0x9F, which Latin-1 leaves
    // to control codes.
    std::string text(bytes.begin(), bytes.end());
    for (char& c : text)
        if (static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0)
            c = '?';
    return text;
}

} // namespace

bool available() {
    Session x;
    return x.display() != nullptr;
}

int depth() {
    Session x;
    return x.display() ? DefaultDepth(x.display(), DefaultScreen(x.display())) : 0;
}

std::vector<Hwnd> clients() {
    Session x;
    std::vector<Hwnd> result;
    if (!x.display())
        return result;
    if (windowManager(x)) {
        auto list = readProperty(x, x.root(), x.atom(NET_CLIENT_LIST_STACKING), XA_WINDOW);
        if (!list)
            list = readProperty(x, x.root(), x.atom(NET_CLIENT_LIST), XA_WINDOW);
        if (list)
            for (unsigned long w : list->items)
                result.push_back(static_cast<Hwnd>(w));
        return result;
    }
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.display(), x.root(), &rootReturn, &parent, &children, &count))
        return result;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        // The toolkit's helper windows carry no pid; menus and tips are
        // override-redirect.
        if (!attributes(x, children[i], &a) || a.override_redirect || a.c_class != InputOutput)
            continue;
        if (hasProperty(x, children[i], x.atom(NET_WM_PID)))
            result.push_back(static_cast<Hwnd>(children[i]));
    }
    if (children)
        XFree(children);
    return result;
}

bool exists(Hwnd window) {
    Session x;
    XWindowAttributes a;
    return x.display() && attributes(x, window, &a);
}

std::string title(Hwnd window) {
    Session x;
    if (!x.display() || window == 0)
        return {};
    std::string text;
    if (auto name = readProperty(x, window, x.atom(NET_WM_NAME), x.atom(UTF8_STRING))) {
        text = encoding::fromUtf8(std::string(name->bytes.begin(), name->bytes.end()));
    } else if (auto old = readProperty(x, window, XA_WM_NAME, AnyPropertyType)) {
        text = old->type == x.atom(UTF8_STRING)
                   ? encoding::fromUtf8(std::string(old->bytes.begin(), old->bytes.end()))
                   : latin1ToCp1252(old->bytes);
    }
    if (text.size() > MAX_TITLE)
        text.resize(MAX_TITLE);
    return text;
}

bool hasClass(Hwnd window, std::string_view className) {
    Session x;
    if (!x.display() || window == 0)
        return false;
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(x.display(), window, &hint))
        return false;
    bool match = (hint.res_name && encoding::equalNoCase(hint.res_name, className)) ||
                 (hint.res_class && encoding::equalNoCase(hint.res_class, className));
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

uint32_t processOf(Hwnd window) {
    Session x;
    if (!x.display() || window == 0)
        return 0;
    auto pid = readCardinal(x, window, x.atom(NET_WM_PID), XA_CARDINAL);
    return pid ? static_cast<uint32_t>(*pid) : 0;
}

bool isVisible(Hwnd window) {
    Session x;
    if (!x.display() || window == 0)
        return false;
    // A window manager iconifies when it gets round to it; the mark tells at
    // once that the window was hidden, as the system's own hiding does.
    if (hasProperty(x, window, x.atom(MIRASOL_HIDDEN)))
        return false;
    if (mapped(x, window))
        return true;
    if (windowManager(x))
        return wmState(x, window) == IconicState;
    return hasProperty(x, window, x.atom(MIRASOL_MINIMIZED));
}

bool isMinimized(Hwnd window) {
    Session x;
    if (!x.display() || window == 0 || mapped(x, window))
        return false;
    if (windowManager(x))
        return wmState(x, window) == IconicState && !hasProperty(x, window, x.atom(MIRASOL_HIDDEN));
    return hasProperty(x, window, x.atom(MIRASOL_MINIMIZED));
}

namespace {

// A window manager carries out a hide or a restore when it gets round to it.
// Waiting (briefly, bounded) for the result makes the change as synchronous
// as the system's own: a restore right after a hide is then not overtaken by
// the hide.
void awaitMapping(Hwnd window, bool wantMapped) {
    using namespace std::chrono;
    auto limit = steady_clock::now() + milliseconds(1000);
    while (steady_clock::now() < limit) {
        {
            Session x;
            if (!x.display() || !windowManager(x) || mapped(x, window) == wantMapped)
                return;
        }
        std::this_thread::sleep_for(milliseconds(5));
    }
}

bool showNow(Hwnd window, int command);

} // namespace

bool show(Hwnd window, int command) {
    if (!showNow(window, command))
        return false;
    awaitMapping(window,
                 command != SW_HIDE && command != SW_MINIMIZE && command != SW_SHOWMINIMIZED);
    return true;
}

namespace {

bool showNow(Hwnd window, int command) {
    Session x;
    XWindowAttributes a;
    if (!x.display() || !attributes(x, window, &a))
        return false;
    bool manager = windowManager(x);
    int screen = XScreenNumberOfScreen(a.screen);
    switch (command) {
    case SW_HIDE:
        mark(x, window, x.atom(MIRASOL_MINIMIZED), false);
        if (manager) {
            mark(x, window, x.atom(MIRASOL_HIDDEN), true);
            XIconifyWindow(x.display(), window, screen);
        } else {
            XUnmapWindow(x.display(), window);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        mark(x, window, x.atom(MIRASOL_HIDDEN), false);
        if (manager) {
            XIconifyWindow(x.display(), window, screen);
        } else {
            mark(x, window, x.atom(MIRASOL_MINIMIZED), true);
            XUnmapWindow(x.display(), window);
        }
        break;
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        mark(x, window, x.atom(MIRASOL_HIDDEN), false);
        mark(x, window, x.atom(MIRASOL_MINIMIZED), false);
        // Mapping an iconic window asks its manager to bring it back.
        XMapWindow(x.display(), window);
        break;
    default:
        return false;
    }
    return x.accepted();
}

} // namespace

bool restack(Hwnd window, bool toBottom) {
    Session x;
    XWindowAttributes a;
    if (!x.display() || !attributes(x, window, &a))
        return false;
    if (windowManager(x)) {
        // Restacking goes through the manager, which owns the frames;
        // no sibling with Below/Above means the bottom/top of the stack.
        sendToRoot(x, window, x.atom(NET_RESTACK_WINDOW), SOURCE_PAGER, None,
                   toBottom ? Below : Above);
    } else if (toBottom) {
        XLowerWindow(x.display(), window);
    } else {
        XRaiseWindow(x.display(), window);
    }
    return x.accepted();
}

bool activate(Hwnd window) {
    Session x;
    XWindowAttributes a;
    if (!x.display() || !attributes(x, window, &a))
        return false;
    if (windowManager(x)) {
        sendToRoot(x, window, x.atom(NET_ACTIVE_WINDOW), SOURCE_PAGER, CurrentTime, 0);
        return x.accepted();
    }
    XRaiseWindow(x.display(), window);
    // Only a viewable window can take the focus.
    if (a.map_state == IsViewable)
        XSetInputFocus(x.display(), window, RevertToPointerRoot, CurrentTime);
    return x.accepted();
}

bool sendQuit(Hwnd window, WParam wParam, LParam lParam) {
    Session x;
    XWindowAttributes a;
    if (!x.display() || !attributes(x, window, &a))
        return false;
    return sendToWindow(x, window, x.atom(MIRASOL_QUIT), static_cast<long>(wParam),
                        static_cast<long>(lParam));
}

bool sendClose(Hwnd window) {
    Session x;
    XWindowAttributes a;
    if (!x.display() || !attributes(x, window, &a))
        return false;
    return sendToWindow(x, window, x.atom(WM_PROTOCOLS),
                        static_cast<long>(x.atom(WM_DELETE_WINDOW)), CurrentTime);
}

} // namespace platform::window::x11
