// The search path for programs and modules.
#include "search.h"

#include "platform/files.h"
#include "platform/machine.h"
#include "platform/process.h"

#include <sys/stat.h>

namespace platform::search {
namespace {

// A path that toHost cannot map fails before stat is reached. stat follows links, so a link to a
// regular file counts, while a directory never does. The machine test comes last because it needs
// the host path.
bool isRegularFile(const std::string& windowsPath, bool machineOnly) {
    auto host = files::toHost(windowsPath);
    struct stat info {};
    return host && ::stat(host->c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           (!machineOnly || machine::contains(*host));
}

} // namespace

bool hasDirectoryPart(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

std::string withDefaultExtension(std::string_view name, std::string_view extension) {
    // The dot is sought only after the last separator: "C:\v1.2\tool" with ".exe" becomes
    // "C:\v1.2\tool.exe", while "tool." already has a dot and stays unchanged.
    auto cut = name.find_last_of("\\/:");
    auto last = cut == std::string_view::npos ? name : name.substr(cut + 1);
    std::string result(name);
    if (last.find('.') == std::string_view::npos)
        result += extension;
    return result;
}

std::string join(std::string_view directory, std::string_view name) {
    std::string result(directory);
    if (!result.empty() && result.back() != '\\' && result.back() != '/')
        result += '\\';
    return result + std::string(name);
}

std::string applicationDirectory() {
    std::string own = process::ownPath();
    // With "C:\app\x.exe" the cut is 6 and the result "C:\app"; with "C:\x.exe" the cut is 2 and
    // the result "C:\". A path without a backslash gives an empty string.
    auto cut = own.find_last_of('\\');
    if (cut == std::string::npos)
        return {};
    // Keep the separator of a root ("C:\") so that it stays a path.
    if (cut == 2 && own[1] == ':')
        return own.substr(0, 3);
    return own.substr(0, cut);
}

std::optional<std::string> find(std::string_view name, std::string_view extension,
                                const std::vector<std::string>& directories, bool machineOnly) {
    if (name.empty())
        return std::nullopt;
    std::string file = withDefaultExtension(name, extension);
    if (hasDirectoryPart(file)) {
        if (isRegularFile(file, machineOnly))
            return file;
        return std::nullopt;
    }
    for (const auto& directory : directories) {
        // For an empty directory join returns the bare file name, so the probe would no longer be
        // tied to a listed directory.
        if (directory.empty())
            continue;
        std::string candidate = join(directory, file);
        if (isRegularFile(candidate, machineOnly))
            return candidate;
    }
    return std::nullopt;
}

} // namespace platform::search
