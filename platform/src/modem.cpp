// Modems of the machine and the Hayes dialogue with them (see modem.h).
#include "platform/modem.h"

#include "files_internal.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/descriptor.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

namespace platform::modem {

using namespace encoding::literals;

// ---- installed modems

std::vector<Modem> describedUnder(std::string_view machinePath) {
    std::vector<Modem> modems;
    for (auto& sub : registry::subkeyNames(registry::LOCAL_MACHINE, machinePath)) {
        std::string path = std::string(machinePath) + "\\" + sub;
        Modem m;
        m.key = sub;
        if (!registry::readString(registry::LOCAL_MACHINE, path, "DriverDesc", &m.name))
            continue;
        registry::readString(registry::LOCAL_MACHINE, path, "UserInit", &m.userInit);
        registry::readString(registry::LOCAL_MACHINE, path, "AttachedTo", &m.port);
        std::string log;
        m.log = registry::readString(registry::LOCAL_MACHINE, path, "Registro", &log) && log == "1";
        uint32_t speed = 0;
        if (registry::readDword(registry::LOCAL_MACHINE, path, "VelocidadMaxima", &speed) && speed)
            m.speed = speed;
        modems.push_back(std::move(m));
    }
    return modems;
}

std::vector<Modem> installed() {
    return describedUnder(CLASS_KEY);
}

std::optional<Modem> byName(std::string_view name) {
    for (auto& m : installed())
        if (m.name == name)
            return m;
    return std::nullopt;
}

// ---- signal and deadlines

Signal::Signal() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Signal::~Signal() {
    if (fd_ >= 0)
        ::close(fd_);
}

void Signal::raise() {
    uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(fd_, &one, sizeof one);
}

bool Signal::raised() const {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

Deadline Deadline::after(uint32_t machineMs) {
    auto real = static_cast<int64_t>(static_cast<double>(machineMs) / clock::scale());
    Deadline d;
    d.at_ = std::chrono::steady_clock::now() +
            std::chrono::milliseconds(std::max<int64_t>(real, MIN_REAL_MS));
    return d;
}

Deadline Deadline::never() {
    return Deadline{};
}

Deadline Deadline::earlier(const Deadline& a, const Deadline& b) {
    if (!a.at_)
        return b;
    if (!b.at_)
        return a;
    return *a.at_ <= *b.at_ ? a : b;
}

int Deadline::remainingMs() const {
    if (!at_)
        return -1;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    *at_ - std::chrono::steady_clock::now())
                    .count();
    // Round up, so that a wait of the remaining time never ends before it.
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left + 1, INT32_MAX));
}

// ---- log

std::unique_ptr<Log> Log::open(std::string_view modemName) {
    auto path = files::toHost(files::windowsDirectory() + "\\modemlog.txt");
    if (!path)
        return nullptr;
    // A regular file only: a FIFO in its place would hold the dial.
    int fd = files::detail::openRegular(*path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return nullptr;
    std::unique_ptr<Log> log(new Log(fd));
    log->note(std::string("Módem "_cp1252) + std::string(modemName));
    return log;
}

Log::~Log() {
    ::close(fd_);
}

void Log::sent(std::string_view text) {
    write("-> ", text);
}
void Log::received(std::string_view text) {
    write("<- ", text);
}
void Log::note(std::string_view text) {
    write("   ", text);
}

void Log::write(std::string_view what, std::string_view text) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    ::localtime_r(&now.tv_sec, &local);
    char stamp[80];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d %02d:%02d:%02d.%03ld ", local.tm_mday,
                  local.tm_mon + 1, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec,
                  now.tv_nsec / 1000000);
    std::string line = stamp;
    line += what;
    // Control characters of the peer are shown, not written raw.
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02X>", static_cast<unsigned char>(c));
            line += hex;
        } else {
            line += c;
        }
    }
    line += "\r\n";
    // One write per line: O_APPEND keeps lines of several writers whole.
    [[maybe_unused]] auto n = ::write(fd_, line.data(), line.size());
}

// ---- port

namespace {

speed_t speedOf(uint32_t bitsPerSecond) {
    static const std::pair<uint32_t, speed_t> SPEEDS[] = {
        {300, B300},     {1200, B1200},   {2400, B2400},   {4800, B4800},     {9600, B9600},
        {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400}};
    for (const auto& [bps, speed] : SPEEDS)
        if (bps == bitsPerSecond)
            return speed;
    return B115200;
}

} // namespace

