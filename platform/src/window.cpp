// Windows and messages of this process: the handle table of the toolkit's
// registered windows, their procedure chains, one message queue per thread,
// the one-step pump with the toolkit's hooks, and drop handles. Operations on
// a window that is not registered here go to the X11 backend.
#include "platform/window.h"

#include "platform/encoding.h"
#include "registry_internal.h"
#include "window_x11.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace platform::window {
namespace {

// A queued call travels as a message of this number; its wParam names the
// call in State::calls. Outside the range of Windows messages, so no window
// procedure ever sees it.
constexpr uint32_t CALL_MESSAGE = 0xFFFF0001;

// Handles handed out for windows without an X11 id. X11 ids never have the
// top three bits set, so the two kinds cannot meet.
constexpr Hwnd FIRST_FRESH_HANDLE = 0x80000001;

constexpr size_t MAX_TITLE = 1023;

struct Registered {
    Native* native;
    Procedure procedure;
    uint32_t thread;
};

struct State {
    std::mutex lock;
    std::unordered_map<Hwnd, Registered> windows;
    Hwnd nextHandle = FIRST_FRESH_HANDLE;
    std::unordered_map<uint32_t, std::deque<Message>> queues;
    std::unordered_map<WParam, std::function<void()>> calls;
    WParam nextCall = 1;
    std::unordered_map<WParam, std::vector<std::string>> drops;
    WParam nextDrop = 1;
    void (*step)() = nullptr;
    uint32_t stepThread = 0;
    void (*wake)(uint32_t) = nullptr;
};

// Never destroyed: other threads may still post while the process exits.
State& state() {
    static State* s = new State;
    return *s;
}

// Drops the queue of a thread when the thread ends, so that a later thread
// given the same id starts empty.
struct QueueOwner {
    uint32_t thread = 0;
    ~QueueOwner() {
        if (thread == 0)
            return;
        std::lock_guard guard(state().lock);
        state().queues.erase(thread);
    }
};
thread_local QueueOwner queueOwner;

void ownQueue() {
    if (queueOwner.thread == 0)
        queueOwner.thread = currentThread();
}

bool isThreadOfThisProcess(uint32_t threadId) {
    if (threadId == 0)
        return false;
    if (threadId == static_cast<uint32_t>(::getpid()))
        return true;
    struct stat info;
    return ::stat(("/proc/self/task/" + std::to_string(threadId)).c_str(), &info) == 0;
}

std::optional<Registered> registered(Hwnd window) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.windows.find(window);
    if (it == s.windows.end())
        return std::nullopt;
    return it->second;
}

void enqueue(uint32_t threadId, const Message& message) {
    auto& s = state();
    void (*wake)(uint32_t);
    {
        std::lock_guard guard(s.lock);
        s.queues[threadId].push_back(message);
        wake = s.wake;
    }
    if (wake)
        wake(threadId);
}

std::string cut(std::string text) {
    if (text.size() > MAX_TITLE)
        text.resize(MAX_TITLE);
    return text;
}

bool classMatches(Hwnd window, std::string_view className) {
    if (className.empty())
        return true;
    if (x11::available() && x11::exists(window))
        return x11::hasClass(window, className);
    auto own = registered(window);
    return own && encoding::equalNoCase(own->native->className(), className);
}

} // namespace

// ---- windows of this process

Hwnd registerWindow(Native* native, Procedure defaultProcedure, Hwnd handle) {
    auto& s = state();
    ownQueue();
    std::lock_guard guard(s.lock);
    if (handle == 0)
        handle = s.nextHandle++;
    s.windows[handle] = Registered{native, defaultProcedure, currentThread()};
    return handle;
}

void unregisterWindow(Hwnd window) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.windows.erase(window);
}

Procedure setProcedure(Hwnd window, Procedure procedure) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.windows.find(window);
    if (it == s.windows.end())
        return nullptr;
    Procedure previous = it->second.procedure;
    it->second.procedure = procedure;
    return previous;
}

