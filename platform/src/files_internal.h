// What the parts of the files module share: path mapping with the reason of
// a failure, the Windows error of a host error, the open that never waits on
// what it finds, the check that a file is open by somebody (the sharing
// marks of files_sharing.cpp), and the PE parser over any reader.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files::detail {

// toHost with the Windows error of a failure: ERR_PATH_NOT_FOUND for a
// missing drive or an unmappable relative path, ERR_INVALID_NAME for a text
// that is not a path.
std::optional<std::filesystem::path> mapPath(std::string_view windowsPath, uint32_t* error);

// The Windows error for `err` (an errno) met while opening `host`.
uint32_t errorOf(int err, const std::filesystem::path& host);

// open(2) of a regular file only, which never waits on what it finds: the
// name is looked at first, so that a device is never opened (an open may act
// on it), and the descriptor again, which is what counts when the name was
// replaced in between. A FIFO, a device, a socket or a folder is refused,
// with errno EISDIR for a folder and ENXIO for the others. O_NONBLOCK is on
// for the open (a FIFO's open waits for its other end) and off again on the
// descriptor returned; O_CLOEXEC and O_NOCTTY are always added. -1 with
// errno on failure (ELOOP for a link that O_NOFOLLOW refuses).
int openRegular(const std::filesystem::path& host, int flags, unsigned mode = 0666);

// files::open, with O_NOFOLLOW on the last component when `followLinks` is
// false (openToRead's rule).
struct Opener {
    static File open(std::string_view windowsPath, uint32_t access, uint32_t share,
                     Disposition disposition, uint32_t* error, bool followLinks);
    // A File that owns `fd`.
    static File adopt(int fd);
};

// The whole content of an open file of at most `maxBytes` (read on past the
// size it had when asked, for a file that grows meanwhile); none and
// ERR_FILE_TOO_LARGE or ERR_ACCESS_DENIED otherwise.
std::optional<std::string> readAll(const File& file, uint64_t maxBytes, uint32_t* error = nullptr);

// A read-only file: the owner may not write it. Root's freedom to write it
// anyway is not Windows behaviour, so callers check this themselves.
bool isReadOnly(unsigned mode);

// Holds a file so that nobody opens it while the caller removes or renames
// it: the same exclusive lock that every open takes around its sharing check.
class Hold {
public:
    explicit Hold(const std::filesystem::path& host);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    // Whether the file could be held (false also when it cannot be opened).
    bool held() const { return held_; }
    // Whether somebody has the file open with read or write access.
    bool inUse() const;

private:
    int fd_ = -1;
    bool held_ = false;
};

// Reads `size` bytes of a PE image at `offset`; false when they are not all there.
using ImageReader = std::function<bool(uint64_t offset, void* data, size_t size)>;

// The first language's data of resource `name` of `type` (the type's first
// name when none is given) of a PE image read through `read`; none when the
// image has no such resource, or it is larger than `maxSize` bytes.
std::optional<std::vector<uint8_t>> resourceOf(ImageReader read, uint32_t type,
                                               std::optional<uint32_t> name, uint32_t maxSize);

// The VS_VERSIONINFO block of a PE image read through `read`.
std::optional<std::vector<uint8_t>> versionInfoOf(ImageReader read);

} // namespace platform::files::detail
