// Opening files with Windows sharing rules between every opener of the
// machine, in any process.
//
// Each open file description carries shared OFD locks on marker bytes far
// beyond any data: one for "has read access", "has write access", "denies
// read", "denies write". A newcomer tests the markers that would conflict
// with it (F_OFD_GETLK with a write lock finds any other description's
// shared lock) and then sets its own, inside a short exclusive flock() on
// the file so that check and mark are one step. flock and OFD locks do not
// interact, and both go away with the last descriptor of the description,
// also when the process dies.
#include "files_internal.h"
#include "platform/files.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform::files {
namespace fs = std::filesystem;

namespace {

constexpr off_t MARKS = off_t(1) << 62;
enum Mark : off_t { HAS_READ = 0, HAS_WRITE = 1, DENIES_READ = 2, DENIES_WRITE = 3 };

// The check-and-mark lock is held for microseconds; a holder that stops
// (a debugger, SIGSTOP) makes the opener give up after this long.
constexpr auto HOLD_WAIT = std::chrono::milliseconds(2000);

bool lockExclusive(int fd) {
    auto limit = std::chrono::steady_clock::now() + HOLD_WAIT;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

void unlock(int fd) {
    ::flock(fd, LOCK_UN);
}

struct flock markRange(short type, Mark mark) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = MARKS + mark;
    range.l_len = 1;
    return range;
}

// Whether another open file description holds `mark`. A failed test counts
// as held: refusing an open is safer than breaking another opener's rules.
bool markHeld(int fd, Mark mark) {
    struct flock range = markRange(F_WRLCK, mark);
    if (::fcntl(fd, F_OFD_GETLK, &range) != 0)
        return true;
    return range.l_type != F_UNLCK;
}

bool setMark(int fd, Mark mark) {
    struct flock range = markRange(F_RDLCK, mark);
    return ::fcntl(fd, F_OFD_SETLK, &range) == 0;
}

bool conflicts(int fd, uint32_t access, uint32_t share) {
    return ((access & READ) && markHeld(fd, DENIES_READ)) ||
           ((access & WRITE) && markHeld(fd, DENIES_WRITE)) ||
           (!(share & SHARE_READ) && markHeld(fd, HAS_READ)) ||
           (!(share & SHARE_WRITE) && markHeld(fd, HAS_WRITE));
}

bool markOpener(int fd, uint32_t access, uint32_t share) {
    return (!(access & READ) || setMark(fd, HAS_READ)) &&
           (!(access & WRITE) || setMark(fd, HAS_WRITE)) &&
           ((share & SHARE_READ) || setMark(fd, DENIES_READ)) &&
           ((share & SHARE_WRITE) || setMark(fd, DENIES_WRITE));
}

// Opens `host` (a regular file only, without waiting on what is there),
// creating it when `disposition` allows; `existed` tells which happened.
int openHost(const fs::path& host, int flags, Disposition disposition, bool* existed) {
    *existed = true;
    switch (disposition) {
    case Disposition::OpenExisting:
    case Disposition::TruncateExisting:
        return detail::openRegular(host, flags);
    case Disposition::CreateNew:
        *existed = false;
        return detail::openRegular(host, flags | O_CREAT | O_EXCL);
    case Disposition::OpenAlways:
    case Disposition::CreateAlways:
        break;
    }
    // Open, else create; another process may do either in between.
    for (int tries = 0; tries < 100; ++tries) {
        int fd = detail::openRegular(host, flags);
        if (fd >= 0 || errno != ENOENT) {
            *existed = true;
            return fd;
        }
        fd = detail::openRegular(host, flags | O_CREAT | O_EXCL);
        if (fd >= 0 || errno != EEXIST) {
            *existed = false;
            return fd;
        }
    }
    return -1;
}

} // namespace

