// Files and paths of the machine. Windows paths ("C:\castamar\diario.msl")
// are Windows-1252 texts; host paths are UTF-8 std::filesystem paths.
//
// A drive letter maps through the link <machine>/unidades/<letter>: (z: is
// linked to / so that every host file has a Windows path); the serial ports
// COM1..COM99 map through <machine>/unidades/com<n>. Existing components are
// matched without regard to case; missing ones keep the spelling given. "."
// and ".." are resolved and never leave the drive's root.
#pragma once

#include "platform/api.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::files {

// Windows error numbers used by this module.
inline constexpr uint32_t ERR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERR_FILE_EXISTS = 80;
inline constexpr uint32_t ERR_INVALID_NAME = 123;
inline constexpr uint32_t ERR_FILE_TOO_LARGE = 223;

// ---- paths

// The host path of a Windows path. A relative path is taken from the current
// directory (currentDirectory()). None when the drive does not exist or the
// text is not a path.
PLATFORM_API std::optional<std::filesystem::path> toHost(std::string_view windowsPath);

// The Windows path of a host path: through the drive whose target is the
// longest prefix of the canonical host path, z: as the last resort; "" when
// no drive holds it.
PLATFORM_API std::string toWindows(const std::filesystem::path& hostPath);

// The process's current directory as a Windows path ("" when no drive holds
// it); setCurrentDirectory makes a Windows folder the current directory.
PLATFORM_API std::string currentDirectory();
PLATFORM_API bool setCurrentDirectory(std::string_view windowsPath);

PLATFORM_API std::string windowsDirectory(); // "C:\WINDOWS"
PLATFORM_API std::string systemDirectory();  // "C:\WINDOWS\SYSTEM"
PLATFORM_API std::string tempDirectory();    // "C:\WINDOWS\TEMP\" (created on demand; ends in "\")
PLATFORM_API std::string programFilesDirectory(); // the registry's ProgramFilesDir

// Creates a new empty file "<dir>\<prefix><hex>.tmp" with a name nobody
// uses and gives its Windows path (GetTempFileName's rule: prefix of at most
// three characters).
PLATFORM_API std::optional<std::string> uniqueTempFile(std::string_view windowsDir,
                                                       std::string_view prefix);

// The number of a serial port's name, "COM1" ... "COM99" in any case, with or
// without a final ":" ("com10:" is 10); 0 for any other text. Port n is the
// link <machine>/unidades/com<n>.
PLATFORM_API int serialPortNumber(std::string_view name);
PLATFORM_API std::string serialPortName(int number); // "COM10"

// ---- drives

enum class DriveType {
    Unknown = 0,
    NoRootDir = 1,
    Removable = 2,
    Fixed = 3,
    Remote = 4,
    CdRom = 5,
    RamDisk = 6
};

PLATFORM_API std::vector<char> drives(); // upper-case letters, in order
PLATFORM_API DriveType driveType(char letter);

// ---- attributes

inline constexpr uint32_t ATTR_READONLY = 0x01;
inline constexpr uint32_t ATTR_DIRECTORY = 0x10;
inline constexpr uint32_t ATTR_NORMAL = 0x80;

// None when the file does not exist.
PLATFORM_API std::optional<uint32_t> attributes(std::string_view windowsPath);
// Only the read-only attribute is kept (as the owner's write permission);
// the others are accepted and not stored. Folders have no read-only state.
PLATFORM_API bool setAttributes(std::string_view windowsPath, uint32_t attributes);

// The names (Windows-1252) of the entries of a folder that match the last
// component of `windowsPattern` ("C:\castamar\msl*.hlp"): "*" any run of
// characters, "?" any one, without regard to case; "*.*" matches every name.
// Sorted; files and folders alike.
PLATFORM_API std::vector<std::string> findFiles(std::string_view windowsPattern);

// ---- opening with Windows sharing rules

enum Access : uint32_t { READ = 1, WRITE = 2, READ_WRITE = 3 };
enum Share : uint32_t { SHARE_NONE = 0, SHARE_READ = 1, SHARE_WRITE = 2, SHARE_READ_WRITE = 3 };
enum class Disposition { CreateNew, CreateAlways, OpenExisting, OpenAlways, TruncateExisting };

namespace detail {
struct Opener;
}

// An open file. The sharing rules hold between every opener of the machine,
// in this process and in others: an open whose access another opener does
// not share, or that does not share the access another opener has, fails
// with ERR_SHARING_VIOLATION. A running executable opened for writing fails
// the same way (the host's ETXTBSY). Closed on destruction; never inherited by
// child processes.
class PLATFORM_API File {
public:
    File() = default;
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File();

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // Whether the file existed before this open (OpenAlways, CreateAlways).
    bool existed() const { return existed_; }

    // Reads/writes at an offset; the counts actually transferred, -1 on error.
    int64_t readAt(void* data, size_t size, uint64_t offset) const;
    int64_t writeAt(const void* data, size_t size, uint64_t offset) const;
    std::optional<uint64_t> size() const;
    bool close(); // false when the system reports a failure; closed in any case

private:
    friend struct detail::Opener;
    int fd_ = -1;
    bool existed_ = false;
};

