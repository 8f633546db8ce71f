// Single-instance objects (flock locks under the machine's run/ folder) and
// the executable-in-use test.
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::process {
namespace {

// Names are case-sensitive and may hold any byte: letters, digits, "_" and
// "-" stand as they are, every other byte becomes "%XX", so that two names
// never share a file and no name leaves run/. Long names keep their start and
// end in a hash so that the file name stays within the host's limit.
std::string lockFileName(std::string_view name) {
    std::string safe;
    for (unsigned char c : name) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-';
        if (plain) {
            safe += static_cast<char>(c);
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        safe += escaped;
    }
    constexpr size_t LONGEST = 200;
    if (safe.size() > LONGEST) {
        uint64_t hash = 14695981039346656037ull; // FNV-1a over the whole name
        for (unsigned char c : name)
            hash = (hash ^ c) * 1099511628211ull;
        char tail[20];
        std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(hash));
        safe = safe.substr(0, LONGEST) + tail;
    }
    return safe + ".lock";
}

} // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(std::string_view name, bool* alreadyHeld) {
    if (alreadyHeld)
        *alreadyHeld = false;
    auto file = machine::runDir() / lockFileName(name);
    // Close-on-exec: a child that inherited the descriptor would keep the
    // object alive after its holder died.
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno == EWOULDBLOCK && alreadyHeld)
            *alreadyHeld = true;
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<SingleInstance> instance(new SingleInstance);
    instance->fd_ = fd;
    return instance;
}

// The lock file stays: removing it would let a newcomer lock a fresh file
// while an older one still holds the removed one.
SingleInstance::~SingleInstance() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool executableInUse(std::string_view windowsPath) {
    uint32_t error = 0;
    files::File file = files::open(windowsPath, files::WRITE, files::SHARE_NONE,
                                   files::Disposition::OpenExisting, &error);
    if (file.isOpen())
        return false;
    return error == files::ERR_SHARING_VIOLATION;
}

} // namespace platform::process
