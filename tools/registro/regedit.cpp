// Reading and writing REGEDIT4 text (format in regedit.h).
#include "regedit.h"

#include "platform/encoding.h"

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace regedit {

namespace reg = platform::registry;

namespace {

struct Root {
    const char* name;
    const char* abbreviation;
    Key key;
};

// In the order of a whole export.
constexpr std::array<Root, 4> ROOTS = {{
    {"HKEY_LOCAL_MACHINE", "HKLM", reg::LOCAL_MACHINE},
    {"HKEY_CURRENT_USER", "HKCU", reg::CURRENT_USER},
    {"HKEY_CLASSES_ROOT", "HKCR", reg::CLASSES_ROOT},
    {"HKEY_USERS", "HKU", reg::USERS},
}};

constexpr const char* EOL = "\r\n";

// Lines of hexadecimal data stay within 80 columns: at most 77 characters
// and the continuation "\".
constexpr size_t HEX_WIDTH = 77;

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// ---- reading

// A quoted text at the start of `rest` (which begins with the quote); `rest`
// keeps what follows the closing quote. A backslash escapes the next
// character when that is "\" or a quote, and is itself otherwise.
bool readQuoted(std::string_view& rest, std::string* text) {
    text->clear();
    for (size_t i = 1; i < rest.size(); ++i) {
        char c = rest[i];
        if (c == '"') {
            rest.remove_prefix(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < rest.size() && (rest[i + 1] == '\\' || rest[i + 1] == '"'))
            c = rest[++i];
        *text += c;
    }
    return false;
}

bool readHexNumber(std::string_view digits, uint32_t* number) {
    if (digits.empty() || digits.size() > 8)
        return false;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *number, 16);
    return error == std::errc() && end == digits.data() + digits.size();
}

} // namespace

bool parseHexBytes(std::string_view list, std::string* bytes) {
    bytes->clear();
    list = platform::encoding::trimBlanks(list);
    while (!list.empty()) {
        size_t comma = list.find(',');
        std::string_view item = platform::encoding::trimBlanks(list.substr(0, comma));
        uint32_t byte = 0;
        if (item.size() > 2 || !readHexNumber(item, &byte))
            return false;
        *bytes += static_cast<char>(byte);
        list = comma == list.npos ? std::string_view()
                                  : platform::encoding::trimBlanks(list.substr(comma + 1));
    }
    return true;
}

namespace {

// What follows "=" in a value line.
std::optional<std::string> readData(std::string_view data, Change* change) {
    if (data == "-") {
        change->kind = Change::DELETE_VALUE;
        return std::nullopt;
    }
    change->kind = Change::VALUE;
    if (startsWith(data, "\"")) {
        if (!readQuoted(data, &change->data))
            return "texto sin comillas de cierre";
        if (!platform::encoding::trimBlanks(data).empty())
            return "algo sigue al texto";
        change->type = reg::REG_SZ;
        change->data += '\0';
        return std::nullopt;
    }
    if (startsWith(data, "dword:")) {
        uint32_t value = 0;
        if (!readHexNumber(platform::encoding::trimBlanks(data.substr(6)), &value))
            return "dword sin ocho cifras hexadecimales";
        change->type = reg::REG_DWORD;
        change->data.assign(reinterpret_cast<const char*>(&value), 4); // little-endian
        return std::nullopt;
    }
    if (startsWith(data, "hex:")) {
        change->type = reg::REG_BINARY;
        data.remove_prefix(4);
    } else if (startsWith(data, "hex(")) {
        size_t close = data.find("):");
        if (close == data.npos || !readHexNumber(data.substr(4, close - 4), &change->type))
            return "tipo hex(n) incorrecto";
        data.remove_prefix(close + 2);
    } else {
        return "dato no reconocido";
    }
    if (!parseHexBytes(data, &change->data))
        return "bytes hexadecimales incorrectos";
    return std::nullopt;
}

// CR LF, LF and a lone CR each end a line, so that no CR can become part of
// a name or a text. An export writes CR LF only and never a line break
// inside a line, so whatever it writes reads back as it was.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        size_t end = text.find_first_of("\r\n");
        lines.push_back(text.substr(0, end));
        if (end == text.npos)
            break;
        size_t next = end + 1;
        if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        text.remove_prefix(next);
    }
    return lines;
}

// Why a key path passes the registry's limits, or null.
const char* pathOverLimits(std::string_view subkey) {
    int depth = 0;
    while (!subkey.empty()) {
        size_t end = subkey.find('\\');
        std::string_view name = subkey.substr(0, end);
        if (name.size() > reg::MAX_KEY_NAME)
            return "nombre de clave de más de 255 caracteres";
        if (!name.empty() && ++depth > reg::MAX_KEY_DEPTH)
            return "clave de más de 512 niveles";
        subkey.remove_prefix(end == subkey.npos ? subkey.size() : end + 1);
    }
    return nullptr;
}

