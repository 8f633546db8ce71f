// Windows paths to host paths and back through the machine's drive links,
// with the case-insensitive matching of existing components, and what the
// mapping remembers of the folders it has read (platform/README.md lists it
// with how each part is checked before it is used).
#include "files_internal.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform::files {
namespace fs = std::filesystem;

namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char upperLetter(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Characters that Windows refuses in a file name, besides the separators.
bool validComponent(std::string_view component) {
    for (char c : component) {
        switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '?':
        case '*':
            return false;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
        }
    }
    return true;
}

bool entryExists(const std::string& host) {
    struct stat info {};
    return ::lstat(host.c_str(), &info) == 0;
}

// <machine>/unidades/<name>, as text.
std::string drivesEntry(std::string_view name) {
    std::string entry = machine::root().native();
    entry += "/unidades/";
    entry += name;
    return entry;
}

std::string driveLinkName(char letter) {
    return {static_cast<char>(std::tolower(static_cast<unsigned char>(letter))), ':'};
}

// "/a/b/../c/./d" -> "/a/c/d", by text (drive links point at folders).
std::string normalise(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    std::string result;
    for (auto part : parts) {
        result += '/';
        result += part;
    }
    return result.empty() ? "/" : result;
}

// The folder a drive letter stands for: the target of <machine>/unidades/<x>:
// (relative targets are taken from the unidades folder), or the entry itself
// when it is a folder and not a link.
std::optional<std::string> driveRoot(char letter) {
    std::string link = drivesEntry(driveLinkName(letter));
    char target[PATH_MAX];
    ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    if (length > 0) {
        std::string_view text(target, static_cast<size_t>(length));
        if (text.starts_with('/'))
            return normalise(text);
        return normalise(link + "/../" + std::string(text));
    }
    struct stat info {};
    if (length < 0 && errno == EINVAL && ::stat(link.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return link;
    return std::nullopt;
}

// What stat says of a folder that changes when an entry is added, removed or
// renamed in it, or when the folder itself is replaced.
struct FolderStamp {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FolderStamp& other) const {
        return device == other.device && inode == other.inode &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

int64_t nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Whether a change of the folder made after `now` is sure to give it other
// times than `stamp`. A file system stamps a change with a clock that moves
// in ticks (a few milliseconds; whole seconds where the times have no
// fraction), so a second change within the tick of the first leaves the
// times as the first left them; what was read of a folder that close to its
// last change may be outdated by a change that nothing shows.
bool settled(const FolderStamp& stamp, const timespec& now) {
    const timespec& last =
        nanoseconds(stamp.changed) > nanoseconds(stamp.modified) ? stamp.changed : stamp.modified;
    bool wholeSeconds = stamp.modified.tv_nsec == 0 && stamp.changed.tv_nsec == 0;
    int64_t margin = wholeSeconds ? 2'000'000'000 : 100'000'000;
    return nanoseconds(now) - nanoseconds(last) >= margin;
}

std::optional<FolderStamp> stampOf(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return std::nullopt;
    return FolderStamp{info.st_dev, info.st_ino, info.st_mtim, info.st_ctim};
}

timespec wallClock() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}

// Paths already looked up, so that the next lookup of the same path costs
// one lstat. An entry is the drive folder as it was, the host path below it,
// and the identity of the file. It is trusted only while the path taken
// through the drive's link still names that same file: a changed link, a
// renamed or replaced file make the lookup start afresh.
struct Known {
    std::string root;
    std::string relative; // below the drive folder, "" for the folder itself
    dev_t device = 0;
    ino_t inode = 0;
};

class LookupCache {
public:
    std::optional<Known> find(const std::string& key) {
        std::lock_guard lock(lock_);
        auto it = entries_.find(key);
        if (it == entries_.end())
            return std::nullopt;
        return it->second;
    }
    void remember(const std::string& key, Known known) {
        std::lock_guard lock(lock_);
        if (entries_.size() >= LIMIT)
            entries_.clear();
        entries_[key] = std::move(known);
    }
    void forget(const std::string& key) {
        std::lock_guard lock(lock_);
        entries_.erase(key);
    }

private:
    static constexpr size_t LIMIT = 1024;
    std::mutex lock_;
    std::unordered_map<std::string, Known> entries_;
};

LookupCache& lookupCache() {
    static LookupCache cache;
    return cache;
}

// The names of a folder by their folded Windows-1252 form; the smallest host
// name when the host holds several that fold alike.
using Listing = std::unordered_map<std::string, std::string>;

std::optional<Listing> readListing(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return std::nullopt;
    Listing listing;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto [it, added] = listing.try_emplace(encoding::fold(encoding::fromUtf8(name)), name);
        if (!added && name < it->second)
            it->second = std::string(name);
    }
    ::closedir(dir);
    return listing;
}

// Listings of the folders where a name was matched without regard to case,
// so that the next match in the same folder (a program looking for files
// that are not there, one name after another) costs one stat instead of a
// reading of the folder. A listing is used while the folder shows the stamp
// it had when it was read: an entry added, removed or renamed changes the
// folder's modification and change times, a folder replaced has another
// identity. A listing read within the tick of the folder's last change
// (settled) is used once and not kept.
class ListingCache {
public:
    // The entry of `folder` whose name equals `component` (Windows-1252)
    // without regard to case (the smallest such name when the host holds
    // several), or none.
    std::optional<std::string> find(const std::string& folder, const std::string& component) {
        timespec now = wallClock();
        auto stamp = stampOf(folder);
        if (!stamp)
            return std::nullopt;
        std::shared_ptr<const Entry> entry;
        {
            std::lock_guard lock(lock_);
            if (auto it = listings_.find(folder);
                it != listings_.end() && it->second->stamp == *stamp)
                entry = it->second;
        }
        if (!entry) {
            auto listing = readListing(folder);
            if (!listing)
                return std::nullopt;
            entry = std::make_shared<const Entry>(Entry{*stamp, std::move(*listing)});
            if (settled(*stamp, now)) {
                std::lock_guard lock(lock_);
                if (listings_.size() >= LIMIT)
                    listings_.clear();
                listings_[folder] = entry;
            }
        }
        auto it = entry->names.find(encoding::fold(component));
        if (it == entry->names.end())
            return std::nullopt;
        return it->second;
    }

private:
    struct Entry {
        FolderStamp stamp;
        Listing names;
    };
    static constexpr size_t LIMIT = 64;
    std::mutex lock_;
    std::unordered_map<std::string, std::shared_ptr<const Entry>> listings_;
};

std::optional<std::string> scanFolder(const std::string& folder, const std::string& component) {
    static ListingCache cache;
    return cache.find(folder, component);
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!name.empty()) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += name;
    }
    return path;
}