int openPort(std::string_view windowsPort, PortError* error, uint32_t bitsPerSecond) {
    auto fail = [&](PortError why) {
        if (error)
            *error = why;
        return -1;
    };
    // A port name only: any other path would open whatever file it names.
    if (files::serialPortNumber(windowsPort) == 0)
        return fail(PortError::NotFound);
    auto path = files::toHost(windowsPort);
    if (!path)
        return fail(PortError::NotFound);
    UniqueFd port(::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!port)
        return fail(errno == ENOENT || errno == ENXIO ? PortError::NotFound
                    : errno == EBUSY                  ? PortError::InUse
                                                      : PortError::Failed);
    int fd = port.get();
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return fail(errno == EWOULDBLOCK ? PortError::InUse : PortError::Failed);
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return fail(PortError::Failed);
    ::cfmakeraw(&t);
    t.c_cflag |= CREAD | CLOCAL | HUPCL;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    ::cfsetspeed(&t, speedOf(bitsPerSecond));
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return fail(PortError::Failed);
    ::tcflush(fd, TCIOFLUSH);
    if (error)
        *error = PortError::None;
    return port.release();
}

// ---- line

namespace {

// Polls the port for `events` and the signal; the outcome as a Wait, or Line
// when the port is ready.
Line::Wait await(int fd, short events, const Signal* cancel, const Deadline& deadline) {
    for (;;) {
        pollfd p[2] = {{fd, events, 0}, {cancel ? cancel->fd() : -1, POLLIN, 0}};
        int timeout = deadline.remainingMs();
        if (timeout == 0)
            return Line::Wait::Timeout;
        int n = ::poll(p, cancel ? 2 : 1, timeout);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Line::Wait::Closed;
        if (cancel && (p[1].revents & POLLIN))
            return Line::Wait::Cancelled;
        if (n == 0)
            continue; // the deadline is checked at the top
        if (p[0].revents & events)
            return Line::Wait::Line;
        if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))
            return Line::Wait::Closed;
    }
}

} // namespace

