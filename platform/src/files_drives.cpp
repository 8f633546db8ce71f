// Drives and their types, the machine's known folders, temporary names,
// attributes and folder listings.
#include "files_internal.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "platform/registry.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::files {
namespace fs = std::filesystem;
using namespace encoding::literals;

namespace {

const char* const DRIVE_TYPES_KEY = "Plataforma\\Unidades";
const char* const CURRENT_VERSION_KEY = "Software\\Microsoft\\Windows\\CurrentVersion";
const char* const DEFAULT_PROGRAM_FILES = "C:\\Archivos de programa";

// Windows pattern matching of one name: "*" any run, "?" any one character.
bool matches(std::string_view pattern, std::string_view name) {
    // Only the latest "*" is remembered: on a mismatch it takes one more character and matching
    // restarts after it. With "*.tmp" and "a.b.tmp" the first "." fails at "b", so the star grows
    // until the last ".tmp" fits.
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || encoding::upper(pattern[p]) == encoding::upper(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up: stars left over match nothing, but a left-over "?" or letter fails.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// An empty folder stays empty, since a lone separator would turn a relative name into one at the
// root.
std::string withSeparator(std::string_view folder) {
    std::string result(folder);
    if (!result.empty() && result.back() != '\\' && result.back() != '/')
        result += '\\';
    return result;
}

} // namespace

std::vector<char> drives() {
    std::vector<char> letters;
    std::error_code failed;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(machine::drivesDir(), failed)) {
        std::string name = entry.path().filename().native();
        if (name.size() == 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
            letters.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))));
    }
    std::sort(letters.begin(), letters.end());
    // "c:" and "C:" can both exist on the host and give one letter; unique needs the sorted order.
    letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
    return letters;
}

DriveType driveType(char letter) {
    if (!std::isalpha(static_cast<unsigned char>(letter)))
        return DriveType::NoRootDir;
    auto link = machine::drivesDir() / std::string{static_cast<char>(std::tolower(letter)), ':'};
    struct stat info {};
    // lstat looks at the entry itself, so a link whose target is missing still counts as a drive.
    if (::lstat(link.c_str(), &info) != 0)
        return DriveType::NoRootDir;
    std::string type;
    // A drive with no type recorded is fixed; one with an unrecognised type ends as Unknown below.
    if (!registry::readString(registry::LOCAL_MACHINE, DRIVE_TYPES_KEY,
                              std::string(1, static_cast<char>(std::tolower(letter))), &type))
        return DriveType::Fixed;
    std::string folded = encoding::fold(type);
    if (folded == "FIJA")
        return DriveType::Fixed;
    if (folded == "CDROM")
        return DriveType::CdRom;
    // fold works on Windows-1252 bytes, so the accented spelling must be in that encoding to
    // compare equal.
    if (folded == "EXTRAIBLE" || folded == "EXTRAÍBLE"_cp1252)
        return DriveType::Removable;
    if (folded == "RED")
        return DriveType::Remote;
    return DriveType::Unknown;
}

std::string windowsDirectory() {
    return "C:\\WINDOWS";
}

std::string systemDirectory() {
    return "C:\\WINDOWS\\SYSTEM";
}

// The folder is created on the way if it can be; a failure is ignored and the name returned all
// the same.
std::string tempDirectory() {
    const std::string folder = "C:\\WINDOWS\\TEMP\\";
    if (auto host = toHost(folder)) {
        std::error_code ignored;
        fs::create_directories(*host, ignored);
    }
    return folder;
}

std::string programFilesDirectory() {
    std::string folder;
    if (registry::readString(registry::LOCAL_MACHINE, CURRENT_VERSION_KEY, "ProgramFilesDir",
                             &folder) &&
        !folder.empty())
        return folder;
    return DEFAULT_PROGRAM_FILES;
}