// The host path of `components` (Windows-1252) on the drive whose link is
// `link`; none when the drive does not exist.
std::optional<std::string> matchCase(const std::string& link, char letter,
                                     const std::vector<std::string>& components) {
    if (components.empty())
        return driveRoot(letter);
    // Key of every prefix: the drive link, then the folded components.
    std::string key = link;
    key += '\0';
    std::vector<size_t> ends;
    ends.reserve(components.size());
    for (const auto& component : components) {
        key += '\\';
        for (char c : component)
            key += encoding::upper(c);
        ends.push_back(key.size());
    }
    auto& cache = lookupCache();
    struct stat info {};
    if (auto known = cache.find(key)) {
        if (::lstat(joined(link, known->relative).c_str(), &info) == 0 &&
            info.st_dev == known->device && info.st_ino == known->inode)
            return joined(known->root, known->relative);
        cache.forget(key);
    }
    auto root = driveRoot(letter);
    if (!root)
        return std::nullopt;
    auto remember = [&](const std::string& prefixKey, const std::string& relative) {
        cache.remember(prefixKey, {*root, relative, info.st_dev, info.st_ino});
    };

    std::string relative;
    for (const auto& component : components)
        relative = joined(relative, encoding::toUtf8(component));
    if (::lstat(joined(*root, relative).c_str(), &info) == 0) {
        remember(key, relative);
        return joined(*root, relative);
    }

    relative.clear();
    // Whether `relative` is still spelled as given: then the exact form of
    // the last component is the path just tried.
    bool asGiven = true;
    for (size_t i = 0; i < components.size(); ++i) {
        std::string prefix = key.substr(0, ends[i]);
        std::string exact = joined(relative, encoding::toUtf8(components[i]));
        if (auto known = cache.find(prefix);
            known && ::lstat(joined(*root, known->relative).c_str(), &info) == 0) {
            asGiven = asGiven && known->relative == exact;
            relative = known->relative;
            continue;
        }
        bool tried = asGiven && i + 1 == components.size();
        if (!tried && ::lstat(joined(*root, exact).c_str(), &info) == 0) {
            relative = std::move(exact);
            continue;
        }
        asGiven = false;
        auto found = scanFolder(joined(*root, relative), components[i]);
        if (!found || ::lstat(joined(*root, joined(relative, *found)).c_str(), &info) != 0) {
            // Missing from here on: the rest keeps the spelling given.
            for (size_t k = i; k < components.size(); ++k)
                relative = joined(relative, encoding::toUtf8(components[k]));
            return joined(*root, relative);
        }
        relative = joined(relative, *found);
        remember(prefix, relative);
    }
    remember(key, relative);
    return joined(*root, relative);
}

