// The Qt adapter: registered windows, the toolkit hooks of the pump, the
// quit client message and the quit request.
#include "qtadapter/adapter.h"

#include "dialogs.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "qtadapter/text.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSocketNotifier>
#include <QUrl>
#include <QtGui/qguiapplication_platform.h>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <unordered_map>
#include <xcb/xcb.h>

namespace qtadapter {
namespace {

namespace pw = platform::window;

// Touched on the GUI thread only.
std::unordered_map<pw::Hwnd, Window*> registered;
// The window last registered with `main`; null before that and again once it is destroyed.
Window* mainOne = nullptr;

// Read by the posting threads.
std::atomic<uint32_t> guiThread{0};

// One waiting message per wake: each post wakes the loop once, so every
// message gets its turn even when the pump took some of them first.
void dispatchOne() {
    pw::Message message;
    if (!pw::peek(&message))
        return;
    // A message with window 0 has no procedure chain. A WM_QUIT addressed to a window takes the
    // other way, through dispatch, and ends in defaultProcedure.
    if (message.window == 0 && message.message == pw::WM_QUIT) {
        QCoreApplication::exit(static_cast<int>(message.wParam));
        return;
    }
    pw::dispatch(message);
}

void wake(uint32_t thread) {
    QCoreApplication* app = QCoreApplication::instance();
    // Qt's loop runs on the GUI thread alone, so posts to other threads need no wake from here.
    if (thread != guiThread || !app)
        return;
    // The queued call runs later on the application's thread. The posting thread returns at once
    // and touches neither the queue's head nor the window table.
    QMetaObject::invokeMethod(app, dispatchOne, Qt::QueuedConnection);
}

// Returns when no event is pending instead of waiting for one.
void toolkitStep() {
    QCoreApplication::processEvents();
}

bool isXcb() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The quit message of another process arrives as our client message.
class QuitFilter : public QAbstractNativeEventFilter {
public:
    explicit QuitFilter(xcb_atom_t atom) : atom_(atom) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        // The pointer is an xcb event only under this type name, so the casts must come after the
        // test.
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit marks an event sent by another client, as these messages are; 161 (0x80 +
        // 33) must count as the client message 33.
        if ((event->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            return false;
        auto* client = static_cast<xcb_client_message_event_t*>(message);
        // The 32-bit format is what makes data32 meaningful: the first value is wParam, the second
        // lParam, taken as signed, so that 0xFFFFFFFF is handed on as -1.
        if (client->type != atom_ || client->format != 32)
            return false;
        // Posting to a window that is not ours would send the message back
        // out through the display.
        if (Window::find(client->window))
            pw::post(client->window, pw::WM_QUIT, client->data.data32[0],
                     static_cast<int32_t>(client->data.data32[1]));
        // Our own message type stops here even when the window was not found, so Qt does not
        // handle it further.
        return true;
    }

private:
    xcb_atom_t atom_;
};

void installQuitFilter() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // Without an X11 connection the filter is left out and install() goes on with the rest.
    if (!connection)
        return;
    const char* name = pw::QUIT_CLIENT_MESSAGE;
    // The 0 makes the server create the atom when nobody has interned it yet, so it does not
    // matter which process starts first. The reply is allocated by xcb and is ours to free.
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    if (!reply)
        return;
    // Qt keeps just the pointer it is given, so the filter has to outlive this function; it is
    // optional because the atom is known only at run time.
    static std::optional<QuitFilter> filter;
    filter.emplace(reply->atom);
    std::free(reply);
    qApp->installNativeEventFilter(&*filter);
}

// The quit request comes as SIGTERM; the handler only writes to a pipe that
// Qt's loop watches.
int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    // A signal handler may call only async-signal-safe functions, and write is one of them. When
    // the pipe is full the byte is lost, which does no harm: the bytes waiting there already wake
    // the loop.
    char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(signalPipe[1], &byte, 1);
}

void installQuitRequest() {
    // Both ends are non-blocking: the handler cannot hang on a full pipe, and the reading loop
    // below ends when the pipe is empty. Without a pipe, SIGTERM keeps the handling it had.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        // Emptied to the end, since the notifier fires again while bytes are left; several signals
        // close together become one quit.
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (Window* main = Window::mainWindow())
            pw::post(main->handle(), pw::WM_QUIT, 0, 0);
        else
            QCoreApplication::quit();
    });
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = onTerminate;
    // System calls that the signal interrupts are restarted where the system can do so, instead of
    // failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
}

// When $MIRASOL_PRIMERA_PINTURA names a file, the first paint of the main
// window appends the time of the host's monotonic clock (nanoseconds) to it:
// how the benchmarks see from outside when a program has shown its window.
// Out of line, so that a profiler can cut a run at it
// (valgrind --dump-before='*noteFirstPaint*').
[[gnu::noinline]] void noteFirstPaint() {
    static bool noted = false;
    if (noted)
        return;
    // Set before the variable is looked up, so later paints cost one test whether or not there is
    // a file to write.
    noted = true;
    const char* file = std::getenv("MIRASOL_PRIMERA_PINTURA");
    if (!file || !*file)
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The seconds are widened before multiplying: 12 s and 345 ns are written as 12000000345.
    std::string line =
        std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec) + "\n";
    [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

// Keeps the local files of a drag as Windows paths. An empty result, from a drag without URLs or
// with remote ones only, makes eventFilter leave the event to Qt.
std::vector<std::string> droppedFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            paths.push_back(platform::files::toWindows(url.toLocalFile().toStdString()));
    return paths;
}

} // namespace