// On success the file exists, empty and closed, and the caller has to remove it. The result is the
// Windows name, not the host path.
std::optional<std::string> uniqueTempFile(std::string_view windowsDir, std::string_view prefix) {
    std::string folder = withSeparator(windowsDir);
    std::string start(prefix.substr(0, 3));
    auto hostFolder = toHost(folder.empty() ? "." : folder);
    struct stat info {};
    if (!hostFolder || ::stat(hostFolder->c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    // Four hex digits: 65535 names per prefix and folder, tried from a
    // starting point that differs between callers.
    uint32_t seed = clock::tickCount() ^ (static_cast<uint32_t>(::getpid()) << 8);
    for (uint32_t tried = 0; tried < 0xFFFF; ++tried) {
        // The number stays within 1 to 0xFFFF, so it fits four digits and 0000 is never used: a
        // sum of 0x1FFFE gives 0001.
        uint32_t unique = (seed + tried) % 0xFFFF + 1;
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04X", unique);
        std::string name = folder + start + digits + ".tmp";
        uint32_t error = 0;
        auto host = detail::mapPath(name, &error);
        if (!host)
            return std::nullopt;
        if (::lstat(host->c_str(), &info) == 0)
            continue; // taken, perhaps in another letter case
        // O_EXCL makes the claim atomic: if another process creates the name after the lstat, this
        // fails with EEXIST and the next number is tried.
        int fd = ::open(host->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Other errors, such as a folder without write permission, would most likely meet the next
        // names too, so the search ends.
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<uint32_t> attributes(std::string_view windowsPath) {
    auto host = toHost(windowsPath);
    struct stat info {};
    if (!host || ::stat(host->c_str(), &info) != 0)
        return std::nullopt;
    if (S_ISDIR(info.st_mode))
        return ATTR_DIRECTORY;
    return detail::isReadOnly(info.st_mode) ? ATTR_READONLY : ATTR_NORMAL;
}

bool setAttributes(std::string_view windowsPath, uint32_t attributes) {
    auto host = toHost(windowsPath);
    struct stat info {};
    if (!host || ::stat(host->c_str(), &info) != 0)
        return false;
    // A folder's mode is left alone and the call succeeds; attributes() reports a folder as
    // ATTR_DIRECTORY whatever its mode.
    if (S_ISDIR(info.st_mode))
        return true;
    mode_t mode = info.st_mode & 07777;
    // Only ATTR_READONLY has an effect. Setting it drops every write bit and clearing it gives
    // back the owner's alone: 0664 becomes 0444, then 0644.
    mode = (attributes & ATTR_READONLY) ? mode & ~mode_t(0222) : mode | S_IWUSR;
    return ::chmod(host->c_str(), mode) == 0;
}

std::vector<std::string> findFiles(std::string_view windowsPattern) {
    size_t cut = windowsPattern.find_last_of("\\/");
    // A drive without a separator: "C:*.txt" splits into folder "C:" and pattern "*.txt".
    if (cut == std::string_view::npos && windowsPattern.size() >= 2 && windowsPattern[1] == ':')
        cut = 1;
    std::string_view folder =
        cut == std::string_view::npos ? std::string_view(".") : windowsPattern.substr(0, cut + 1);
    std::string_view pattern =
        cut == std::string_view::npos ? windowsPattern : windowsPattern.substr(cut + 1);
    std::vector<std::string> names;
    auto host = toHost(folder);
    if (!host || pattern.empty())
        return names;
    // "name.*" also matches "name": Windows takes ".*" as "any or no extension".
    std::string_view bare = pattern;
    // For "*.*" the bare pattern is "*", which lets "README" through.
    if (bare.ends_with(".*"))
        bare.remove_suffix(2);
    std::error_code failed;
    for (const auto& entry : fs::directory_iterator(*host, failed)) {
        // Matching and results use Windows-1252, so a character it lacks appears as the
        // replacement. Folders are listed as well as files, by name without path.
        std::string name = encoding::fromUtf8(entry.path().filename().native());
        if (matches(pattern, name) || matches(bare, name))
            names.push_back(name);
    }
    // The host lists entries in no fixed order; sorting by byte makes the result repeatable, with
    // "B" before "a".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform::files
