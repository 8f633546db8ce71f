// Modems of the machine and the Hayes dialogue with them, shared by the
// dial-up networking stand-in and the telephony service: the installed modems
// (the modem class keys), opening a serial port raw and exclusively, a line
// reader and writer whose every wait has a deadline and wakes at once when
// the dialogue is abandoned, result-code classification, the S-register
// waits that bound a dial, and the modem log.
//
// Published because the dial-up networking stand-in (rasapi32.dll, rnaph.dll)
// dials through it from shared objects of its own.
#pragma once

#include "platform/api.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::modem {

inline constexpr std::string_view CLASS_KEY = "System\\CurrentControlSet\\Services\\Class\\Modem";

// Every line exchanged with the modem or the network is at most this long.
inline constexpr size_t MAX_LINE = 256;

// The port speed of a modem that names none (bits per second).
inline constexpr uint32_t DEFAULT_SPEED = 115200;

struct Modem {
    std::string key;                // subkey of the class key ("0000")
    std::string name;               // DriverDesc
    std::string userInit;           // extra initialisation commands, without "AT"; may be empty
    std::string port;               // AttachedTo ("COM1")
    bool log = false;               // "Registro" = "1": the dialogue goes to the modem log
    uint32_t speed = DEFAULT_SPEED; // "VelocidadMaxima": the port's bits per second
};

// The devices described by the subkeys of an HKLM key with the values of a
// modem's key ("DriverDesc", "UserInit", "AttachedTo", "Registro",
// "VelocidadMaxima"); subkeys
// without DriverDesc describe none.
PLATFORM_API std::vector<Modem> describedUnder(std::string_view machinePath);

// The installed modems, in the order of their class subkeys.
PLATFORM_API std::vector<Modem> installed();
PLATFORM_API std::optional<Modem> byName(std::string_view name);

// The signal that abandons a dialogue: an eventfd that every wait polls.
class PLATFORM_API Signal {
public:
    Signal();
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void raise();
    bool raised() const;
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

// A point in real time; made from machine milliseconds (platform::clock's
// scale). At least MIN_REAL_MS of real time, so that a sped-up clock never
// leaves a loaded machine too little time to answer.
class PLATFORM_API Deadline {
public:
    static constexpr uint32_t MIN_REAL_MS = 1000;
    static Deadline after(uint32_t machineMs);
    static Deadline never();
    static Deadline earlier(const Deadline& a, const Deadline& b);
    // Real milliseconds left (0 when past), -1 for never.
    int remainingMs() const;
    bool passed() const { return remainingMs() == 0; }

private:
    std::optional<std::chrono::steady_clock::time_point> at_;
};

// Appends the dialogue to C:\WINDOWS\modemlog.txt, one time-stamped line each.
class PLATFORM_API Log {
public:
    // None when the file cannot be opened (the dialogue goes on unlogged).
    static std::unique_ptr<Log> open(std::string_view modemName);
    ~Log();
    void sent(std::string_view text);
    void received(std::string_view text);
    void note(std::string_view text);

private:
    explicit Log(int fd) : fd_(fd) {}
    void write(std::string_view what, std::string_view text);
    int fd_;
};

enum class PortError { None, NotFound, InUse, Failed };

// Opens a serial port ("COM1") read-write, non-blocking, raw (8 bits, no
// echo, no translation) at `bitsPerSecond` (115200 when it is none of the
// standard speeds) and hanging up on close, and locks it against every other
// opener of the machine. -1 and the reason on failure; NotFound also for a
// name that is no serial port (see files::serialPortNumber).
PLATFORM_API int openPort(std::string_view windowsPort, PortError* error,
                          uint32_t bitsPerSecond = DEFAULT_SPEED);

// The line to a modem over an open port. Lines end at CR or LF; empty lines
// are skipped; prompts (text the peer leaves unterminated) are recognised by
// their ending.
class PLATFORM_API Line {
public:
    enum class Wait { Line, Prompt, Timeout, Cancelled, Closed, TooLong };

    // `cancel` and `log` may be null. The descriptor stays the caller's.
    Line(int fd, const Signal* cancel, Log* log) : fd_(fd), cancel_(cancel), log_(log) {}

    // Writes `text` and a CR; a secret is logged masked. False when the port
    // failed, the deadline passed or the dialogue was abandoned.
    bool send(std::string_view text, const Deadline& deadline, bool secret = false);