struct WindowsPath {
    char drive = 0;
    std::vector<std::string> components;
};

// Adds the components of `text` to `path`, resolving "." and "..": ".." at
// the drive's root stays there.
bool addComponents(WindowsPath& path, std::string_view text) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !isSeparator(text[end]))
            ++end;
        std::string_view component = text.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".")
            continue;
        if (component == "..") {
            if (!path.components.empty())
                path.components.pop_back();
            continue;
        }
        if (!validComponent(component))
            return false;
        path.components.emplace_back(component);
    }
    return true;
}

// The absolute form of a Windows path; ERR_* in `error` when there is none.
std::optional<WindowsPath> parse(std::string_view text, uint32_t* error) {
    if (text.empty()) {
        *error = ERR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    if (text.size() >= 2 && isSeparator(text[0]) && isSeparator(text[1])) {
        *error = ERR_INVALID_NAME; // network names are not served
        return std::nullopt;
    }
    WindowsPath path;
    path.components.reserve(8);
    std::string_view rest = text;
    bool absolute = false;
    if (text.size() >= 2 && text[1] == ':') {
        if (!isLetter(text[0])) {
            *error = ERR_INVALID_NAME;
            return std::nullopt;
        }
        path.drive = upperLetter(text[0]);
        rest = text.substr(2);
        absolute = !rest.empty() && isSeparator(rest[0]);
    } else {
        absolute = isSeparator(text[0]);
    }
    if (!absolute || path.drive == 0) {
        std::string current = currentDirectory();
        if (current.size() < 2 || current[1] != ':') {
            *error = ERR_PATH_NOT_FOUND;
            return std::nullopt;
        }
        char currentDrive = upperLetter(current[0]);
        if (path.drive == 0)
            path.drive = currentDrive;
        // A relative path on another drive starts at that drive's root.
        if (!absolute && path.drive == currentDrive &&
            !addComponents(path, std::string_view(current).substr(2))) {
            *error = ERR_PATH_NOT_FOUND;
            return std::nullopt;
        }
    }
    if (!addComponents(path, rest)) {
        *error = ERR_INVALID_NAME;
        return std::nullopt;
    }
    return path;
}

// ---- the drive table of toWindows

// A drive and the folder its link leads to, as weakly_canonical gives it:
// the link's target resolved when it exists, the link's own path when it
// does not.
struct DriveFolder {
    char letter = 0;
    std::string link;
    // The folder, when it can be kept: the target existed when the table was
    // read. Otherwise (a target yet to be made, or one that could not be
    // resolved) it is resolved again at every use, since it changes when the
    // target appears.
    std::optional<std::string> folder;
};

// The drives of <machine>/unidades/ as toWindows matches them: every drive
// but z: in letter order, and z: apart (the last resort), when its link is
// there.
struct DriveTable {
    std::vector<DriveFolder> drives;
    std::optional<DriveFolder> z;
};

// The folder of a drive link; none when it cannot be resolved.
std::optional<std::string> resolveLink(const std::string& link) {
    std::error_code failed;
    std::string folder = fs::weakly_canonical(link, failed).native();
    if (failed || folder.empty())
        return std::nullopt;
    return folder;
}

DriveFolder readDrive(char letter, std::string link) {
    DriveFolder drive{letter, std::move(link), std::nullopt};
    std::error_code failed;
    if (fs::exists(drive.link, failed))
        drive.folder = resolveLink(drive.link);
    return drive;
}

std::optional<std::string> folderNow(const DriveFolder& drive) {
    if (drive.folder)
        return drive.folder;
    return resolveLink(drive.link);
}

DriveTable readDriveTable() {
    DriveTable table;
    for (char letter : drives()) {
        if (letter != 'Z')
            table.drives.push_back(readDrive(letter, drivesEntry(driveLinkName(letter))));
    }
    std::string z = drivesEntry("z:");
    if (entryExists(z))
        table.z = readDrive('Z', std::move(z));
    return table;
}

// The table of the last read, kept while <machine>/unidades/ shows the same
// stamp: every way the installer, the simulator and the modem panel change
// the links (creating, removing, renaming one over another) changes the
// folder's modification and change times, so one stat tells whether the
// table still holds. A link changed in place is not possible (a symbolic
// link cannot be rewritten), and what lies beyond a link (a symbolic link on
// the way to its target re-pointed, a target removed) is not watched: it is
// seen when the table is next read. A table read within the stamp's tick
// (settled) is used once and not kept.
class DriveTableCache {
public:
    // The table for `drivesDir`; none when the folder is not there (then no
    // drive is).
    std::shared_ptr<const DriveTable> get(const std::string& drivesDir) {
        timespec now = wallClock();
        auto stamp = stampOf(drivesDir);
        if (!stamp)
            return nullptr;
        {
            std::lock_guard lock(lock_);
            if (table_ && folder_ == drivesDir && stamp_ == *stamp)
                return table_;
        }
        auto table = std::make_shared<const DriveTable>(readDriveTable());
        if (settled(*stamp, now)) {
            std::lock_guard lock(lock_);
            folder_ = drivesDir;
            stamp_ = *stamp;
            table_ = table;
        }
        return table;
    }

private:
    std::mutex lock_;
    std::string folder_;
    FolderStamp stamp_;
    std::shared_ptr<const DriveTable> table_;
};

std::shared_ptr<const DriveTable> currentDriveTable() {
    static DriveTableCache cache;
    return cache.get(machine::drivesDir().native());
}

bool isPrefix(const std::string& folder, const std::string& path) {
    if (folder == "/")
        return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

namespace detail {

std::optional<fs::path> mapPath(std::string_view windowsPath, uint32_t* error) {
    uint32_t ignored = 0;
    if (!error)
        error = &ignored;
    std::string_view device = windowsPath; // "\\.\COM3" names the port too
    if (device.starts_with("\\\\.\\"))
        device.remove_prefix(4);
    if (int port = serialPortNumber(device))
        return drivesEntry("com" + std::to_string(port));
    auto path = parse(windowsPath, error);
    if (!path)
        return std::nullopt;
    auto host = matchCase(drivesEntry(driveLinkName(path->drive)), path->drive, path->components);
    if (!host) {
        *error = ERR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    return *host;
}

} // namespace detail

std::optional<fs::path> toHost(std::string_view windowsPath) {
    return detail::mapPath(windowsPath, nullptr);
}

std::string toWindows(const fs::path& hostPath) {
    std::error_code failed;
    fs::path absolute = fs::absolute(hostPath, failed);
    if (failed)
        return {};
    fs::path canonical = fs::weakly_canonical(absolute, failed);
    if (failed)
        canonical = absolute.lexically_normal();
    std::string path = canonical.native();
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();

    auto table = currentDriveTable();
    if (!table)
        return {};
    // The drive whose folder is the longest prefix; z: (the host's root)
    // only when no other drive holds the file.
    char best = 0;
    std::string bestFolder;
    for (const auto& drive : table->drives) {
        auto folder = folderNow(drive);
        if (folder && isPrefix(*folder, path) && folder->size() > bestFolder.size()) {
            best = drive.letter;
            bestFolder = *folder;
        }
    }
    if (best == 0) {
        if (!table->z)
            return {};
        auto folder = folderNow(*table->z);
        if (!folder || !isPrefix(*folder, path))
            return {};
        best = 'Z';
        bestFolder = *folder;
    }

    std::string result{best, ':', '\\'};
    std::string_view rest =
        std::string_view(path).substr(bestFolder == "/" ? 1 : bestFolder.size());
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    for (char c : encoding::fromUtf8(rest))
        result += c == '/' ? '\\' : c;
    return result;
}

std::string currentDirectory() {
    std::error_code failed;
    fs::path current = fs::current_path(failed);
    if (failed)
        return {};
    return toWindows(current);
}

bool setCurrentDirectory(std::string_view windowsPath) {
    auto host = toHost(windowsPath);
    return host && ::chdir(host->c_str()) == 0;
}

int serialPortNumber(std::string_view name) {
    if (name.ends_with(':'))
        name.remove_suffix(1);
    if (name.size() < 4 || name.size() > 5 || !encoding::equalNoCase(name.substr(0, 3), "COM") ||
        name[3] == '0' || name.find_first_not_of("0123456789", 3) != std::string_view::npos)
        return 0;
    int number = 0;
    for (char digit : name.substr(3))
        number = number * 10 + (digit - '0');
    return number;
}

std::string serialPortName(int number) {
    return "COM" + std::to_string(number);
}

} // namespace platform::files