bool Line::send(std::string_view text, const Deadline& deadline, bool secret) {
    if (log_)
        log_->sent(secret ? std::string_view("********") : text);
    std::string out(text);
    out += '\r';
    size_t done = 0;
    while (done < out.size()) {
        if (cancel_ && cancel_->raised())
            return false;
        ssize_t n = ::write(fd_, out.data() + done, out.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        if (await(fd_, POLLOUT, cancel_, deadline) != Wait::Line)
            return false;
    }
    return true;
}

Line::Wait Line::fill(const Deadline& deadline) {
    Wait w = await(fd_, POLLIN, cancel_, deadline);
    if (w != Wait::Line)
        return w;
    char buffer[512];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
        pending_.append(buffer, static_cast<size_t>(n));
        return Wait::Line;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return Wait::Line;
    return Wait::Closed; // end of file or EIO: the other side has gone
}

// A whole line (or the prompt) from what has been received, or nothing yet.
std::optional<Line::Wait> Line::take(std::string* line, std::string_view prompt) {
    // Skip line ends left before the next line.
    size_t start = pending_.find_first_not_of("\r\n");
    if (start == std::string::npos) {
        pending_.clear();
    } else if (start > 0) {
        pending_.erase(0, start);
    }
    size_t end = pending_.find_first_of("\r\n");
    if (end != std::string::npos) {
        if (end > MAX_LINE)
            return Wait::TooLong;
        line->assign(pending_, 0, end);
        pending_.erase(0, end + 1);
        if (log_)
            log_->received(*line);
        return Wait::Line;
    }
    if (!prompt.empty() && pending_.size() >= prompt.size() &&
        std::string_view(pending_).ends_with(prompt)) {
        line->assign(pending_);
        pending_.clear();
        if (log_)
            log_->received(*line);
        return Wait::Prompt;
    }
    if (pending_.size() > MAX_LINE)
        return Wait::TooLong;
    return std::nullopt;
}

Line::Wait Line::next(std::string* line, const Deadline& deadline, std::string_view prompt) {
    for (;;) {
        if (auto w = take(line, prompt))
            return *w;
        Wait w = fill(deadline);
        if (w != Wait::Line)
            return w;
    }
}

// Reads what the port holds now; false when it holds nothing more.
bool Line::readNow() {
    char buffer[512];
    ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    pending_.append(buffer, static_cast<size_t>(n));
    return true;
}

bool Line::ready(std::string* line, int graceMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    bool readable = false; // the last poll found the port readable
    for (;;) {
        if (auto w = take(line, {}))
            return *w == Wait::Line;
        if (readNow()) {
            readable = false;
            continue;
        }
        // Readable, yet nothing came: the peer has gone (a hung-up terminal
        // polls readable for ever and reads nothing, as does an end of file).
        if (readable)
            return false;
        auto left =
            std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return false;
        pollfd p[2] = {{fd_, POLLIN, 0}, {cancel_ ? cancel_->fd() : -1, POLLIN, 0}};
        int n = ::poll(p, cancel_ ? 2 : 1, static_cast<int>(left));
        if (n < 0 && errno != EINTR)
            return false;
        if (cancel_ && (p[1].revents & POLLIN))
            return false;
        if (n > 0 && !(p[0].revents & POLLIN))
            return false; // the peer has gone
        readable = n > 0;
    }
}

// ---- result codes

namespace {

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

// A numeric result code (see classify).
Result numeric(std::string_view u, std::string* rate) {
    // A leading zero is a register's value ("007"), not a result code.
    if (u.size() > 3 || (u.size() > 1 && u[0] == '0'))
        return Result::None;
    int code = std::stoi(std::string(u));
    switch (code) {
    case 0:
        return Result::Ok;
    case 2:
        return Result::Ring;
    case 3:
        return Result::NoCarrier;
    case 4:
        return Result::Error;
    case 6:
        return Result::NoDialtone;
    case 7:
        return Result::Busy;
    case 8:
        return Result::NoAnswer;
    case 24:
        return Result::Delayed;
    case 32:
        return Result::Blacklisted;
    default:
        break;
    }
    // The rates on which the makers agree.
    static const std::pair<int, const char*> RATES[] = {
        {5, "1200"}, {10, "2400"}, {11, "4800"}, {12, "9600"}};
    if (rate) {
        rate->clear();
        for (const auto& [c, r] : RATES)
            if (c == code)
                *rate = r;
    }
    return Result::Connect;
}

} // namespace

Result classify(std::string_view line, std::string* rate) {
    std::string u = encoding::fold(encoding::trimBlanks(line));
    if (allDigits(u))
        return numeric(u, rate);
    static const struct {
        const char* words;
        Result result;
    } codes[] = {
        {"OK", Result::Ok},
        {"RING", Result::Ring},
        {"NO CARRIER", Result::NoCarrier},
        {"ERROR", Result::Error},
        {"NO DIALTONE", Result::NoDialtone},
        {"NO DIAL TONE", Result::NoDialtone},
        {"BUSY", Result::Busy},
        {"NO ANSWER", Result::NoAnswer},
        {"DELAYED", Result::Delayed},
        {"BLACKLISTED", Result::Blacklisted},
        {"BLACKLIST FULL", Result::Blacklisted},
        {"RINGING", Result::Progress},
        {"RRING", Result::Progress},
        {"DIALING", Result::Progress},
        {"DIALLING", Result::Progress},
    };
    for (const auto& c : codes)
        if (u == c.words)
            return c.result;
    if (u == "CONNECT") {
        if (rate)
            rate->clear();
        return Result::Connect;
    }
    if (u.starts_with("CONNECT ")) {
        if (rate) {
            std::string_view r = encoding::trimBlanks(std::string_view(u).substr(8));
            size_t digits = 0;
            while (digits < r.size() && std::isdigit(static_cast<unsigned char>(r[digits])))
                ++digits;
            rate->assign(r.substr(0, digits));
        }
        return Result::Connect;
    }
    // Reports before CONNECT: "CARRIER 28800", "PROTOCOL: LAPM",
    // "COMPRESSION: V.42BIS", and V.250's "+MCR: V34", "+MRR: 33600,33600",
    // "+ER: LAPM", "+DR: V42B", "+ILRR: 115200".
    static const char* const REPORTS[] = {
        "CARRIER ", "PROTOCOL", "COMPRESSION", "+MCR:", "+MRR:", "+ER:", "+DR:", "+ILRR:"};
    for (const char* r : REPORTS)
        if (u.starts_with(r))
            return Result::Progress;
    return Result::None;
}

bool isFinal(Result result) {
    return result != Result::None && result != Result::Ring && result != Result::Progress;
}

// An echo of what was sent (echo on), or of another command line.
static bool isEcho(std::string_view line, std::string_view sent) {
    std::string u = encoding::fold(encoding::trimBlanks(line));
    return u == encoding::fold(sent) || u.starts_with("AT");
}

Reply command(Line& line, std::string_view command, const Deadline& deadline) {
    Reply reply;
    std::string text = "AT";
    text += command;
    if (!line.send(text, deadline)) {
        // Abandoned between two commands, the command is never sent: that
        // is the hang-up's doing, not the port's.
        reply.wait = line.abandoned()    ? Line::Wait::Cancelled
                     : deadline.passed() ? Line::Wait::Timeout
                                         : Line::Wait::Closed;
        return reply;
    }
    Deadline until = deadline;
    std::string got;
    for (;;) {
        reply.wait = line.next(&got, until);
        if (reply.wait != Line::Wait::Line)
            return reply;
        reply.result = classify(got, &reply.rate);
        // RING (an incoming call), the reports before CONNECT and the echo
        // do not answer the command.
        if (isFinal(reply.result))
            return reply;
        if (reply.result == Result::None && !isEcho(got, text)) {
            line.note("Respuesta desconocida del módem"_cp1252);
            until = Deadline::earlier(until, Deadline::after(UNKNOWN_LINE_MS));
            reply.unknown = true;
        }
        reply.result = Result::None;
    }
}

namespace {

// A modem answers a command at once; this bound only catches a mute one.
constexpr uint32_t COMMAND_MS = 5000;

// Right after a hang-up the reset's answer can be lost (the other end
// flushes the port when it sees the close) or be the NO CARRIER of the call
// that just ended. The reset is then asked again, each ask waiting its share
// of COMMAND_MS, so that a mute modem fails in the same time as with one ask
// (under a sped-up clock each ask still waits Deadline::MIN_REAL_MS).
constexpr int RESET_ASKS = 3;

// After a NO CARRIER the answer to the same ATZ may still be on its way.
// What comes within this pause (real ms) is dropped before asking again:
// taken later, it would pass for the answer to the next command.
constexpr int LATE_ANSWER_MS = 200;

// A reset whose answer is lost or stale, not refused: ERROR, or any other
// result, stands as it came.
bool askAgain(const Reply& reply) {
    return reply.result == Result::NoCarrier ||
           (reply.result == Result::None && reply.wait == Line::Wait::Timeout);
}

Reply reset(Line& line) {
    Reply reply;
    for (int ask = 1;; ++ask) {
        line.discard();
        Deadline deadline = Deadline::after(COMMAND_MS / RESET_ASKS);
        reply = command(line, "Z", deadline);
        if (ask == RESET_ASKS || !askAgain(reply))
            return reply;
        if (reply.result == Result::NoCarrier) {
            std::string late;
            while (!deadline.passed() && line.ready(&late, LATE_ANSWER_MS)) {
            }
        }
        line.note("Se repite el reinicio del módem"_cp1252);
    }
}

} // namespace

Reply initialise(Line& line, std::string_view userInit) {
    Reply reply = reset(line);
    if (reply.result != Result::Ok || userInit.empty())
        return reply;
    return command(line, userInit, Deadline::after(COMMAND_MS));
}

// ---- dial waits

Registers registersOf(std::string_view init) {
    Registers r;
    std::string u = encoding::fold(init);
    for (size_t i = 0; i < u.size(); ++i) {
        if (u[i] != 'S' || (i > 0 && (u[i - 1] == '&' || u[i - 1] == '\\' || u[i - 1] == '%')))
            continue;
        size_t j = i + 1;
        uint32_t reg = 0, value = 0;
        size_t regDigits = 0, valueDigits = 0;
        while (j < u.size() && std::isdigit(static_cast<unsigned char>(u[j])) && regDigits < 3)
            reg = reg * 10 + static_cast<uint32_t>(u[j++] - '0'), ++regDigits;
        if (regDigits == 0 || j >= u.size() || u[j] != '=')
            continue;
        ++j;
        while (j < u.size() && std::isdigit(static_cast<unsigned char>(u[j])) && valueDigits < 3)
            value = value * 10 + static_cast<uint32_t>(u[j++] - '0'), ++valueDigits;
        if (valueDigits == 0)
            continue;
        switch (reg) {
        case 6:
            r.s6 = value;
            break;
        case 7:
            r.s7 = value;
            break;
        case 8:
            r.s8 = value;
            break;
        case 11:
            r.s11 = value;
            break;
        default:
            break;
        }
        i = j - 1;
    }
    return r;
}

uint32_t dialWaitMs(const Registers& r, std::string_view dial) {
    constexpr uint32_t MARGIN_MS = 15000;
    uint64_t ms = MARGIN_MS + uint64_t(r.s6) * 1000 + uint64_t(r.s7) * 1000;
    for (char c : dial) {
        switch (c) {
        case ',':
            ms += uint64_t(r.s8) * 1000;
            break;
        case 'W':
        case 'w':
        case '@':
            ms += uint64_t(r.s7) * 1000;
            break;
        default:
            // A tone and the gap after it; a pulse digit takes about a second.
            ms += std::max<uint64_t>(2 * uint64_t(r.s11), 1000);
            break;
        }
    }
    return static_cast<uint32_t>(std::min<uint64_t>(ms, 3600u * 1000u));
}

bool dialCharacters(std::string_view text) {
    static constexpr std::string_view allowed = "0123456789*#ABCDabcdTtPpWw,!@ ";
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return allowed.find(c) != std::string_view::npos; });
}

} // namespace platform::modem
