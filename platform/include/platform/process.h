// Processes of the machine: Windows command lines, the program search path,
// starting (optionally held until released), exit status, quit and
// termination, single-instance objects and the executable-in-use test.
#pragma once

#include "platform/api.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::process {

inline constexpr uint32_t STILL_ACTIVE = 259;

// Windows error numbers given by start() besides files::ERR_FILE_NOT_FOUND (2)
// and files::ERR_ACCESS_DENIED (5).
inline constexpr uint32_t ERR_NOT_ENOUGH_MEMORY = 8; // no process could be made
inline constexpr uint32_t ERR_BAD_EXE_FORMAT = 193;  // neither an ELF file nor a "#!" script
inline constexpr uint32_t ERR_DIRECTORY = 267;       // the current directory given is not one

// A Windows command line split the way the system's start-up code splits it:
// the program is the quoted part or the first blank-delimited word; the rest
// follows the usual rules (blanks separate, "..." groups, \" is a quote,
// 2n backslashes before a quote give n and open/close, 2n+1 give n and a
// literal quote, "" inside a quoted part gives a quote and ends the part).
// Blanks are spaces and tabs, and line ends too.
struct CommandLine {
    std::string program;
    std::vector<std::string> arguments;
};
PLATFORM_API CommandLine split(std::string_view commandLine);

// Finds a program as the system does: a name with a directory part as it
// stands; otherwise in the application's directory, the current directory,
// C:\WINDOWS\SYSTEM and C:\WINDOWS, in this order. ".exe" is added when the
// name has no extension. With `machineOnly` only a program installed in the
// machine counts (see StartOptions::machineProgram). Gives the Windows path,
// or none.
PLATFORM_API std::optional<std::string> findProgram(std::string_view name,
                                                    bool machineOnly = false);

// The running program's own path, as a Windows path. Worked out once for the
// machine in use (machine::root()): a drive link changed later does not
// change it; "" while no drive holds the program.
PLATFORM_API std::string ownPath();

struct StartOptions {
    std::string currentDirectory;         // Windows path; empty = the caller's
    std::vector<std::string> environment; // "NAME=value"; empty = the caller's
    bool held = false;                    // the child does not run until release()
    // The command line comes from outside data (a provider's start document):
    // only a program installed in the machine may run, an ".exe" file of the
    // machine's own drives (machine::contains), never a host program through
    // the host-root drive z: or a link that leads out of the machine. Another
    // program is refused with files::ERR_ACCESS_DENIED.
    bool machineProgram = false;
};

// A started program. Destroying the object (or release of the handle) lets
// the program run on, a held one too (it is released); it is reaped when it
// ends, whether or not anybody still holds it.
class PLATFORM_API Process {
public:
    ~Process();
    uint32_t id() const { return pid_; }
    // Lets a held child run (the system's resume of its first thread). False
    // when it was not held, or when its program could not be executed.
    bool release();
    // STILL_ACTIVE while it runs (held or not), then its exit code (128 + n
    // after signal n; 0 when somebody else collected it).
    uint32_t exitStatus();
    // Waits at most `ms` real milliseconds for the end; true when it ended.
    bool wait(uint32_t ms);
    // The quit request (SIGTERM) and termination (SIGKILL; waits up to a
    // second for the end so that exitStatus() shows it). False once ended.
    bool requestQuit();
    bool terminate();

    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

private:
    friend std::unique_ptr<Process> start(std::string_view, const StartOptions&, uint32_t*);
    Process() = default;
    uint32_t pid_ = 0;
    int pidfd_ = -1;
    int gate_ = -1;      // write end of the hold gate while held
    int execCheck_ = -1; // while held: read end of the pipe that reports a failed exec
    std::optional<uint32_t> status_;
};

// Starts `commandLine` without a shell: the program is looked up with
// findProgram, the arguments passed as split() gives them, no descriptor but
// 0, 1 and 2 inherited. On failure none, and `error` (may be null) holds a
// Windows error number (2 when the program does not exist).
PLATFORM_API std::unique_ptr<Process>
start(std::string_view commandLine, const StartOptions& options = {}, uint32_t* error = nullptr);

// The quit request to any process of the user by id (SIGTERM).
PLATFORM_API bool requestQuit(uint32_t pid);
PLATFORM_API bool isRunning(uint32_t pid);

// A named single-instance object: held by one process at a time and freed
// when its holder ends, however it ends. Not inherited by children.
class PLATFORM_API SingleInstance {
public:
    // Takes the object `name`; `alreadyHeld` tells that another process holds
    // it (the object is then not taken and the result holds nothing). None
    // when the object cannot be made at all.
    static std::unique_ptr<SingleInstance> acquire(std::string_view name, bool* alreadyHeld);
    ~SingleInstance();

private:
    SingleInstance() = default;
    int fd_ = -1;
};

// The executable-in-use test: whether the file cannot be opened for writing
// because a process runs it (files::ERR_SHARING_VIOLATION).
PLATFORM_API bool executableInUse(std::string_view windowsPath);

} // namespace platform::process