LResult callProcedure(Procedure procedure, Hwnd window, uint32_t message, WParam wParam,
                      LParam lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

LResult send(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    auto own = registered(window);
    if (!own)
        return 0;
    return callProcedure(own->procedure, window, message, wParam, lParam);
}

bool post(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
    if (auto own = registered(window)) {
        enqueue(own->thread, Message{window, message, wParam, lParam});
        return true;
    }
    if (window == 0 || !x11::available())
        return false;
    if (message == WM_QUIT)
        return x11::sendQuit(window, wParam, lParam);
    if (message == WM_CLOSE)
        return x11::sendClose(window);
    return false;
}

bool postToThread(uint32_t threadId, uint32_t message, WParam wParam, LParam lParam) {
    if (isThreadOfThisProcess(threadId)) {
        enqueue(threadId, Message{0, message, wParam, lParam});
        return true;
    }
    // Another process: its first thread's id is its process id, and the quit
    // request is how a process is asked to end.
    if (threadId == 0 || message != WM_QUIT)
        return false;
    return ::kill(static_cast<pid_t>(threadId), SIGTERM) == 0;
}

bool postCall(uint32_t threadId, std::function<void()> call) {
    if (!isThreadOfThisProcess(threadId) || !call)
        return false;
    auto& s = state();
    WParam id;
    {
        std::lock_guard guard(s.lock);
        id = s.nextCall++;
        s.calls.emplace(id, std::move(call));
    }
    enqueue(threadId, Message{0, CALL_MESSAGE, id, 0});
    return true;
}

uint32_t currentThread() {
    return static_cast<uint32_t>(::gettid());
}

uint32_t threadOf(Hwnd window) {
    auto own = registered(window);
    return own ? own->thread : 0;
}

bool peek(Message* message, bool remove) {
    auto& s = state();
    ownQueue();
    std::lock_guard guard(s.lock);
    auto it = s.queues.find(currentThread());
    if (it == s.queues.end() || it->second.empty())
        return false;
    if (message)
        *message = it->second.front();
    if (remove)
        it->second.pop_front();
    return true;
}

LResult dispatch(const Message& message) {
    if (message.message == CALL_MESSAGE && message.window == 0) {
        std::function<void()> call;
        {
            auto& s = state();
            std::lock_guard guard(s.lock);
            auto it = s.calls.find(message.wParam);
            if (it == s.calls.end())
                return 0;
            call = std::move(it->second);
            s.calls.erase(it);
        }
        call();
        return 0;
    }
    if (message.window == 0)
        return 0;
    return send(message.window, message.message, message.wParam, message.lParam);
}

void pumpOnce() {
    // A pump waits for something else (the user, another program): the
    // registry reads after it must see what happened meanwhile.
    registry::detail::endSharedRead();
    void (*step)();
    uint32_t stepThread;
    {
        auto& s = state();
        std::lock_guard guard(s.lock);
        step = s.step;
        stepThread = s.stepThread;
    }
    // The toolkit's loop belongs to the thread that installed it.
    if (step && stepThread == currentThread())
        step();
    Message message;
    if (peek(&message))
        dispatch(message);
    std::this_thread::yield();
}

void setToolkitStep(void (*step)()) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.step = step;
    s.stepThread = currentThread();
}

void setWaker(void (*wake)(uint32_t threadId)) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.wake = wake;
}

// ---- drop handles

WParam makeDrop(std::vector<std::string> paths) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    WParam drop = s.nextDrop++;
    s.drops.emplace(drop, std::move(paths));
    return drop;
}

uint32_t queryDrop(WParam drop, uint32_t index, char* buffer, uint32_t capacity) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    auto it = s.drops.find(drop);
    if (it == s.drops.end())
        return 0;
    const auto& paths = it->second;
    if (index == 0xFFFFFFFF)
        return static_cast<uint32_t>(paths.size());
    if (index >= paths.size())
        return 0;
    const std::string& path = paths[index];
    if (!buffer)
        return static_cast<uint32_t>(path.size());
    if (capacity == 0)
        return 0;
    size_t length = std::min<size_t>(path.size(), capacity - 1);
    path.copy(buffer, length);
    buffer[length] = '\0';
    return static_cast<uint32_t>(length);
}

void finishDrop(WParam drop) {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.drops.erase(drop);
}

void acceptFiles(Hwnd window, bool accept) {
    if (auto own = registered(window))
        own->native->acceptDrops(accept);
}

