// Copy with expansion: a file compressed in the SZDD format (the one the
// system's expansion library reads) is expanded, any other file copied as it
// is. The expansion is libmspack's, through descriptors of our own so that
// they are never inherited.
#include "files_internal.h"
#include "platform/descriptor.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mspack.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::files {
namespace fs = std::filesystem;

namespace {

// "SZDD" and four fixed bytes; then the method 'A', the missing last letter
// of the name and the expanded length (32-bit little-endian).
constexpr unsigned char SZDD_SIGNATURE[8] = {'S', 'Z', 'D', 'D', 0x88, 0xF0, 0x27, 0x33};

// The expansion writes its output a few bytes at a time: what it writes is
// gathered here and reaches the file in large writes (before a seek, a tell
// and at the close). A write that fails makes the file short, which the
// expansion's length check then finds.
struct HostFile {
    int fd;
    std::vector<char> pending;
};

constexpr size_t WRITE_BUFFER = 64 * 1024;

HostFile* hostFile(mspack_file* file) {
    return reinterpret_cast<HostFile*>(file);
}

int fdOf(mspack_file* file) {
    return hostFile(file)->fd;
}

bool writeAll(int fd, const void* data, size_t size);

bool flush(HostFile* file) {
    bool done = writeAll(file->fd, file->pending.data(), file->pending.size());
    file->pending.clear();
    return done;
}

mspack_file* hostOpen(mspack_system*, const char* name, int mode) {
    int flags = O_RDONLY;
    if (mode == MSPACK_SYS_OPEN_WRITE)
        flags = O_WRONLY | O_CREAT | O_TRUNC;
    else if (mode == MSPACK_SYS_OPEN_UPDATE)
        flags = O_RDWR;
    else if (mode == MSPACK_SYS_OPEN_APPEND)
        flags = O_WRONLY | O_APPEND;
    // Regular files only at either end: a FIFO put in the place of one
    // would hold the copy for ever.
    int fd = detail::openRegular(name, flags);
    if (fd < 0)
        return nullptr;
    return reinterpret_cast<mspack_file*>(new HostFile{fd, {}});
}

void hostClose(mspack_file* file) {
    flush(hostFile(file));
    ::close(fdOf(file));
    delete hostFile(file);
}

int hostRead(mspack_file* file, void* buffer, int bytes) {
    if (!flush(hostFile(file)))
        return -1;
    for (;;) {
        ssize_t n = ::read(fdOf(file), buffer, static_cast<size_t>(bytes));
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<int>(n);
    }
}

bool writeAll(int fd, const void* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

int hostWrite(mspack_file* file, void* buffer, int bytes) {
    HostFile* f = hostFile(file);
    if (bytes < 0)
        return -1;
    if (f->pending.size() + static_cast<size_t>(bytes) > WRITE_BUFFER && !flush(f))
        return -1;
    if (static_cast<size_t>(bytes) >= WRITE_BUFFER)
        return writeAll(f->fd, buffer, static_cast<size_t>(bytes)) ? bytes : -1;
    const char* data = static_cast<const char*>(buffer);
    f->pending.insert(f->pending.end(), data, data + bytes);
    return bytes;
}

int hostSeek(mspack_file* file, off_t offset, int mode) {
    if (!flush(hostFile(file)))
        return -1;
    int whence = mode == MSPACK_SYS_SEEK_START ? SEEK_SET
                 : mode == MSPACK_SYS_SEEK_CUR ? SEEK_CUR
                                               : SEEK_END;
    return ::lseek(fdOf(file), offset, whence) < 0 ? -1 : 0;
}

off_t hostTell(mspack_file* file) {
    if (!flush(hostFile(file)))
        return -1;
    return ::lseek(fdOf(file), 0, SEEK_CUR);
}

void hostMessage(mspack_file*, const char*, ...) {}

void* hostAlloc(mspack_system*, size_t bytes) {
    return std::malloc(bytes);
}

void hostFree(void* pointer) {
    std::free(pointer);
}

void hostCopy(void* from, void* to, size_t bytes) {
    std::memmove(to, from, bytes);
}

mspack_system hostSystem = {hostOpen,    hostClose, hostRead, hostWrite, hostSeek, hostTell,
                            hostMessage, hostAlloc, hostFree, hostCopy,  nullptr};

bool isSzdd(const fs::path& host) {
    UniqueFd fd(detail::openRegular(host, O_RDONLY));
    if (!fd)
        return false;
    unsigned char head[sizeof SZDD_SIGNATURE] = {};
    ssize_t n = ::pread(fd.get(), head, sizeof head, 0);
    return n == sizeof head && std::memcmp(head, SZDD_SIGNATURE, sizeof head) == 0;
}

bool expand(const fs::path& source, const fs::path& target) {
    msszdd_decompressor* lz = mspack_create_szdd_decompressor(&hostSystem);
    if (!lz)
        return false;
    bool done = false;
    if (msszddd_header* header = lz->open(lz, source.c_str())) {
        off_t length = header->length;
        done = lz->extract(lz, header, target.c_str()) == MSPACK_ERR_OK;
        lz->close(lz, header);
        // The last block may expand beyond the stored length (an empty file
        // gives one stray byte); an expansion shorter than it is damaged.
        struct stat info {};
        done = done && ::stat(target.c_str(), &info) == 0 && info.st_size >= length &&
               ::truncate(target.c_str(), length) == 0;
    }
    mspack_destroy_szdd_decompressor(lz);
    return done;
}

bool copyPlain(const fs::path& source, const fs::path& target) {
    UniqueFd in(detail::openRegular(source, O_RDONLY));
    if (!in)
        return false;
    int out = detail::openRegular(target, O_WRONLY | O_CREAT | O_TRUNC);
    if (out < 0)
        return false;
    char buffer[65536];
    bool done = true;
    for (;;) {
        ssize_t n = ::read(in.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            done = n == 0;
            break;
        }
        if (!writeAll(out, buffer, static_cast<size_t>(n))) {
            done = false;
            break;
        }
    }
    // The destination's close is checked: it may be where a write fails.
    return ::close(out) == 0 && done;
}

// Clears the destination's read-only attribute and removes it; false when
// it is there and cannot go (somebody holds it open).
bool removeTarget(const fs::path& target) {
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return errno == ENOENT;
    if (S_ISDIR(info.st_mode))
        return false;
    if (!S_ISREG(info.st_mode))
        return ::unlink(target.c_str()) == 0;
    detail::Hold hold(target);
    if (hold.inUse())
        return false;
    if (detail::isReadOnly(info.st_mode))
        ::chmod(target.c_str(), (info.st_mode & 07777) | S_IWUSR);
    return ::unlink(target.c_str()) == 0;
}

} // namespace

bool expandCopy(std::string_view fromWindowsPath, std::string_view toWindowsPath) {
    auto source = toHost(fromWindowsPath);
    auto target = toHost(toWindowsPath);
    if (!source || !target)
        return false;
    struct stat from {
    }, to{};
    if (::stat(source->c_str(), &from) != 0 || !S_ISREG(from.st_mode)) {
        removeTarget(*target);
        return false;
    }
    // A copy onto itself would remove the only copy before reading it.
    if (::stat(target->c_str(), &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino)
        return false;
    if (!removeTarget(*target))
        return false;
    bool done = isSzdd(*source) ? expand(*source, *target) : copyPlain(*source, *target);
    if (!done)
        ::unlink(target->c_str());
    return done;
}

} // namespace platform::files
