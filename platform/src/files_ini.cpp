// Initialisation files: "[section]" lines, "key=value" lines, ";" comments.
// Texts are Windows-1252 bytes; section and key names compare without case.
// A write changes one line (or adds one, or a section) and keeps every other
// byte of the file as it was.
#include "files_internal.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform::files {
namespace {

// An initialisation file holds a few kilobytes (Windows 95 itself read only
// the first 64 KiB of one); a larger file is not read at all, so that one
// placed by an installation or a program cannot take the reader's memory.
constexpr uint64_t MAX_INI_BYTES = 1024 * 1024;

// A write takes the file for itself for the length of the call, so that a
// reader never sees half a file; a busy file is tried again for this long.
constexpr auto BUSY_WAIT = std::chrono::milliseconds(2000);

struct Line {
    std::string text; // without its end
    std::string end;  // "\r\n", "\n" or "" (last line without an end)
};

std::vector<Line> splitLines(const std::string& content) {
    std::vector<Line> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t newline = content.find('\n', start);
        if (newline == std::string::npos) {
            lines.push_back({content.substr(start), ""});
            break;
        }
        size_t end = newline;
        if (end > start && content[end - 1] == '\r')
            --end;
        lines.push_back(
            {content.substr(start, end - start), content.substr(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

// The name of a "[section]" line.
std::optional<std::string_view> sectionName(std::string_view line) {
    line = encoding::trimBlanks(line);
    if (!line.starts_with('['))
        return std::nullopt;
    line.remove_prefix(1);
    return encoding::trimBlanks(line.substr(0, line.find(']')));
}

struct Entry {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line; none for comments and other lines.
std::optional<Entry> entryOf(std::string_view line) {
    std::string_view text = encoding::trimBlanks(line);
    if (text.empty() || text.starts_with(';'))
        return std::nullopt;
    size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return std::nullopt;
    return Entry{encoding::trimBlanks(text.substr(0, equals)),
                 encoding::trimBlanks(text.substr(equals + 1))};
}

// Opens the file for this call, waiting while another call has it.
File openBusy(std::string_view iniPath, uint32_t access, uint32_t share, Disposition disposition) {
    auto limit = std::chrono::steady_clock::now() + BUSY_WAIT;
    for (;;) {
        uint32_t error = 0;
        File file = open(iniPath, access, share, disposition, &error);
        if (file.isOpen() || error != ERR_SHARING_VIOLATION ||
            std::chrono::steady_clock::now() > limit)
            return file;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool hasLineBreak(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A key line that would read as a comment or a section header.
bool readsAsOtherLine(std::string_view key) {
    key = encoding::trimBlanks(key);
    return key.starts_with(';') || key.starts_with('[');
}

} // namespace

std::string readProfileString(std::string_view iniPath, std::string_view section,
                              std::string_view key, std::string_view fallback) {
    File file = openBusy(iniPath, READ, SHARE_READ_WRITE, Disposition::OpenExisting);
    if (!file.isOpen())
        return std::string(fallback);
    auto content = detail::readAll(file, MAX_INI_BYTES);
    if (!content)
        return std::string(fallback);
    // The names without their surrounding blanks, as a write takes them.
    section = encoding::trimBlanks(section);
    key = encoding::trimBlanks(key);
    bool inSection = false;
    for (const auto& line : splitLines(*content)) {
        if (auto name = sectionName(line.text)) {
            inSection = encoding::equalNoCase(*name, section);
            continue;
        }
        auto entry = inSection ? entryOf(line.text) : std::nullopt;
        if (!entry || !encoding::equalNoCase(entry->key, key))
            continue;
        std::string_view value = entry->value;
        // One pair of enclosing quotes is not part of the value.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return std::string(value);
    }
    return std::string(fallback);
}

bool writeProfileString(std::string_view iniPath, std::string_view section, std::string_view key,
                        std::string_view value) {
    if (encoding::trimBlanks(section).empty() || encoding::trimBlanks(key).empty() ||
        hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        key.find('=') != std::string_view::npos || section.find(']') != std::string_view::npos ||
        readsAsOtherLine(key))
        return false;
    File file = openBusy(iniPath, READ_WRITE, SHARE_NONE, Disposition::OpenAlways);
    if (!file.isOpen())
        return false;
    auto content = detail::readAll(file, MAX_INI_BYTES);
    if (!content)
        return false;
    std::vector<Line> lines = splitLines(*content);
    section = encoding::trimBlanks(section);
    key = encoding::trimBlanks(key);

    // The section's header, the line of the key, and the last entry of the
    // section (new keys go after it, before blank lines and the next header).
    std::optional<size_t> header, keyLine;
    size_t last = 0;
    for (size_t i = 0; i < lines.size() && !keyLine; ++i) {
        if (auto name = sectionName(lines[i].text)) {
            if (header)
                break;
            if (encoding::equalNoCase(*name, section)) {
                header = i;
                last = i;
            }
            continue;
        }
        if (!header)
            continue;
        if (auto entry = entryOf(lines[i].text)) {
            last = i;
            if (encoding::equalNoCase(entry->key, key))
                keyLine = i;
        }
    }

    std::string newEntry = std::string(key) + "=" + std::string(value);
    if (keyLine) {
        // The key keeps its spelling and the line its end.
        lines[*keyLine].text =
            std::string(entryOf(lines[*keyLine].text)->key) + "=" + std::string(value);
    } else if (header) {
        if (lines[last].end.empty())
            lines[last].end = "\r\n";
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, {newEntry, "\r\n"});
    } else {
        if (!lines.empty()) {
            if (lines.back().end.empty())
                lines.back().end = "\r\n";
            lines.push_back({"", "\r\n"});
        }
        lines.push_back({"[" + std::string(section) + "]", "\r\n"});
        lines.push_back({newEntry, "\r\n"});
    }

    std::string result;
    for (const auto& line : lines)
        result += line.text + line.end;
    if (file.writeAt(result.data(), result.size(), 0) != static_cast<int64_t>(result.size()))
        return false;
    if (::ftruncate(file.fd(), static_cast<off_t>(result.size())) != 0)
        return false;
    return file.close();
}

} // namespace platform::files