namespace detail {

uint32_t errorOf(int err, const fs::path& host) {
    struct stat info {};
    switch (err) {
    case ENOENT:
        if (::stat(host.parent_path().c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return ERR_FILE_NOT_FOUND;
        return ERR_PATH_NOT_FOUND;
    case ENOTDIR:
        return ERR_PATH_NOT_FOUND;
    case EEXIST:
        return ERR_FILE_EXISTS;
    case ETXTBSY:
        return ERR_SHARING_VIOLATION; // a running program
    case ENAMETOOLONG:
        return ERR_INVALID_NAME;
    default:
        return ERR_ACCESS_DENIED;
    }
}

bool isReadOnly(unsigned mode) {
    return (mode & S_IWUSR) == 0;
}

Hold::Hold(const fs::path& host) {
    fd_ = ::open(host.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    held_ = fd_ >= 0 && lockExclusive(fd_);
}

Hold::~Hold() {
    if (fd_ >= 0)
        ::close(fd_); // also drops the flock
}

bool Hold::inUse() const {
    return held_ && (markHeld(fd_, HAS_READ) || markHeld(fd_, HAS_WRITE));
}

} // namespace detail

File::File(File&& other) noexcept : fd_(other.fd_), existed_(other.existed_) {
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        existed_ = other.existed_;
        other.fd_ = -1;
    }
    return *this;
}

File::~File() {
    close();
}

int64_t File::readAt(void* data, size_t size, uint64_t offset) const {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd_, static_cast<char*>(data) + done, size - done,
                            static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return done > 0 ? static_cast<int64_t>(done) : -1;
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

int64_t File::writeAt(const void* data, size_t size, uint64_t offset) const {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd_, static_cast<const char*>(data) + done, size - done,
                             static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return done > 0 ? static_cast<int64_t>(done) : -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(done);
}

std::optional<uint64_t> File::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return std::nullopt;
    return static_cast<uint64_t>(info.st_size);
}

bool File::close() {
    if (fd_ < 0)
        return true;
    int result = ::close(fd_);
    fd_ = -1;
    return result == 0;
}

File open(std::string_view windowsPath, uint32_t access, uint32_t share, Disposition disposition,
          uint32_t* error) {
    return detail::Opener::open(windowsPath, access, share, disposition, error, true);
}

File detail::Opener::open(std::string_view windowsPath, uint32_t access, uint32_t share,
                          Disposition disposition, uint32_t* error, bool followLinks) {
    uint32_t reason = 0;
    auto fail = [&](uint32_t code) {
        if (error)
            *error = code;
        return File{};
    };
    auto host = detail::mapPath(windowsPath, &reason);
    if (!host)
        return fail(reason);
    // Write access opens for reading too: the shared marker locks need a
    // readable descriptor.
    bool existed = false;
    int flags = (access & WRITE) ? O_RDWR : O_RDONLY;
    if (!followLinks)
        flags |= O_NOFOLLOW;
    int fd = openHost(*host, flags, disposition, &existed);
    if (fd < 0)
        return fail(detail::errorOf(errno, *host));
    File file;
    file.fd_ = fd;
    file.existed_ = existed;

    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return fail(ERR_ACCESS_DENIED);
    if ((access & WRITE) && existed && detail::isReadOnly(info.st_mode))
        return fail(ERR_ACCESS_DENIED);
    bool truncate = existed && (disposition == Disposition::CreateAlways ||
                                disposition == Disposition::TruncateExisting);
    if (truncate && !(access & WRITE))
        return fail(ERR_ACCESS_DENIED);
    // An open without data access neither meets nor sets sharing rules.
    if ((access & READ_WRITE) == 0)
        return file;

    if (!lockExclusive(fd))
        return fail(ERR_SHARING_VIOLATION);
    uint32_t refused = 0;
    if (conflicts(fd, access, share))
        refused = ERR_SHARING_VIOLATION;
    else if (!markOpener(fd, access, share))
        refused = ERR_ACCESS_DENIED;
    // Truncated only once the sharing rules allow this opener in.
    else if (truncate && ::ftruncate(fd, 0) != 0)
        refused = ERR_ACCESS_DENIED;
    unlock(fd);
    if (refused)
        return fail(refused);
    return file;
}

bool removeFile(std::string_view windowsPath) {
    auto host = toHost(windowsPath);
    struct stat info {};
    if (!host || ::lstat(host->c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    if (S_ISLNK(info.st_mode))
        return ::unlink(host->c_str()) == 0;
    if (detail::isReadOnly(info.st_mode))
        return false;
    detail::Hold hold(*host);
    if (hold.inUse())
        return false;
    return ::unlink(host->c_str()) == 0;
}

bool moveFile(std::string_view from, std::string_view to) {
    auto source = toHost(from);
    auto target = toHost(to);
    struct stat info {};
    if (!source || !target || ::lstat(source->c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return false;
    struct stat existing {};
    bool replaces = ::stat(target->c_str(), &existing) == 0;
    // One file under two names (another letter case): nothing to move.
    if (replaces && existing.st_dev == info.st_dev && existing.st_ino == info.st_ino)
        return true;
    detail::Hold sourceHold(*source);
    if (sourceHold.inUse())
        return false;
    if (replaces) {
        if (S_ISDIR(existing.st_mode) || detail::isReadOnly(existing.st_mode))
            return false;
        detail::Hold targetHold(*target);
        if (targetHold.inUse())
            return false;
        return ::rename(source->c_str(), target->c_str()) == 0;
    }
    return ::rename(source->c_str(), target->c_str()) == 0;
}

} // namespace platform::files
