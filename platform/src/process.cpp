// Processes: Windows command lines, the program search path, fork and exec
// with an optional hold gate, exit status through pidfds, and the reaper that
// collects children nobody holds any more.
#include "platform/process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
extern "C" { // this glibc's header declares its functions without C linkage
#include <sys/pidfd.h>
}
#include "platform/files.h"
#include "platform/machine.h"
#include "search.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform::process {
namespace {

// Blanks between words. Line ends count as blanks so that a command line
// read from a file or a control keeps its last argument clean.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

uint32_t statusOf(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED)
        return static_cast<uint32_t>(info.si_status);
    return 128u + static_cast<uint32_t>(info.si_status);
}

void closeIfOpen(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// ---- the reaper: a thread that waits for the children whose Process objects
// are gone, so that none of them stays a zombie. It runs only while it has
// children to wait for.

class Reaper {
public:
    void adopt(int pidfd) {
        std::lock_guard guard(lock_);
        pidfds_.push_back(pidfd);
        if (running_) {
            uint64_t one = 1;
            [[maybe_unused]] auto ignored = ::write(wake_, &one, sizeof one);
            return;
        }
        try {
            std::thread([this] { run(); }).detach();
            running_ = true;
        } catch (const std::system_error&) {
            // No thread: the child is collected when this process ends.
            pidfds_.pop_back();
            ::close(pidfd);
        }
    }

private:
    void run() {
        std::vector<pollfd> watched;
        for (;;) {
            {
                std::lock_guard guard(lock_);
                if (pidfds_.empty()) {
                    running_ = false;
                    return;
                }
                watched.clear();
                watched.push_back({wake_, POLLIN, 0});
                for (int fd : pidfds_)
                    watched.push_back({fd, POLLIN, 0});
            }
            // Bounded so that a lost wake-up costs at most a second.
            if (::poll(watched.data(), watched.size(), 1000) <= 0)
                continue;
            uint64_t count;
            [[maybe_unused]] auto ignored = ::read(wake_, &count, sizeof count);
            std::lock_guard guard(lock_);
            for (size_t i = 1; i < watched.size(); ++i) {
                if (!(watched[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                siginfo_t info{};
                ::waitid(P_PIDFD, static_cast<id_t>(watched[i].fd), &info, WEXITED | WNOHANG);
                ::close(watched[i].fd);
                std::erase(pidfds_, watched[i].fd);
            }
        }
    }

    std::mutex lock_;
    std::vector<int> pidfds_;
    bool running_ = false;
    int wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

// Never destroyed: the detached thread may still be waiting when the
// process's static objects go away.
Reaper& reaper() {
    static Reaper* instance = new Reaper;
    return *instance;
}

// ---- the child's side of a start. Between fork and exec only
// async-signal-safe calls: everything it needs is prepared beforehand.

struct ChildPlan {
    const char* program;
    char* const* argv;
    char* const* envp;
    const char* directory; // null: the parent's
    int gate;              // the child's end of the hold gate, or -1
    int report;            // write end of the exec report (close-on-exec)
};

void closeAllBut(int a, int b) {
    int low = std::min(a, b), high = std::max(a, b);
    unsigned from = 3;
    for (int keep : {low, high}) {
        if (keep < 3)
            continue;
        if (static_cast<unsigned>(keep) > from)
            ::close_range(from, static_cast<unsigned>(keep) - 1, 0);
        from = static_cast<unsigned>(keep) + 1;
    }
    ::close_range(from, ~0u, 0);
}

[[noreturn]] void runChild(const ChildPlan& plan) {
    // A fresh program starts with default signal handling and nothing
    // blocked, whatever the parent had set up.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP)
            ::sigaction(s, &standard, nullptr);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Before waiting at the gate: a held child must not keep the parent's
    // files (lock files above all) open while it waits.
    closeAllBut(plan.gate, plan.report);

    // A byte or the end of the gate lets it run: the parent releases it, or
    // has gone away.
    if (plan.gate >= 0) {
        char byte;
        while (::read(plan.gate, &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(plan.gate);
    }
    if (!plan.directory || ::chdir(plan.directory) == 0)
        ::execve(plan.program, plan.argv, plan.envp);
    int failure = errno;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr); // nobody may be left to read the report
    [[maybe_unused]] auto ignored = ::write(plan.report, &failure, sizeof failure);
    ::_exit(127);
}

uint32_t windowsErrorOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return files::ERR_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD:
        return ERR_BAD_EXE_FORMAT;
    case ENOMEM:
    case EAGAIN:
        return ERR_NOT_ENOUGH_MEMORY;
    default:
        return files::ERR_FILE_NOT_FOUND;
    }
}

// Reads the child's exec report: true when the program runs (the pipe closed
// by exec), false with the error when exec failed. Bounded: a copy of the
// write end that a process forked at the same moment holds until its own
// exec must not stall us.
bool execSucceeded(int report, int* error) {
    pollfd watched{report, POLLIN, 0};
    int ready;
    while ((ready = ::poll(&watched, 1, 5000)) < 0 && errno == EINTR) {
    }
    if (ready <= 0)
        return true;
    int failure = 0;
    ssize_t got;
    while ((got = ::read(report, &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    if (got == sizeof failure) {
        *error = failure;
        return false;
    }
    return true;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Lets a held child go. The byte, not only the closing, so that a copy of our
// end held by some other process does not keep the child waiting.
void openGate(int& gate) {
    if (gate < 0)
        return;
    char go = 1;
    [[maybe_unused]] auto sent = ::send(gate, &go, 1, MSG_NOSIGNAL);
    closeIfOpen(gate);
}

// Programs of the machine carry their Windows names ("winhlp32.exe").
bool hasExeExtension(std::string_view path) {
    constexpr std::string_view exe = ".exe";
    if (path.size() <= exe.size())
        return false;
    auto tail = path.substr(path.size() - exe.size());
    return std::equal(tail.begin(), tail.end(), exe.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

bool validPid(uint32_t pid) {
    return pid != 0 && pid <= static_cast<uint32_t>(INT_MAX);
}

} // namespace

CommandLine split(std::string_view line) {
    CommandLine result;
    size_t i = 0, n = line.size();
    while (i < n && isBlank(line[i]))
        ++i;

    // The program: everything up to the next quote when it starts with one
    // (no escapes: a file name holds no quotes), else the first word.
    if (i < n && line[i] == '"') {
        size_t end = line.find('"', i + 1);
        size_t stop = end == std::string_view::npos ? n : end;
        result.program = line.substr(i + 1, stop - i - 1);
        i = end == std::string_view::npos ? n : end + 1;
    } else {
        size_t first = i;
        while (i < n && !isBlank(line[i]))
            ++i;
        result.program = line.substr(first, i - first);
    }

    for (;;) {
        while (i < n && isBlank(line[i]))
            ++i;
        if (i >= n)
            return result;
        std::string argument;
        bool quoted = false;
        while (i < n && (quoted || !isBlank(line[i]))) {
            if (line[i] == '\\') {
                size_t slashes = 0;
                while (i < n && line[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && line[i] == '"') {
                    argument.append(slashes / 2, '\\');
                    if (slashes % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                    continue; // an even run leaves the quote to open or close
                }
                argument.append(slashes, '\\');
                continue;
            }
            if (line[i] == '"') {
                // Two quotes inside a quoted part give one quote and end the
                // quoted part, as the system's start-up code has always done.
                if (quoted && i + 1 < n && line[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                    quoted = false;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            argument += line[i++];
        }
        result.arguments.push_back(std::move(argument));
    }
}

std::optional<std::string> findProgram(std::string_view name, bool machineOnly) {
    return search::find(name, ".exe",
                        {search::applicationDirectory(), files::currentDirectory(),
                         files::systemDirectory(), files::windowsDirectory()},
                        machineOnly);
}

// The executable of a running process stays where it was started from (a
// program replaced meanwhile is a new file; the running one is kept until it
// ends), so its path is read once. Its Windows path depends on the machine's
// drives and is kept for the machine it was made in (tests point a process at
// several): like the system's module names, it is the path the program was
// started by, and a drive link changed later does not change it. An empty
// answer (no drive holds the program) is not kept.
std::string ownPath() {
    static const std::filesystem::path exe = [] {
        std::error_code error;
        auto path = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::path() : path;
    }();
    if (exe.empty())
        return {};
    static std::mutex lock;
    static std::filesystem::path madeIn;
    static std::string windows;
    auto root = machine::root();
    std::lock_guard guard(lock);
    if (windows.empty() || madeIn != root) {
        windows = files::toWindows(exe);
        madeIn = root;
    }
    return windows;
}

std::unique_ptr<Process> start(std::string_view commandLine, const StartOptions& options,
                               uint32_t* error) {
    auto fail = [error](uint32_t code) -> std::unique_ptr<Process> {
        if (error)
            *error = code;
        return nullptr;
    };

    CommandLine parts = split(commandLine);
    auto program = findProgram(parts.program, options.machineProgram);
    if (!program) {
        // A program that is there, but not the machine's, is told apart from
        // a missing one.
        bool refused = options.machineProgram && findProgram(parts.program);
        return fail(refused ? files::ERR_ACCESS_DENIED : files::ERR_FILE_NOT_FOUND);
    }
    if (options.machineProgram && !hasExeExtension(*program))
        return fail(files::ERR_ACCESS_DENIED);
    auto host = files::toHost(*program);
    if (!host)
        return fail(files::ERR_FILE_NOT_FOUND);
    if (options.machineProgram) {
        // The file checked is the file run: its real path, no link left on
        // the way for anybody to point elsewhere in between.
        std::error_code failure;
        auto real = std::filesystem::canonical(*host, failure);
        if (failure || !machine::contains(real))
            return fail(files::ERR_ACCESS_DENIED);
        host = real;
    }
    // Checked here because a held child cannot tell its failure until it is
    // released.
    if (::access(host->c_str(), X_OK) != 0)
        return fail(windowsErrorOf(errno));

    std::string directory;
    if (!options.currentDirectory.empty()) {
        auto hostDirectory = files::toHost(options.currentDirectory);
        struct stat info {};
        if (!hostDirectory || ::stat(hostDirectory->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return fail(ERR_DIRECTORY);
        directory = hostDirectory->string();
    }

    std::string path = host->string();
    std::vector<std::string> arguments;
    arguments.push_back(parts.program);
    arguments.insert(arguments.end(), parts.arguments.begin(), parts.arguments.end());
    std::vector<char*> argv = pointersTo(arguments);
    std::vector<std::string> environment = options.environment;
    std::vector<char*> envp = pointersTo(environment);

    int gate[2] = {-1, -1};
    int report[2] = {-1, -1};
    if (::pipe2(report, O_CLOEXEC) != 0)
        return fail(ERR_NOT_ENOUGH_MEMORY);
    // The gate is a socket pair so that release can send its byte without
    // SIGPIPE when the child has died meanwhile.
    if (options.held && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gate) != 0) {
        closeIfOpen(report[0]);
        closeIfOpen(report[1]);
        return fail(ERR_NOT_ENOUGH_MEMORY);
    }

    ChildPlan plan{path.c_str(),
                   argv.data(),
                   options.environment.empty() ? environ : envp.data(),
                   directory.empty() ? nullptr : directory.c_str(),
                   gate[0],
                   report[1]};

    // Signals stay blocked across fork so that none of the parent's handlers
    // runs in the child before it has reset them.
    sigset_t all, previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    pid_t pid = ::fork();
    if (pid == 0)
        runChild(plan);
    int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    closeIfOpen(report[1]);
    closeIfOpen(gate[0]);
    if (pid < 0) {
        closeIfOpen(report[0]);
        closeIfOpen(gate[1]);
        return fail(windowsErrorOf(forkError));
    }

    // The child cannot be collected by anybody before us, so its pid cannot
    // have been reused yet.
    int pidfd = ::pidfd_open(pid, 0);
    if (pidfd < 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        closeIfOpen(report[0]);
        closeIfOpen(gate[1]);
        return fail(ERR_NOT_ENOUGH_MEMORY);
    }

    std::unique_ptr<Process> process(new Process);
    process->pid_ = static_cast<uint32_t>(pid);
    process->pidfd_ = pidfd;
    if (options.held) {
        process->gate_ = gate[1];
        process->execCheck_ = report[0];
        return process;
    }
    int execError = 0;
    bool started = execSucceeded(report[0], &execError);
    closeIfOpen(report[0]);
    if (!started) {
        process->wait(5000); // it is on its way out; the reaper takes it otherwise
        return fail(windowsErrorOf(execError));
    }
    return process;
}

Process::~Process() {
    openGate(gate_); // a held child runs on
    closeIfOpen(execCheck_);
    if (pidfd_ < 0)
        return;
    if (status_ || exitStatus() != STILL_ACTIVE) {
        closeIfOpen(pidfd_);
        return;
    }
    reaper().adopt(pidfd_);
    pidfd_ = -1;
}

bool Process::release() {
    if (gate_ < 0)
        return false;
    openGate(gate_);
    int execError = 0;
    bool started = execSucceeded(execCheck_, &execError);
    closeIfOpen(execCheck_);
    return started;
}

uint32_t Process::exitStatus() {
    if (status_)
        return *status_;
    if (pidfd_ < 0)
        return 0;
    siginfo_t info{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd_), &info, WEXITED | WNOHANG) != 0) {
        // Collected by somebody else: it has ended, how is unknown.
        status_ = 0;
        return *status_;
    }
    if (info.si_pid == 0)
        return STILL_ACTIVE;
    status_ = statusOf(info);
    return *status_;
}

bool Process::wait(uint32_t ms) {
    using namespace std::chrono;
    auto deadline = steady_clock::now() + milliseconds(ms);
    for (;;) {
        if (exitStatus() != STILL_ACTIVE)
            return true;
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return false;
        pollfd watched{pidfd_, POLLIN, 0};
        ::poll(&watched, 1, static_cast<int>(std::min<int64_t>(left, INT_MAX)));
    }
}

bool Process::requestQuit() {
    if (status_ || pidfd_ < 0)
        return false;
    return ::pidfd_send_signal(pidfd_, SIGTERM, nullptr, 0) == 0;
}

bool Process::terminate() {
    if (status_ || pidfd_ < 0)
        return false;
    if (::pidfd_send_signal(pidfd_, SIGKILL, nullptr, 0) != 0)
        return false;
    // SIGKILL takes effect at once unless the process sits in the kernel;
    // waiting a little lets the exit status show the end.
    wait(1000);
    return true;
}

bool requestQuit(uint32_t pid) {
    // 0 and negative pids would reach whole process groups.
    if (!validPid(pid))
        return false;
    return ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
}

bool isRunning(uint32_t pid) {
    if (!validPid(pid))
        return false;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM)
        return false;
    // A zombie still answers kill(): it has ended all the same. The state is
    // the field after the parenthesised command name in /proc/<pid>/stat.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    auto close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size())
        return true;
    char state = text[close + 2];
    return state != 'Z' && state != 'X';
}

} // namespace platform::process