    // Waits for the next whole line or, when `prompt` is given, for the
    // unterminated text to end with it (which is then consumed). With
    // Deadline::never() the wait costs nothing until something comes.
    Wait next(std::string* line, const Deadline& deadline, std::string_view prompt = {});

    // A whole line that has already come (read before, or waiting in the
    // port); when there is none, one that comes within `graceMs` real
    // milliseconds. False when there is none by then, or the dialogue was
    // abandoned.
    bool ready(std::string* line, int graceMs = 0);

    // Drops what has been received and not yet read.
    void discard() { pending_.clear(); }

    // Whether the dialogue has been abandoned (the signal raised).
    bool abandoned() const { return cancel_ && cancel_->raised(); }

    // A remark of the dialogue's own in the modem log, when there is one.
    void note(std::string_view text) {
        if (log_)
            log_->note(text);
    }

private:
    Wait fill(const Deadline& deadline);
    bool readNow();
    std::optional<Wait> take(std::string* line, std::string_view prompt);

    int fd_;
    const Signal* cancel_;
    Log* log_;
    std::string pending_;
};

// Result codes, in words (V1) or digits (V0). Delayed and Blacklisted are
// the finals of modems that enforce a country's limits on repeated calls.
// Progress is a known intermediate line: the carrier, protocol and
// compression reports that precede CONNECT (in words or as V.250's +MCR:,
// +ER:, +DR: ...), and the call-progress words some modems send.
enum class Result {
    None,
    Ok,
    Connect,
    Ring,
    NoCarrier,
    Error,
    NoDialtone,
    Busy,
    NoAnswer,
    Delayed,
    Blacklisted,
    Progress,
};

// The result code a line carries; None for anything else (an echo, a text
// no modem sends as a result). For CONNECT, `rate` gets the rate given with
// it ("33600"; empty if none or not known).
//
// Digits other than the V.250 ones (0 to 8) mean different things to
// different makers: 24 is DELAYED to some and CONNECT 7200 to others, 55 a
// carrier report or a connect. Every such code is taken as a connect except
// 24 (DELAYED) and 32 (BLACKLISTED): a carrier report taken as a connect
// costs nothing (the real connect that follows passes as a line before the
// login prompt), while a connect not taken would fail a good call.
PLATFORM_API Result classify(std::string_view line, std::string* rate = nullptr);

// Whether `result` ends a command (Ring and Progress do not, nor None).
PLATFORM_API bool isFinal(Result result);

// How long a command still waits for its final result after a line it does
// not understand (machine ms), instead of its whole deadline: the line is
// logged, and a modem that says nothing more has failed.
inline constexpr uint32_t UNKNOWN_LINE_MS = 10000;

// What a command got: a result code, or the reason there was none.
struct Reply {
    Result result = Result::None;
    Line::Wait wait = Line::Wait::Line; // Line when a result came
    std::string rate;                   // with CONNECT
    bool unknown = false;               // a line that is no result came first
};

// Sends "AT"+command and waits for its final result code until `deadline`
// (UNKNOWN_LINE_MS after an unknown line, when that is sooner; the reply is
// then None with Wait::Timeout). Echoes, RING and Progress lines are passed
// over.
PLATFORM_API Reply command(Line& line, std::string_view command, const Deadline& deadline);

// Resets the modem (ATZ) and sends its extra commands when there are any.
// A reset whose answer is lost or is NO CARRIER (both happen right after a
// hang-up) is asked again: three asks at most, which share the reset's
// bound of 5 machine seconds. A reply other than OK is returned as it came.
PLATFORM_API Reply initialise(Line& line, std::string_view userInit);

// The waits, in machine milliseconds, that the modem's S-registers give to a
// dial: S6 blind dialling wait, S7 carrier wait, S8 comma pause, S11 tone
// duration; values from the last "S<n>=<v>" of the initialisation string.
struct Registers {
    uint32_t s6 = 2, s7 = 60, s8 = 2, s11 = 95; // seconds, seconds, seconds, ms
};
PLATFORM_API Registers registersOf(std::string_view initialisation);

// How long a dial of `dialString` may take before the modem itself gives up:
// the carrier wait plus the pauses and waits in the string and the tones,
// with a margin. Machine milliseconds.
PLATFORM_API uint32_t dialWaitMs(const Registers& registers, std::string_view dialString);

// Whether `text` holds only characters a dial string may carry (digits, the
// tone keys, the dial modifiers and blanks).
PLATFORM_API bool dialCharacters(std::string_view text);

} // namespace platform::modem