// ---- writing

bool hasLineBreak(std::string_view name) {
    return name.find_first_of("\r\n") != name.npos;
}

void appendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// A REG_SZ that reads back from a quoted text exactly: one NUL, at the end,
// and no line break.
bool isPlainText(std::string_view data) {
    return !data.empty() && data.find('\0') == data.size() - 1 && !hasLineBreak(data);
}

void appendHex(std::string& out, std::string line, std::string_view data) {
    constexpr char DIGITS[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        auto byte = static_cast<unsigned char>(data[i]);
        size_t width = i + 1 < data.size() ? 3 : 2;
        if (line.size() + width > HEX_WIDTH && line.back() == ',') {
            out += line + "\\" + EOL;
            line = "  ";
        }
        line += DIGITS[byte >> 4];
        line += DIGITS[byte & 0xF];
        if (i + 1 < data.size())
            line += ',';
    }
    out += line + EOL;
}

void appendValue(std::string& out, std::string_view name, uint32_t type, std::string_view data) {
    std::string line;
    if (name.empty())
        line = "@";
    else
        appendQuoted(line, name);
    line += '=';
    if (type == reg::REG_SZ && isPlainText(data)) {
        appendQuoted(line, data.substr(0, data.size() - 1));
        out += line + EOL;
        return;
    }
    if (type == reg::REG_DWORD && data.size() == 4) {
        uint32_t value = 0;
        std::memcpy(&value, data.data(), 4);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", value);
        out += line + digits + EOL;
        return;
    }
    if (type == reg::REG_BINARY) {
        line += "hex:";
    } else {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
        line += prefix;
    }
    appendHex(out, line, data);
}