// Opens `windowsPath`. On failure the File is not open and `error` (may be
// null) holds the Windows error number: ERR_FILE_NOT_FOUND, ERR_PATH_NOT_FOUND
// (also a missing drive), ERR_FILE_EXISTS (CreateNew), ERR_SHARING_VIOLATION,
// ERR_INVALID_NAME, ERR_ACCESS_DENIED (a folder, or anything else that is no
// regular file: a FIFO, a device, a socket; write access to a read-only
// file, for every user, root included). The open never waits on what it
// finds: a FIFO without a writer is refused at once, and a device is not
// even opened. An open with neither READ nor WRITE meets and sets no sharing
// rules. CreateAlways and TruncateExisting empty the file only once the
// sharing rules have let the open in.
PLATFORM_API File open(std::string_view windowsPath, uint32_t access, uint32_t share,
                       Disposition disposition, uint32_t* error = nullptr);

// ---- reading a file that outside data names
//
// A file that the product reads because somebody else named it or put it
// there (an installation's initialisation file, a program's version
// resource, a CPI file, an icon) may be anything: a FIFO or a device would
// hold the reader for ever, a huge file would take its memory. These read
// such a file only when it is a regular file of at most the size that fits
// its kind, and never wait on it.

struct ReadLimits {
    uint64_t maxBytes;       // a larger file is refused with ERR_FILE_TOO_LARGE
    bool followLinks = true; // false: a symbolic link as the last component is
                             // refused (ERR_ACCESS_DENIED), for a file that is
                             // to stay inside the machine's folders
};

// Opens `windowsPath` for reading (open with READ and `share`, OpenExisting)
// when it is a regular file within `limits`; the errors are open's and
// ERR_FILE_TOO_LARGE.
PLATFORM_API File openToRead(std::string_view windowsPath, const ReadLimits& limits,
                             uint32_t share = SHARE_READ_WRITE, uint32_t* error = nullptr);

// The whole content of such a file, read through openToRead; none (and the
// error) when it is refused or cannot be read. A file that grows past the
// limit while it is read is refused too.
PLATFORM_API std::optional<std::string> readWhole(std::string_view windowsPath,
                                                  const ReadLimits& limits,
                                                  uint32_t share = SHARE_READ_WRITE,
                                                  uint32_t* error = nullptr);

// The same for a host path, in a program that is handed host paths (the
// help viewer's documents, the demo browser's pages): the file's kind, its
// size and its link are checked as above; no sharing rules are met.
PLATFORM_API std::optional<std::string> readWholeHost(const std::filesystem::path& hostPath,
                                                      const ReadLimits& limits,
                                                      uint32_t* error = nullptr);

// Files only, not folders. Both fail, as on Windows, when the file (or the
// destination it would replace) is read-only or somebody holds it open.
PLATFORM_API bool removeFile(std::string_view windowsPath);
// Moves a file, replacing the destination in one step.
PLATFORM_API bool moveFile(std::string_view from, std::string_view to);

// ---- initialisation files (sections and keys compared without case; lines
// end in CR LF; created as needed)

// The value of `key` in `section` without its surrounding blanks and one
// pair of enclosing quotes; `fallback` when the file, section or key is
// missing. Lines beginning with ";" are comments.
PLATFORM_API std::string readProfileString(std::string_view iniPath, std::string_view section,
                                           std::string_view key, std::string_view fallback = {});
// Sets `key` in `section`, adding the key after the section's last entry,
// the section at the end, or the file, as needed; every other line stays as
// it was. False for an empty section or key, a key with "=" or beginning
// with ";" or "[" (its line would read as a comment or a section), a section
// with "]", a line break in any of the texts, a read-only file, or a file
// another opener holds. A write holds the file for itself, so that concurrent
// writers (in any process) lose nothing.
PLATFORM_API bool writeProfileString(std::string_view iniPath, std::string_view section,
                                     std::string_view key, std::string_view value);

// ---- copy with expansion: a file compressed in the SZDD format is expanded,
// any other file copied byte for byte. The destination is replaced (also a
// read-only one); on any failure it is removed. A copy onto the source
// itself fails and leaves the file alone.
PLATFORM_API bool expandCopy(std::string_view fromWindowsPath, std::string_view toWindowsPath);

// ---- resources of PE files: every offset is checked against the section
// table and the stored bytes before it is read, so any bytes are safe input.

// The resource types of the system's program files that the machine reads.
inline constexpr uint32_t RT_ICON = 3;
inline constexpr uint32_t RT_GROUP_ICON = 14;
inline constexpr uint32_t RT_VERSION = 16;

// The data of resource `name` of `type` in its first language (the type's
// first name when no name is given) of a PE image held in memory; none when
// the bytes are not a PE image, have no such resource, or its data is larger
// than `maxSize` bytes.
PLATFORM_API std::optional<std::vector<uint8_t>> imageResource(std::string_view image,
                                                               uint32_t type,
                                                               std::optional<uint32_t> name,
                                                               uint32_t maxSize);

// The file's version information block (the VS_VERSIONINFO resource as it is
// stored), or none when the file has none or is not a PE file.
PLATFORM_API std::optional<std::vector<uint8_t>> versionInfo(std::string_view windowsPath);

// Looks up a block of the version information by its path ("\" is the root
// block, the 52-byte fixed file information; "\VarFileInfo\Translation";
// "\StringFileInfo\<language>\<name>"), keys compared without case.
// Returns a pointer into `info` and the value's length in bytes, or false
// (also for an empty value). Text values are given as stored: UTF-16LE with
// their terminator.
PLATFORM_API bool queryVersionValue(const std::vector<uint8_t>& info, std::string_view subBlock,
                                    const uint8_t** value, uint32_t* length);

} // namespace platform::files