// ---- windows of every process

bool windowSystem() {
    return x11::available();
}

std::optional<int> screenDepth() {
    int bits = x11::depth();
    return bits > 0 ? std::optional<int>(bits) : std::nullopt;
}

std::vector<Hwnd> topLevelWindows() {
    std::vector<Hwnd> all = x11::available() ? x11::clients() : std::vector<Hwnd>{};
    // Windows of this process the display does not list (no X11 id, or not
    // managed while hidden) come first, below the others.
    std::vector<Hwnd> own;
    {
        auto& s = state();
        std::lock_guard guard(s.lock);
        for (const auto& [handle, entry] : s.windows)
            if (std::find(all.begin(), all.end(), handle) == all.end())
                own.push_back(handle);
    }
    std::sort(own.begin(), own.end());
    own.insert(own.end(), all.begin(), all.end());
    return own;
}

std::vector<Hwnd> windowsOfProcess(uint32_t pid) {
    std::vector<Hwnd> result;
    for (Hwnd window : topLevelWindows())
        if (processOf(window) == pid)
            result.push_back(window);
    return result;
}

std::optional<Hwnd> find(std::string_view className, std::string_view caption) {
    for (Hwnd window : topLevelWindows())
        if (title(window) == caption && classMatches(window, className))
            return window;
    return std::nullopt;
}

bool isWindow(Hwnd window) {
    if (registered(window))
        return true;
    return window != 0 && x11::available() && x11::exists(window);
}

std::string title(Hwnd window) {
    if (auto own = registered(window))
        return cut(own->native->title());
    return x11::available() ? x11::title(window) : std::string{};
}

uint32_t processOf(Hwnd window) {
    if (registered(window))
        return static_cast<uint32_t>(::getpid());
    return x11::available() ? x11::processOf(window) : 0;
}

bool isVisible(Hwnd window) {
    if (auto own = registered(window))
        return own->native->isVisible();
    return x11::available() && x11::isVisible(window);
}

bool isMinimized(Hwnd window) {
    if (auto own = registered(window))
        return own->native->isMinimized();
    return x11::available() && x11::isMinimized(window);
}

bool show(Hwnd window, int command) {
    if (auto own = registered(window)) {
        own->native->show(command);
        return true;
    }
    return x11::available() && x11::show(window, command);
}

bool setPosition(Hwnd window, Hwnd insertAfter, int x, int y, int cx, int cy, uint32_t flags) {
    if (auto own = registered(window)) {
        WindowPos proposed{window, insertAfter, x, y, cx, cy, flags};
        send(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LParam>(&proposed));
        own = registered(window);
        if (!own)
            return false;
        if (!(proposed.flags & SWP_NOZORDER)) {
            if (proposed.insertAfter == HWND_BOTTOM)
                own->native->lower();
            else if (proposed.insertAfter == HWND_TOP)
                own->native->raise();
        }
        if (proposed.flags & SWP_HIDEWINDOW)
            own->native->show(SW_HIDE);
        else if (proposed.flags & SWP_SHOWWINDOW)
            own->native->show(SW_SHOW);
        return true;
    }
    if (!x11::available() || !x11::exists(window))
        return false;
    bool done = true;
    if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_BOTTOM || insertAfter == HWND_TOP))
        done = x11::restack(window, insertAfter == HWND_BOTTOM);
    if (flags & SWP_HIDEWINDOW)
        done = x11::show(window, SW_HIDE) && done;
    else if (flags & SWP_SHOWWINDOW)
        done = x11::show(window, SW_SHOW) && done;
    return done;
}

bool setForeground(Hwnd window) {
    if (auto own = registered(window)) {
        own->native->setForeground();
        return true;
    }
    return x11::available() && x11::activate(window);
}

bool enable(Hwnd window, bool enabled) {
    // The input of another process's window is not ours to switch.
    auto own = registered(window);
    if (!own)
        return false;
    own->native->setEnabled(enabled);
    return true;
}

bool isEnabled(Hwnd window) {
    if (auto own = registered(window))
        return own->native->isEnabled();
    return isWindow(window);
}

} // namespace platform::window