// The section of one key (its header when `section` or when it has values)
// and its values.
reg::Status appendSection(Key key, const std::string& path, bool section, std::string& out,
                          std::vector<Problem>* problems) {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    std::string values;
    for (uint32_t i = 0;; ++i) {
        reg::Status st = reg::enumValue(key, i, &name, &type, &data);
        if (st == reg::NO_MORE_ITEMS)
            break;
        if (st != reg::OK)
            return st;
        if (hasLineBreak(name)) {
            problems->push_back({0, "el valor \"" + platform::encoding::toUtf8(name) + "\" de [" +
                                        platform::encoding::toUtf8(path) +
                                        "] lleva un salto de línea y no se puede escribir"});
            continue;
        }
        appendValue(values, name, type,
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    if (section || !values.empty())
        out += "[" + path + "]" + EOL + values + EOL;
    return reg::OK;
}

// The sections of `key` (at `depth` below its root) and of every key below
// it, parents first and siblings in creation order. The walk keeps its own
// stack, so that no depth of the tree can exhaust the program's; keys deeper
// than the registry's limit (in a store made before there was one) are
// reported and left out, as an import would refuse them.
reg::Status appendTree(Key key, int depth, const std::string& path, bool section, std::string& out,
                       std::vector<Problem>* problems) {
    struct Level {
        Key key;
        std::string path;
        uint32_t next = 0; // the subkey to visit next
    };
    if (reg::Status st = appendSection(key, path, section, out, problems); st != reg::OK)
        return st;
    std::vector<Level> levels;
    levels.push_back({key, path});
    reg::Status st = reg::OK;
    std::string name;
    while (st == reg::OK && !levels.empty()) {
        Level& level = levels.back();
        st = reg::enumKey(level.key, level.next++, &name);
        if (st == reg::NO_MORE_ITEMS) {
            st = reg::OK;
            if (levels.size() > 1)
                reg::closeKey(level.key);
            levels.pop_back();
            continue;
        }
        if (st != reg::OK)
            break;
        std::string subpath = level.path + "\\" + name;
        if (hasLineBreak(name)) {
            problems->push_back({0, "la clave [" + platform::encoding::toUtf8(subpath) +
                                        "] lleva un salto de línea y no se puede escribir"});
            continue;
        }
        if (depth + static_cast<int>(levels.size()) > reg::MAX_KEY_DEPTH) {
            problems->push_back({0, "la clave [" + platform::encoding::toUtf8(level.path) +
                                        "] tiene subclaves a más de 512 niveles, que no se "
                                        "escriben"});
            continue;
        }
        Key subkey = 0;
        st = reg::openKey(level.key, name, &subkey);
        if (st == reg::OK)
            st = appendSection(subkey, subpath, true, out, problems);
        if (st == reg::OK)
            levels.push_back({subkey, std::move(subpath)});
        else
            reg::closeKey(subkey);
    }
    for (size_t i = 1; i < levels.size(); ++i)
        reg::closeKey(levels[i].key);
    return st;
}

int depthOf(std::string_view subkey) {
    int depth = 0;
    for (size_t i = 0; i < subkey.size(); ++i)
        depth += subkey[i] != '\\' && (i == 0 || subkey[i - 1] == '\\');
    return depth;
}

// The stored spelling of a key path: the section name of an export.
reg::Status storedPath(const KeyPath& path, std::string* spelled) {
    *spelled = rootName(path.root);
    Key key = path.root;
    std::string_view rest = path.subkey;
    reg::Status st = reg::OK;
    for (size_t start; st == reg::OK && (start = rest.find_first_not_of('\\')) != rest.npos;) {
        rest.remove_prefix(start);
        std::string_view wanted = rest.substr(0, rest.find('\\'));
        rest.remove_prefix(wanted.size());
        std::string name;
        for (uint32_t i = 0; (st = reg::enumKey(key, i, &name)) == reg::OK; ++i)
            if (platform::encoding::equalNoCase(name, wanted))
                break;
        if (st == reg::NO_MORE_ITEMS)
            st = reg::NOT_FOUND;
        Key next = 0;
        if (st == reg::OK)
            st = reg::openKey(key, name, &next);
        reg::closeKey(key);
        key = next;
        *spelled += "\\" + name;
    }
    reg::closeKey(key);
    return st;
}

} // namespace

std::optional<KeyPath> parseKeyPath(std::string_view path) {
    size_t slash = path.find('\\');
    std::string_view head = path.substr(0, slash);
    for (const Root& root : ROOTS) {
        if (platform::encoding::equalNoCase(head, root.name) ||
            platform::encoding::equalNoCase(head, root.abbreviation))
            return KeyPath{root.key,
                           slash == path.npos ? std::string_view() : path.substr(slash + 1)};
    }
    return std::nullopt;
}

const char* rootName(Key root) {
    for (const Root& r : ROOTS)
        if (r.key == root)
            return r.name;
    return "";
}

std::vector<Change> parse(std::string_view file, std::vector<Problem>* problems) {
    bool utf8 = startsWith(file, "\xEF\xBB\xBF");
    if (utf8)
        file.remove_prefix(3);
    std::vector<std::string> lines;
    for (std::string_view line : splitLines(file)) {
        if (!utf8) {
            lines.emplace_back(line);
            continue;
        }
        lines.push_back(platform::encoding::fromUtf8(line));
        if (platform::encoding::toUtf8(lines.back()) != line)
            problems->push_back({static_cast<int>(lines.size()),
                                 "caracteres sin equivalente en Windows-1252 (quedan como \"?\")"});
    }
    std::vector<Change> changes;
    size_t n = 0;
    while (n < lines.size() && platform::encoding::trimBlanks(lines[n]).empty())
        ++n;
    if (n == lines.size() || platform::encoding::trimBlanks(lines[n]) != "REGEDIT4") {
        problems->push_back(
            {static_cast<int>(n < lines.size() ? n + 1 : 0), "no es un fichero REGEDIT4"});
        return changes;
    }
    // Where the values of the next lines go: no key yet (or a deleted one),
    // a key of the file, or a key that could not be read (its values are
    // skipped without more complaints).
    enum { NO_KEY, IN_KEY, BAD_KEY } state = NO_KEY;
    for (++n; n < lines.size(); ++n) {
        int lineNumber = static_cast<int>(n + 1);
        std::string_view line = platform::encoding::trimBlanks(lines[n]);
        if (line.empty() || line.front() == ';')
            continue;
        if (line.front() == '[') {
            size_t close = line.rfind(']');
            bool deletion = line.size() > 1 && line[1] == '-';
            std::optional<KeyPath> path;
            if (close != line.npos)
                path = parseKeyPath(line.substr(deletion ? 2 : 1, close - (deletion ? 2 : 1)));
            if (!path) {
                problems->push_back({lineNumber, "clave no reconocida"});
                state = BAD_KEY;
                continue;
            }
            if (const char* over = pathOverLimits(path->subkey)) {
                problems->push_back({lineNumber, over});
                state = BAD_KEY;
                continue;
            }
            Change change;
            change.kind = deletion ? Change::DELETE_KEY : Change::KEY;
            change.line = lineNumber;
            change.root = path->root;
            change.subkey = path->subkey;
            changes.push_back(std::move(change));
            state = deletion ? NO_KEY : IN_KEY;
            continue;
        }
        if (line.front() != '"' && line.front() != '@') {
            problems->push_back({lineNumber, "línea no reconocida"});
            continue;
        }
        Change change;
        change.line = lineNumber;
        std::string_view rest = line;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (!readQuoted(rest, &change.name)) {
            problems->push_back({lineNumber, "nombre sin comillas de cierre"});
            continue;
        }
        if (change.name.size() > reg::MAX_VALUE_NAME) {
            problems->push_back({lineNumber, "nombre de valor de más de 16383 caracteres"});
            continue;
        }
        rest = platform::encoding::trimBlanks(rest);
        if (rest.empty() || rest.front() != '=') {
            problems->push_back({lineNumber, "falta \"=\" tras el nombre"});
            continue;
        }
        std::string data(platform::encoding::trimBlanks(rest.substr(1)));
        if (startsWith(data, "hex")) {
            while (!data.empty() && data.back() == '\\' && n + 1 < lines.size()) {
                data.pop_back();
                data += platform::encoding::trimBlanks(lines[++n]);
            }
        }
        std::optional<std::string> error = readData(data, &change);
        if (error) {
            problems->push_back({lineNumber, *error});
            continue;
        }
        if (state == IN_KEY)
            changes.push_back(std::move(change));
        else if (state == NO_KEY)
            problems->push_back({lineNumber, "valor fuera de una clave"});
    }
    return changes;
}

bool applyChanges(const std::vector<Change>& changes, std::vector<Problem>* problems) {
    auto report = [&](const Change& change, const char* what, reg::Status st) {
        std::string why = st == reg::INVALID_PARAMETER
                              ? "nombre demasiado largo o clave demasiado profunda"
                              : "error " + std::to_string(static_cast<int>(st));
        problems->push_back({change.line, std::string(what) + " (" + why + ")"});
    };
    // Every change is tried, so that every line that fails is reported; the
    // whole is then kept only if nothing failed.
    auto apply = [&] {
        Key key = 0;
        for (const Change& change : changes) {
            reg::Status st = reg::OK;
            switch (change.kind) {
            case Change::KEY:
                reg::closeKey(key);
                if ((st = reg::createKey(change.root, change.subkey, &key)) != reg::OK)
                    report(change, "no se ha podido crear la clave", st);
                break;
            case Change::DELETE_KEY:
                reg::closeKey(key);
                key = 0;
                st = reg::deleteKey(change.root, change.subkey);
                if (st != reg::OK && st != reg::NOT_FOUND)
                    report(change, "no se ha podido borrar la clave", st);
                break;
            case Change::VALUE:
                if (key == 0)
                    break; // its key failed, and said so
                st = reg::setValue(key, change.name, change.type, change.data.data(),
                                   static_cast<uint32_t>(change.data.size()));
                if (st != reg::OK)
                    report(change, "no se ha podido escribir el valor", st);
                break;
            case Change::DELETE_VALUE:
                if (key == 0)
                    break;
                st = reg::deleteValue(key, change.name);
                if (st != reg::OK && st != reg::NOT_FOUND)
                    report(change, "no se ha podido borrar el valor", st);
                break;
            }
        }
        reg::closeKey(key);
        // Any answer but OK undoes the whole; which one does not matter.
        return problems->empty() ? reg::OK : reg::CANTWRITE;
    };
    reg::Status st = reg::atomically(apply);
    if (st != reg::OK && problems->empty()) // the write itself failed
        problems->push_back({0, "no se ha podido escribir en el registro (error " +
                                    std::to_string(static_cast<int>(st)) + ")"});
    return problems->empty();
}

reg::Status exportText(std::string_view path, std::string* text, std::vector<Problem>* problems) {
    *text = std::string("REGEDIT4") + EOL + EOL;
    if (path.empty()) {
        for (const Root& root : ROOTS)
            if (reg::Status st = appendTree(root.key, 0, root.name, false, *text, problems);
                st != reg::OK)
                return st;
        return reg::OK;
    }
    std::optional<KeyPath> keyPath = parseKeyPath(path);
    if (!keyPath)
        return reg::NOT_FOUND;
    std::string spelled;
    if (reg::Status st = storedPath(*keyPath, &spelled); st != reg::OK)
        return st;
    Key key = 0;
    reg::Status st = reg::openKey(keyPath->root, keyPath->subkey, &key);
    if (st == reg::OK)
        st = appendTree(key, depthOf(keyPath->subkey), spelled, !keyPath->subkey.empty(), *text,
                        problems);
    reg::closeKey(key);
    return st;
}

} // namespace regedit