void install() {
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    // Must be stored before the waker is set, because wake() ignores a post whose thread differs
    // from it.
    guiThread = pw::currentThread();
    pw::setToolkitStep(toolkitStep);
    pw::setWaker(wake);
    if (isXcb())
        installQuitFilter();
    installQuitRequest();
    platform::interaction::setProvider(qtProvider());
}

Window::Window(QWidget* widget, bool main) : QObject(widget), widget_(widget) {
    // winId() creates the native window if there is none yet. The 0 asks registerWindow to choose
    // the handle, which is why handle_ comes from its result.
    pw::Hwnd handle = isXcb() ? static_cast<pw::Hwnd>(widget->winId()) : 0;
    handle_ = pw::registerWindow(this, defaultProcedure, handle);
    registered[handle_] = this;
    if (main)
        mainOne = this;
    // Comes last: the filter sends messages with handle_, which has to be registered by then.
    widget->installEventFilter(this);
}

// Usually runs while the widget is being destroyed, since this object is its child, so it works
// with the handle and leaves the widget alone.
Window::~Window() {
    pw::unregisterWindow(handle_);
    registered.erase(handle_);
    if (mainOne == this)
        mainOne = nullptr;
}

Window* Window::find(pw::Hwnd handle) {
    auto it = registered.find(handle);
    return it == registered.end() ? nullptr : it->second;
}

Window* Window::mainWindow() {
    return mainOne;
}

pw::LResult Window::defaultProcedure(pw::Hwnd window, uint32_t message, pw::WParam wParam,
                                     pw::LParam) {
    // A message can arrive for a handle that is no longer in the table; it is then dropped with 0.
    Window* self = find(window);
    if (!self)
        return 0;
    switch (message) {
    case pw::WM_QUIT:
        QCoreApplication::exit(static_cast<int>(wParam));
        break;
    case pw::WM_CLOSE:
        // close() asks the widget through a close event, which the widget may refuse.
        if (self->widget_)
            self->widget_->close();
        break;
    case pw::WM_CHAR:
        emit self->caracter(static_cast<int>(wParam));
        break;
    case pw::WM_DROPFILES:
        // The handle was made in eventFilter; a drop that no procedure consumed ends here and
        // would otherwise stay held.
        pw::finishDrop(wParam);
        break;
    default:
        break;
    }
    return 0;
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_)
        return false;
    switch (event->type()) {
    case QEvent::Paint:
        if (mainOne == this)
            noteFirstPaint();
        return false;
    case QEvent::WindowActivate:
        pw::send(handle_, pw::WM_ACTIVATE, pw::WA_ACTIVE, 0);
        return false;
    case QEvent::WindowDeactivate:
        pw::send(handle_, pw::WM_ACTIVATE, pw::WA_INACTIVE, 0);
        return false;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Qt derives the enter event from the move event, so one cast serves both. Accepting tells
        // the source that a drop is welcome.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (droppedFiles(drag->mimeData()).empty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        auto paths = droppedFiles(drop->mimeData());
        if (paths.empty())
            return false;
        drop->acceptProposedAction();
        // The handle travels as wParam through the chain, down to defaultProcedure if nobody takes
        // it.
        pw::send(handle_, pw::WM_DROPFILES, pw::makeDrop(std::move(paths)), 0);
        return true;
    }
    default:
        return false;
    }
}

std::string Window::title() {
    return widget_ ? toMachine(widget_->windowTitle()) : std::string{};
}

bool Window::isVisible() {
    return widget_ && widget_->isVisible();
}

bool Window::isMinimized() {
    return widget_ && widget_->isMinimized();
}

void Window::show(int command) {
    if (!widget_)
        return;
    switch (command) {
    case pw::SW_HIDE:
        widget_->hide();
        break;
    case pw::SW_MINIMIZE:
    case pw::SW_SHOWMINIMIZED:
        widget_->showMinimized();
        break;
    case pw::SW_SHOWNORMAL:
        // Undoes a maximised state as well as a minimised one, unlike SW_RESTORE.
        widget_->showNormal();
        break;
    case pw::SW_RESTORE:
        // Back to what it was before it was minimised (maximised stays so).
        widget_->setWindowState(widget_->windowState() & ~Qt::WindowMinimized);
        widget_->show();
        break;
    default:
        widget_->show();
        break;
    }
}

void Window::lower() {
    if (widget_)
        widget_->lower();
}

void Window::raise() {
    if (widget_)
        widget_->raise();
}

void Window::setForeground() {
    if (!widget_)
        return;
    // Raising changes the stacking, activating asks for the keyboard focus; the window manager may
    // refuse the second.
    widget_->raise();
    widget_->activateWindow();
}

void Window::setEnabled(bool enabled) {
    if (widget_)
        widget_->setEnabled(enabled);
}

bool Window::isEnabled() {
    return widget_ && widget_->isEnabled();
}

void Window::acceptDrops(bool accept) {
    if (widget_)
        widget_->setAcceptDrops(accept);
}

std::string Window::className() {
    // The name comes from Qt's meta-object and carries the namespace: the file dialog answers
    // "qtadapter::FileDialog".
    return widget_ ? widget_->metaObject()->className() : std::string{};
}

} // namespace qtadapter
