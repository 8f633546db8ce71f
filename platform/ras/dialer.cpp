// The dialler: connections over a modem's serial port (dialer.h).
#include "dialer.h"

#include "phonebook.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/modem.h"
#include "platform/process.h"
#include "platform/window.h"

#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace platform::ras::dialer {
namespace {

using modem::Deadline;
using Wait = modem::Line::Wait;

struct Link {
    Connection handle = 0;
    std::string entryName;
    uint32_t options = 0;
    phonebook::DialDevice device;
    std::string number, user, password;

    std::atomic<uint32_t> phase{PHASE_OPEN_PORT};
    std::atomic<uint32_t> error{ERR_PENDING};
    modem::Signal cancel;

    // The port and its dialogue belong to the thread that drives the line:
    // the dialling caller, then the watcher, then the releaser.
    int fd = -1;
    std::unique_ptr<modem::Log> log;
    std::unique_ptr<modem::Line> line;
    Deadline ipDeadline = Deadline::never();

    std::mutex lock; // guards the rest
    bool projected = false;
    std::string ownIp, serverIp, nameServer;
    std::string rate;
    std::unique_ptr<process::Process> window;
    bool dialling = true;
    std::condition_variable dialEnded;
    std::thread watcher;
    bool hangingUp = false;
};

struct Table {
    std::mutex lock;
    std::map<Connection, std::shared_ptr<Link>> links;
    Connection next = 1;
    int releasing = 0;
    std::condition_variable released;
};

// Never destroyed: watchers and releasers may run while the process exits.
// It lives in the shared object's own storage rather than on the heap, so
// that unloading the object leaves no table behind that nothing points to.
Table& table() {
    alignas(Table) static unsigned char storage[sizeof(Table)];
    static Table* t = new (storage) Table;
    return *t;
}

std::shared_ptr<Link> find(Connection handle) {
    std::lock_guard g(table().lock);
    auto it = table().links.find(handle);
    return it == table().links.end() ? nullptr : it->second;
}

bool hasControl(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

// "IP <own> <server> <name server>", three dotted IPv4 addresses.
bool parseIp(std::string_view line, std::string* own, std::string* server, std::string* dns) {
    std::string parts[5];
    int n = 0;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        if (i > start) {
            if (n == 5)
                return false;
            parts[n++] = std::string(line.substr(start, i - start));
        }
    }
    if (n != 4 || parts[0] != "IP")
        return false;
    for (int k = 1; k < 4; ++k) {
        in_addr a{};
        if (parts[k].size() > 15 || ::inet_pton(AF_INET, parts[k].c_str(), &a) != 1)
            return false;
    }
    *own = parts[1];
    *server = parts[2];
    *dns = parts[3];
    return true;
}

void closePort(Link& l) {
    l.line.reset();
    l.log.reset();
    if (l.fd >= 0)
        ::close(l.fd); // drops DTR: the modem hangs up
    l.fd = -1;
}

void startWindow(Link& l) {
    if (!window::windowSystem())
        return;
    std::string quoted = "\"";
    for (char c : l.entryName) {
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string rate;
    {
        std::lock_guard g(l.lock);
        rate = l.rate.empty() ? "0" : l.rate;
    }
    auto command = "C:\\WINDOWS\\estadora.exe --padre " + std::to_string(::getpid()) +
                   " --velocidad " + rate + " " + quoted;
    auto started = process::start(command);
    std::lock_guard g(l.lock);
    l.window = std::move(started);
}

void stopWindow(Link& l) {
    std::unique_ptr<process::Process> w;
    {
        std::lock_guard g(l.lock);
        w = std::move(l.window);
    }
    if (!w)
        return;
    w->requestQuit();
    if (!w->wait(1000))
        w->terminate();
}

// Why a modem command failed, as a dial-up error.
uint32_t failure(const modem::Reply& reply) {
    if (reply.wait == Wait::Cancelled)
        return ERR_USER_DISCONNECTION;
    switch (reply.result) {
    case modem::Result::Busy:
        return ERR_LINE_BUSY;
    case modem::Result::NoAnswer:
        return ERR_NO_ANSWER;
    case modem::Result::NoCarrier:
        return ERR_NO_CARRIER;
    case modem::Result::NoDialtone:
        return ERR_NO_DIALTONE;
    case modem::Result::Error:
    case modem::Result::Delayed:
    case modem::Result::Blacklisted:
        return ERR_FROM_DEVICE;
    default:
        // Silence, or a reply that is no result code (then in the modem log).
        return reply.unknown ? ERR_FROM_DEVICE : ERR_PORT_OR_DEVICE;
    }
}

// Why the login failed when a wait ended without what it waited for.
uint32_t loginFailure(Wait w) {
    switch (w) {
    case Wait::Cancelled:
        return ERR_USER_DISCONNECTION;
    case Wait::Closed:
        return ERR_PORT_DISCONNECTED;
    default:
        return ERR_PPP_TIMEOUT; // silence, or lines no network sends
    }
}

// Waits for a login prompt; lines before it (the banner) are passed over.
uint32_t awaitPrompt(Link& l, std::string_view prompt) {
    auto deadline = Deadline::after(LOGIN_STEP_MS);
    std::string got;
    for (;;) {
        Wait w = l.line->next(&got, deadline, prompt);
        if (w == Wait::Prompt)
            return RAS_OK;
        if (w != Wait::Line)
            return loginFailure(w);
        if (modem::classify(got) == modem::Result::NoCarrier)
            return ERR_PORT_DISCONNECTED;
    }
}

uint32_t answer(Link& l, std::string_view text, bool secret) {
    if (l.line->send(text, Deadline::after(LOGIN_STEP_MS), secret))
        return RAS_OK;
    return l.cancel.raised() ? ERR_USER_DISCONNECTION : ERR_PORT_DISCONNECTED;
}

// Takes an IP line: the projection is complete, or the configuration is unusable.
bool takeIp(Link& l, std::string_view text) {
    std::string own, server, dns;
    if (!parseIp(text, &own, &server, &dns))
        return false;
    std::lock_guard g(l.lock);
    l.ownIp = own;
    l.serverIp = server;
    l.nameServer = dns;
    l.projected = true;
    return true;
}

uint32_t login(Link& l) {
    l.phase = PHASE_AUTHENTICATE;
    if (uint32_t e = awaitPrompt(l, "Identidad: "))
        return e;
    if (uint32_t e = answer(l, l.user, false))
        return e;
    if (uint32_t e = awaitPrompt(l, "Clave: "))
        return e;
    if (uint32_t e = answer(l, l.password, true))
        return e;
    auto deadline = Deadline::after(LOGIN_STEP_MS);
    std::string got;
    for (;;) {
        Wait w = l.line->next(&got, deadline);
        if (w != Wait::Line)
            return loginFailure(w);
        std::string text(encoding::trimBlanks(got));
        if (text == "ACEPTADO")
            break;
        if (text == "ACCESO DENEGADO")
            return ERR_AUTHENTICATION_FAILURE;
        if (text.starts_with("IP ")) {
            if (!takeIp(l, text))
                return ERR_PPP_NO_PROTOCOLS_CONFIGURED;
            break;
        }
        if (modem::classify(text) == modem::Result::NoCarrier)
            return ERR_PORT_DISCONNECTED;
    }
    // The IP configuration that comes with the acceptance is taken before
    // the dial returns, so that the caller's first projection query finds
    // it; the watcher takes one that comes later. The peer's two lines may
    // reach the port a moment apart: a short grace covers that.
    while (l.line->ready(&got, IP_GRACE_MS)) {
        std::string text(encoding::trimBlanks(got));
        if (text.starts_with("IP ")) {
            if (!takeIp(l, text))
                return ERR_PPP_NO_PROTOCOLS_CONFIGURED;
            break;
        }
        if (modem::classify(text) == modem::Result::NoCarrier)
            return ERR_PORT_DISCONNECTED;
    }
    l.phase = PHASE_AUTHENTICATED;
    return RAS_OK;
}

// One attempt, from opening the port to the network's acceptance.
uint32_t attempt(Link& l) {
    closePort(l);
    l.phase = PHASE_OPEN_PORT;
    // The device is looked up afresh: its extra settings change between calls.
    auto device = phonebook::findDevice(l.device.type, l.device.name.substr(0, 128));
    if (!device)
        return ERR_DEVICE_DOES_NOT_EXIST;
    {
        std::lock_guard g(l.lock); // the status reads the device's names
        l.device = *device;
    }
    modem::PortError why;
    l.fd = modem::openPort(l.device.port, &why, l.device.speed);
    if (l.fd < 0)
        return why == modem::PortError::InUse ? ERR_PORT_NOT_AVAILABLE : ERR_PORT_OR_DEVICE;
    if (l.device.log)
        l.log = modem::Log::open(l.device.name);
    l.line = std::make_unique<modem::Line>(l.fd, &l.cancel, l.log.get());
    l.phase = PHASE_PORT_OPENED;

    modem::Reply reply = modem::initialise(*l.line, l.device.userInit);
    if (reply.result != modem::Result::Ok)
        return reply.wait == Wait::Cancelled ? ERR_USER_DISCONNECTION : ERR_PORT_OR_DEVICE;

    l.phase = PHASE_CONNECT_DEVICE;
    char first = l.number.front();
    bool modifier = first == 'T' || first == 't' || first == 'P' || first == 'p';
    std::string dial = std::string(modifier ? "D" : "DT") + l.number;
    auto wait = modem::dialWaitMs(modem::registersOf(l.device.userInit), l.number);
    reply = modem::command(*l.line, dial, Deadline::after(wait));
    if (reply.result != modem::Result::Connect)
        return failure(reply);
    {
        std::lock_guard g(l.lock);
        l.rate = reply.rate;
    }
    l.phase = PHASE_DEVICE_CONNECTED;
    l.phase = PHASE_ALL_DEVICES_CONNECTED;
    return login(l);
}

void lineUp(Link& l) {
    l.error = RAS_OK;
    l.phase = PHASE_CONNECTED;
    std::lock_guard g(l.lock);
    l.ipDeadline = l.projected ? Deadline::never() : Deadline::after(IP_WAIT_MS);
}

void lineDown(Link& l, uint32_t error) {
    closePort(l);
    l.error = error;
    l.phase = PHASE_DISCONNECTED;
    stopWindow(l);
}

// A pause in machine time that the hang-up cuts short; false when it did.
bool pause(Link& l, uint32_t machineMs) {
    pollfd p{l.cancel.fd(), POLLIN, 0};
    int real = static_cast<int>(machineMs / clock::scale());
    while (::poll(&p, 1, real) < 0 && errno == EINTR) {
    }
    return !l.cancel.raised();
}

// After a drop: false when the line is gone for good (or hung up).
bool redial(Link& l) {
    {
        std::lock_guard g(l.lock);
        l.projected = false;
    }
    closePort(l);
    if (!(l.options & OPT_REDIAL_ON_DROP)) {
        lineDown(l, ERR_PORT_DISCONNECTED);
        return false;
    }
    l.error = ERR_PENDING;
    l.phase = PHASE_CONNECT_DEVICE;
    uint32_t e = ERR_PORT_DISCONNECTED;
    for (int i = 0; i < REDIAL_ATTEMPTS; ++i) {
        if (!pause(l, REDIAL_PAUSE_MS))
            return false;
        e = attempt(l);
        if (e == RAS_OK || l.cancel.raised())
            break;
        closePort(l);
        l.phase = PHASE_CONNECT_DEVICE; // still redialling, never "disconnected"
    }
    if (l.cancel.raised())
        return false;
    if (e != RAS_OK) {
        lineDown(l, e);
        return false;
    }
    lineUp(l);
    return true;
}

// The watcher of a connected line: waits without a timeout (except for the
// IP configuration) and wakes for a line, a drop or the hang-up.
void watch(Link& l) {
    std::string got;
    for (;;) {
        Deadline deadline = Deadline::never();
        {
            std::lock_guard g(l.lock);
            deadline = l.ipDeadline;
        }
        Wait w = l.line->next(&got, deadline);
        if (w == Wait::Cancelled)
            return;
        if (w == Wait::TooLong) {
            l.line->discard();
            continue;
        }
        if (w == Wait::Timeout) {
            lineDown(l, ERR_PPP_TIMEOUT); // the IP configuration never came
            return;
        }
        if (w == Wait::Line) {
            std::string text(encoding::trimBlanks(got));
            if (text.starts_with("IP ")) {
                if (!takeIp(l, text)) {
                    lineDown(l, ERR_PPP_NO_PROTOCOLS_CONFIGURED);
                    return;
                }
                std::lock_guard g(l.lock);
                l.ipDeadline = Deadline::never();
                continue;
            }
            if (modem::classify(text) != modem::Result::NoCarrier)
                continue;
        }
        if (!redial(l))
            return;
    }
}

void release(std::shared_ptr<Link> l) {
    {
        std::unique_lock g(l->lock);
        l->dialEnded.wait(g, [&] { return !l->dialling; });
    }
    if (l->watcher.joinable())
        l->watcher.join();
    closePort(*l);
    stopWindow(*l);
    std::lock_guard g(table().lock);
    table().links.erase(l->handle);
    --table().releasing;
    table().released.notify_all();
}

} // namespace

uint32_t dial(const DialParams* params, Connection* connection) {
    if (!params || !connection)
        return ERR_BUFFER_INVALID;
    if (params->size != sizeof(DialParams))
        return ERR_INVALID_SIZE;
    auto l = std::make_shared<Link>();
    l->entryName = phonebook::field(params->entryName);
    if (!phonebook::validName(l->entryName.c_str()))
        return ERR_CANNOT_FIND_PHONEBOOK_ENTRY;
    phonebook::Stored stored;
    if (uint32_t e = phonebook::read(l->entryName, &stored))
        return e;
    l->options = stored.entry.options;
    auto device = phonebook::findDevice(phonebook::field(stored.entry.deviceType),
                                        phonebook::field(stored.entry.deviceName));
    if (!device)
        return ERR_DEVICE_DOES_NOT_EXIST;
    if (device->port.empty())
        return ERR_PORT_OR_DEVICE;
    l->device = *device;
    l->number = phonebook::field(params->phoneNumber);
    if (l->number.empty())
        l->number = phonebook::field(stored.entry.localNumber);
    if (l->number.empty() || !modem::dialCharacters(l->number))
        return ERR_PORT_OR_DEVICE;
    l->user = phonebook::field(params->userName);
    l->password = phonebook::field(params->password);
    if (hasControl(l->user) || hasControl(l->password))
        return ERR_AUTHENTICATION_FAILURE;

    {
        std::lock_guard g(table().lock);
        l->handle = table().next++;
        if (table().next == 0)
            table().next = 1;
        table().links[l->handle] = l;
    }
    std::atomic_ref<uint32_t>(*connection).store(l->handle);

    uint32_t e = attempt(*l);
    if (e == RAS_OK && l->cancel.raised())
        e = ERR_USER_DISCONNECTION;
    if (e == RAS_OK) {
        lineUp(*l);
        startWindow(*l);
    } else {
        lineDown(*l, e);
    }
    std::lock_guard g(l->lock);
    if (e == RAS_OK)
        l->watcher = std::thread([l] { watch(*l); });
    l->dialling = false;
    l->dialEnded.notify_all();
    return e;
}

uint32_t status(Connection connection, ConnectionStatus* status) {
    if (!status)
        return ERR_BUFFER_INVALID;
    if (status->size != sizeof(ConnectionStatus))
        return ERR_INVALID_SIZE;
    auto l = find(connection);
    if (!l)
        return ERR_INVALID_HANDLE;
    status->phase = l->phase;
    status->error = l->error;
    std::lock_guard g(l->lock);
    phonebook::setField(status->deviceType, l->device.type);
    phonebook::setField(status->deviceName, l->device.name);
    return RAS_OK;
}

uint32_t hangUp(Connection connection) {
    auto l = find(connection);
    if (!l)
        return ERR_INVALID_HANDLE;
    {
        std::lock_guard g(l->lock);
        if (l->hangingUp)
            return RAS_OK;
        l->hangingUp = true;
    }
    {
        std::lock_guard g(table().lock);
        ++table().releasing;
    }
    l->cancel.raise();
    std::thread([l] { release(l); }).detach();
    return RAS_OK;
}

uint32_t projection(Connection connection, uint32_t code, void* record, uint32_t* size) {
    auto l = find(connection);
    if (!l)
        return ERR_INVALID_HANDLE;
    if (code != PROJECTION_PPP_IP)
        return ERR_PROTOCOL_NOT_CONFIGURED;
    if (!size)
        return ERR_BUFFER_INVALID;
    if (!record || *size < sizeof(PppIpProjection)) {
        *size = sizeof(PppIpProjection);
        return ERR_BUFFER_TOO_SMALL;
    }
    auto* p = static_cast<PppIpProjection*>(record);
    if (p->size != sizeof(PppIpProjection))
        return ERR_INVALID_SIZE;
    std::lock_guard g(l->lock);
    if (!l->projected)
        return ERR_PROJECTION_NOT_COMPLETE;
    p->error = RAS_OK;
    phonebook::setField(p->ipAddress, l->ownIp);
    phonebook::setField(p->serverIpAddress, l->serverIp);
    *size = sizeof(PppIpProjection);
    return RAS_OK;
}

void releaseAll() {
    std::vector<std::shared_ptr<Link>> all;
    {
        std::lock_guard g(table().lock);
        for (auto& [handle, l] : table().links)
            all.push_back(l);
    }
    for (auto& l : all)
        l->cancel.raise();
    for (auto& l : all) {
        std::unique_lock g(l->lock);
        // A releaser owns a hung-up link; a dial still running on a caller's
        // thread keeps its port until it returns (or the process ends).
        if (l->hangingUp || l->dialling)
            continue;
        std::thread watcher = std::move(l->watcher);
        g.unlock();
        if (watcher.joinable())
            watcher.join();
        closePort(*l);
        stopWindow(*l);
    }
    std::unique_lock g(table().lock);
    table().released.wait_for(g, std::chrono::seconds(1), [] { return table().releasing == 0; });
}

} // namespace platform::ras::dialer
