// Opening without waiting on what is there, and reading a file that outside
// data names: a regular file only, of at most the size that fits its kind.
#include "files_internal.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {

int detail::openRegular(const std::filesystem::path& host, int flags, unsigned mode) {
    // A name that is there and no regular file is refused before the open.
    // O_NOFOLLOW asks about the name itself, a link included.
    struct stat before {};
    int looked =
        (flags & O_NOFOLLOW) ? ::lstat(host.c_str(), &before) : ::stat(host.c_str(), &before);
    if (looked == 0 && !S_ISREG(before.st_mode)) {
        errno = S_ISDIR(before.st_mode) ? EISDIR : S_ISLNK(before.st_mode) ? ELOOP : ENXIO;
        return -1;
    }
    int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        int why = S_ISDIR(info.st_mode) ? EISDIR : ENXIO;
        ::close(fd);
        errno = why;
        return -1;
    }
    int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
        int why = errno;
        ::close(fd);
        errno = why;
        return -1;
    }
    return fd;
}

File openToRead(std::string_view windowsPath, const ReadLimits& limits, uint32_t share,
                uint32_t* error) {
    File file = detail::Opener::open(windowsPath, READ, share, Disposition::OpenExisting, error,
                                     limits.followLinks);
    if (!file.isOpen())
        return file;
    auto size = file.size();
    if (!size || *size > limits.maxBytes) {
        if (error)
            *error = size ? ERR_FILE_TOO_LARGE : ERR_ACCESS_DENIED;
        return File{};
    }
    return file;
}

std::optional<std::string> detail::readAll(const File& file, uint64_t maxBytes, uint32_t* error) {
    auto fail = [&](uint32_t code) -> std::optional<std::string> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    auto size = file.size();
    if (!size)
        return fail(ERR_ACCESS_DENIED);
    if (*size > maxBytes)
        return fail(ERR_FILE_TOO_LARGE);
    // A byte more than the file had tells one that grew meanwhile: it is read
    // on, up to one byte past the limit.
    std::string content(static_cast<size_t>(*size) + 1, '\0');
    size_t done = 0;
    for (;;) {
        int64_t n = file.readAt(content.data() + done, content.size() - done, done);
        if (n < 0)
            return fail(ERR_ACCESS_DENIED);
        done += static_cast<size_t>(n);
        if (done < content.size())
            break;
        if (done > maxBytes)
            return fail(ERR_FILE_TOO_LARGE);
        content.resize(static_cast<size_t>(std::min<uint64_t>(2 * content.size(), maxBytes + 1)));
    }
    content.resize(done);
    return content;
}

File detail::Opener::adopt(int fd) {
    File file;
    file.fd_ = fd;
    return file;
}

std::optional<std::string> readWhole(std::string_view windowsPath, const ReadLimits& limits,
                                     uint32_t share, uint32_t* error) {
    File file = openToRead(windowsPath, limits, share, error);
    if (!file.isOpen())
        return std::nullopt;
    return detail::readAll(file, limits.maxBytes, error);
}

std::optional<std::string> readWholeHost(const std::filesystem::path& hostPath,
                                         const ReadLimits& limits, uint32_t* error) {
    int fd = detail::openRegular(hostPath, O_RDONLY | (limits.followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (error)
            *error = detail::errorOf(errno, hostPath);
        return std::nullopt;
    }
    return detail::readAll(detail::Opener::adopt(fd), limits.maxBytes, error);
}

} // namespace platform::files
