// Reading and writing REGEDIT4 text (format in regedit.h).
#include "regedit.h"

#include "platform/encoding.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <unistd.h>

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

// Why a key path passes the registry's limits, or null.
const char* pathOverLimits(std::string_view subkey) {
    if (subkey.find('\0') != subkey.npos)
        return "nombre de clave con un carácter nulo";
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

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

const std::string DATA_TOO_LARGE =
    "datos de más de " + std::to_string(reg::MAX_VALUE_DATA) + " bytes";
const std::string LINE_TOO_LONG = "línea de más de " + std::to_string(MAX_TEXTO) + " bytes";
const std::string TEXT_TOO_LONG =
    "valor de más de " + std::to_string(MAX_TEXTO) + " bytes de texto";

} // namespace

// Where a Lector stands in the file. CR LF, LF and a lone CR each end a line,
// so that no CR can become part of a name or a text; an export writes CR LF
// only and never a line break inside a line, so whatever it writes reads
// back as it was.
struct Lector::Estado {
    std::function<void(Change&&)> cambio;
    Informe informe;

    int number = 0;        // of the last line ended
    std::string line;      // the bytes of the line being read, at most MAX_TEXTO
    bool cut = false;      // the line passed MAX_TEXTO: the rest is not kept
    char last = 0;         // its last byte that is not a blank, kept or not
    bool afterCr = false;  // the last piece ended in a CR: a LF at the next belongs to it
    bool firstLine = true; // a byte-order mark may begin it
    bool utf8 = false;

    enum { HEADER, BODY, REFUSED } phase = HEADER;
    // Where the values of the next lines go: no key yet (or a deleted one),
    // a key of the file, or a key that could not be read (its values are
    // skipped without more complaints).
    enum { NO_KEY, IN_KEY, BAD_KEY } key = NO_KEY;

    // A hexadecimal value whose line ends in "\": the next lines continue it.
    bool continued = false;
    Change value;         // its name and line
    std::string hexText;  // its text so far, from "hex"
    bool tooLong = false; // its text passed MAX_TEXTO
    bool skipped = false; // its first line was too long and was reported

    void report(int line, std::string message) { informe(Problem{line, std::move(message)}); }
    void append(std::string_view bytes);
    void endLine();
    void take(std::string_view line);
    void takeKey(std::string_view line);
    void takeValue(std::string_view line);
    void continueValue(std::string_view line);
    void endValue(Change& change, std::string_view data);
};

void Lector::Estado::append(std::string_view bytes) {
    for (size_t i = bytes.size(); i > 0; --i)
        if (!isBlank(bytes[i - 1])) {
            last = bytes[i - 1];
            break;
        }
    size_t room = MAX_TEXTO - line.size();
    if (bytes.size() > room) {
        bytes = bytes.substr(0, room);
        cut = true;
    }
    line += bytes;
}

void Lector::Estado::endLine() {
    ++number;
    std::string_view raw = line;
    if (firstLine && startsWith(raw, "\xEF\xBB\xBF")) {
        utf8 = true;
        raw.remove_prefix(3);
    }
    firstLine = false;
    if (!utf8) {
        take(raw);
    } else {
        std::string converted = platform::encoding::fromUtf8(raw);
        // A line cut short may end in the middle of a character.
        if (!cut && platform::encoding::toUtf8(converted) != raw)
            report(number, "caracteres sin equivalente en Windows-1252 (quedan como \"?\")");
        take(converted);
    }
    line.clear();
    cut = false;
    last = 0;
}

void Lector::Estado::take(std::string_view raw) {
    if (phase == REFUSED)
        return;
    if (continued) {
        continueValue(raw);
        return;
    }
    std::string_view text = platform::encoding::trimBlanks(raw);
    if (phase == HEADER) {
        if (text.empty())
            return;
        if (text != "REGEDIT4") {
            report(number, "no es un fichero REGEDIT4");
            phase = REFUSED;
            return;
        }
        phase = BODY;
        return;
    }
    if (cut) {
        report(number, LINE_TOO_LONG);
        // A value line that goes on: its next lines go with it.
        if (last == '\\' && !text.empty() && (text.front() == '"' || text.front() == '@')) {
            continued = true;
            skipped = true;
        }
        return;
    }
    if (text.empty() || text.front() == ';')
        return;
    if (text.front() == '[') {
        takeKey(text);
        return;
    }
    if (text.front() != '"' && text.front() != '@') {
        report(number, "línea no reconocida");
        return;
    }
    takeValue(text);
}

void Lector::Estado::takeKey(std::string_view text) {
    size_t close = text.rfind(']');
    bool deletion = text.size() > 1 && text[1] == '-';
    std::optional<KeyPath> path;
    if (close != text.npos)
        path = parseKeyPath(text.substr(deletion ? 2 : 1, close - (deletion ? 2 : 1)));
    if (!path) {
        report(number, "clave no reconocida");
        key = BAD_KEY;
        return;
    }
    if (const char* over = pathOverLimits(path->subkey)) {
        report(number, over);
        key = BAD_KEY;
        return;
    }
    Change change;
    change.kind = deletion ? Change::DELETE_KEY : Change::KEY;
    change.line = number;
    change.root = path->root;
    change.subkey = path->subkey;
    cambio(std::move(change));
    key = deletion ? NO_KEY : IN_KEY;
}

void Lector::Estado::takeValue(std::string_view text) {
    Change change;
    change.line = number;
    std::string_view rest = text;
    if (rest.front() == '@') {
        rest.remove_prefix(1);
    } else if (!readQuoted(rest, &change.name)) {
        report(number, "nombre sin comillas de cierre");
        return;
    }
    if (change.name.size() > reg::MAX_VALUE_NAME) {
        report(number, "nombre de valor de más de 16383 caracteres");
        return;
    }
    if (change.name.find('\0') != change.name.npos) {
        report(number, "nombre de valor con un carácter nulo");
        return;
    }
    rest = platform::encoding::trimBlanks(rest);
    if (rest.empty() || rest.front() != '=') {
        report(number, "falta \"=\" tras el nombre");
        return;
    }
    std::string_view data = platform::encoding::trimBlanks(rest.substr(1));
    if (startsWith(data, "hex") && !data.empty() && data.back() == '\\') {
        continued = true;
        value = std::move(change);
        hexText.assign(data.substr(0, data.size() - 1));
        return;
    }
    endValue(change, data);
}

void Lector::Estado::continueValue(std::string_view raw) {
    std::string_view text = platform::encoding::trimBlanks(raw);
    bool goesOn = cut ? last == '\\' : !text.empty() && text.back() == '\\';
    if (goesOn && !cut)
        text.remove_suffix(1);
    if (!skipped && !tooLong && (cut || hexText.size() + text.size() > MAX_TEXTO)) {
        tooLong = true;
        std::string().swap(hexText);
    }
    if (!skipped && !tooLong)
        hexText += text;
    if (goesOn)
        return;
    continued = false;
    if (skipped || tooLong) {
        if (!skipped)
            report(value.line, TEXT_TOO_LONG);
        skipped = tooLong = false;
        hexText.clear();
        return;
    }
    endValue(value, hexText);
    hexText.clear();
}

void Lector::Estado::endValue(Change& change, std::string_view text) {
    if (std::optional<std::string> error = readData(text, &change)) {
        report(change.line, *error);
        return;
    }
    if (change.data.size() > reg::MAX_VALUE_DATA) {
        report(change.line, DATA_TOO_LARGE);
        return;
    }
    if (key == IN_KEY)
        cambio(std::move(change));
    else if (key == NO_KEY)
        report(change.line, "valor fuera de una clave");
}

Lector::Lector(std::function<void(Change&&)> cambio, Informe informe)
    : estado_(std::make_unique<Estado>()) {
    estado_->cambio = std::move(cambio);
    estado_->informe = std::move(informe);
}

Lector::~Lector() = default;

void Lector::leer(std::string_view bytes) {
    Estado& e = *estado_;
    if (e.afterCr && !bytes.empty() && bytes.front() == '\n')
        bytes.remove_prefix(1);
    e.afterCr = false;
    while (!bytes.empty() && e.phase != Estado::REFUSED) {
        size_t end = bytes.find_first_of("\r\n");
        if (end == bytes.npos) {
            e.append(bytes);
            return;
        }
        e.append(bytes.substr(0, end));
        e.endLine();
        size_t next = end + 1;
        if (bytes[end] == '\r' && next == bytes.size())
            e.afterCr = true;
        else if (bytes[end] == '\r' && bytes[next] == '\n')
            ++next;
        bytes.remove_prefix(next);
    }
}

void Lector::terminar() {
    Estado& e = *estado_;
    if (!e.line.empty() || e.cut)
        e.endLine();
    if (e.continued) {
        // The file ends after a "\": it stays in the data, which are then bad.
        if (!e.skipped && !e.tooLong)
            e.hexText += '\\';
        e.take("");
    }
    if (e.phase == Estado::HEADER)
        e.report(0, "no es un fichero REGEDIT4");
}

bool Lector::rechazado() const {
    return estado_->phase == Estado::REFUSED;
}

// ---- writing

namespace {

// How much of an export is handed to its Salida at a time, in bytes.
constexpr size_t PIECE = 64 * 1024;

// The text of an export on its way to its Salida.
class Text {
public:
    explicit Text(const Salida& salida) : salida_(salida) { buffer_.reserve(PIECE + 1024); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    Text& operator+=(std::string_view bytes) {
        buffer_ += bytes;
        if (buffer_.size() >= PIECE)
            flush();
        return *this;
    }
    // Hands on what is held; false once a piece has been refused.
    bool flush() {
        if (!failed_ && !buffer_.empty())
            failed_ = !salida_(buffer_);
        buffer_.clear();
        return !failed_;
    }
    bool failed() const { return failed_; }

private:
    const Salida& salida_;
    std::string buffer_;
    bool failed_ = false;
};

bool hasLineBreak(std::string_view name) {
    return name.find_first_of("\r\n") != name.npos;
}

// Why a name cannot be written in the text, or null.
const char* unwritable(std::string_view name) {
    if (hasLineBreak(name))
        return "lleva un salto de línea";
    if (name.find('\0') != name.npos)
        return "lleva un carácter nulo";
    return nullptr;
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

void appendHex(Text& out, std::string line, std::string_view data) {
    constexpr char DIGITS[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        auto byte = static_cast<unsigned char>(data[i]);
        size_t width = i + 1 < data.size() ? 3 : 2;
        if (line.size() + width > HEX_WIDTH && line.back() == ',') {
            line += '\\';
            line += EOL;
            out += line;
            line = "  ";
        }
        line += DIGITS[byte >> 4];
        line += DIGITS[byte & 0xF];
        if (i + 1 < data.size())
            line += ',';
    }
    line += EOL;
    out += line;
}

void appendValue(Text& out, std::string_view name, uint32_t type, std::string_view data) {
    std::string line;
    if (name.empty())
        line = "@";
    else
        appendQuoted(line, name);
    line += '=';
    if (type == reg::REG_SZ && isPlainText(data)) {
        appendQuoted(line, data.substr(0, data.size() - 1));
        line += EOL;
        out += line;
        return;
    }
    if (type == reg::REG_DWORD && data.size() == 4) {
        uint32_t value = 0;
        std::memcpy(&value, data.data(), 4);
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", value);
        line += digits;
        line += EOL;
        out += line;
        return;
    }
    if (type == reg::REG_BINARY) {
        line += "hex:";
    } else {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
        line += prefix;
    }
    appendHex(out, std::move(line), data);
}

// The section of one key (its header when `section` or when it has values)
// and its values, each written out as it is read.
reg::Status appendSection(Key key, const std::string& path, bool section, Text& out,
                          const Informe& informe) {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    bool header = false;
    auto writeHeader = [&] {
        if (!header)
            out += "[" + path + "]" + EOL;
        header = true;
    };
    if (section)
        writeHeader();
    for (uint32_t i = 0;; ++i) {
        reg::Status st = reg::enumValue(key, i, &name, &type, &data);
        if (st == reg::NO_MORE_ITEMS)
            break;
        if (st != reg::OK)
            return st;
        const char* why = unwritable(name);
        if (!why && data.size() > reg::MAX_VALUE_DATA)
            why = "tiene más datos de los que se pueden cargar";
        if (why) {
            informe({0, "el valor \"" + platform::encoding::toUtf8(name) + "\" de [" +
                            platform::encoding::toUtf8(path) + "] " + why +
                            " y no se puede escribir"});
            continue;
        }
        writeHeader();
        appendValue(out, name, type,
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
        if (out.failed())
            return reg::CANTWRITE;
    }
    if (header)
        out += EOL;
    return out.failed() ? reg::CANTWRITE : reg::OK;
}

// The sections of `key` (at `depth` below its root) and of every key below
// it, parents first and siblings in creation order. The walk keeps its own
// stack, so that no depth of the tree can exhaust the program's; keys deeper
// than the registry's limit (in a store made before there was one) are
// reported and left out, as an import would refuse them.
reg::Status appendTree(Key key, int depth, const std::string& path, bool section, Text& out,
                       const Informe& informe) {
    struct Level {
        Key key;
        std::string path;
        uint32_t next = 0; // the subkey to visit next
    };
    if (reg::Status st = appendSection(key, path, section, out, informe); st != reg::OK)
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
        if (const char* why = unwritable(name)) {
            informe({0, "la clave [" + platform::encoding::toUtf8(subpath) + "] " + why +
                            " y no se puede escribir"});
            continue;
        }
        if (depth + static_cast<int>(levels.size()) > reg::MAX_KEY_DEPTH) {
            informe({0, "la clave [" + platform::encoding::toUtf8(level.path) +
                            "] tiene subclaves a más de 512 niveles, que no se escriben"});
            continue;
        }
        Key subkey = 0;
        st = reg::openKey(level.key, name, &subkey);
        if (st == reg::OK)
            st = appendSection(subkey, subpath, true, out, informe);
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

// Failures of the store itself, after which no change of the file is tried
// any more; the others refuse one line (a name past the limits, a root to
// delete).
bool storeFailed(reg::Status st) {
    return st != reg::OK && st != reg::INVALID_PARAMETER && st != reg::ACCESS_DENIED &&
           st != reg::NOT_FOUND;
}

// Makes the changes of one file in the registry, in order, inside the
// `atomically` of the whole file.
class Writing {
public:
    explicit Writing(const Informe& informe) : informe_(informe) {}
    ~Writing() { reg::closeKey(key_); }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

    void make(const Change& change) {
        if (stopped_)
            return;
        reg::Status st = reg::OK;
        switch (change.kind) {
        case Change::KEY:
            reg::closeKey(key_);
            if ((st = reg::createKey(change.root, change.subkey, &key_)) != reg::OK)
                fail(change, "no se ha podido crear la clave", st);
            break;
        case Change::DELETE_KEY:
            reg::closeKey(key_);
            key_ = 0;
            st = reg::deleteKey(change.root, change.subkey);
            if (st != reg::OK && st != reg::NOT_FOUND)
                fail(change, "no se ha podido borrar la clave", st);
            break;
        case Change::VALUE:
            if (key_ == 0)
                break; // its key failed, and said so
            st = reg::setValue(key_, change.name, change.type, change.data.data(),
                               static_cast<uint32_t>(change.data.size()));
            if (st != reg::OK)
                fail(change, "no se ha podido escribir el valor", st);
            break;
        case Change::DELETE_VALUE:
            if (key_ == 0)
                break;
            st = reg::deleteValue(key_, change.name);
            if (st != reg::OK && st != reg::NOT_FOUND)
                fail(change, "no se ha podido borrar el valor", st);
            break;
        }
    }

private:
    void fail(const Change& change, const char* what, reg::Status st) {
        informe_({change.line, std::string(what) + " (" + describe(st) + ")"});
        stopped_ = storeFailed(st);
    }

    const Informe& informe_;
    Key key_ = 0;
    bool stopped_ = false;
};

// Runs `make` inside one `atomically`: it hands changes to the Writing and
// its own problems to the Informe. Kept when nothing was reported (nor
// `failed` before), undone otherwise.
bool writeAll(const Informe& informe, bool failed,
              const std::function<void(Writing&, const Informe&)>& make) {
    Informe report = [&](const Problem& p) {
        failed = true;
        informe(p);
    };
    reg::Status st = reg::atomically([&] {
        Writing writing(report);
        make(writing, report);
        // Any answer but OK undoes the whole; which one does not matter.
        return failed ? reg::CANTWRITE : reg::OK;
    });
    if (st != reg::OK && !failed) // the write itself failed
        report({0, "no se ha podido escribir en el registro (" + describe(st) + ")"});
    return !failed;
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
    std::vector<Change> changes;
    Lector lector([&](Change&& change) { changes.push_back(std::move(change)); },
                  [&](const Problem& p) { problems->push_back(p); });
    lector.leer(file);
    lector.terminar();
    return changes;
}

bool applyChanges(const std::vector<Change>& changes, std::vector<Problem>* problems) {
    return writeAll([&](const Problem& p) { problems->push_back(p); }, !problems->empty(),
                    [&](Writing& writing, const Informe&) {
                        for (const Change& change : changes)
                            writing.make(change);
                    });
}

bool importar(int fd, const Informe& informe) {
    return writeAll(informe, false, [&](Writing& writing, const Informe& report) {
        Lector lector([&](Change&& change) { writing.make(change); }, report);
        std::vector<char> buffer(PIECE);
        while (!lector.rechazado()) {
            ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                report({0, "no se puede leer el fichero (error " + std::to_string(errno) + ")"});
                return;
            }
            if (n == 0)
                break;
            lector.leer(std::string_view(buffer.data(), static_cast<size_t>(n)));
        }
        lector.terminar();
    });
}

reg::Status exportar(std::string_view path, const Salida& salida, const Informe& informe) {
    Text out(salida);
    out += "REGEDIT4";
    out += EOL;
    out += EOL;
    reg::Status st = reg::OK;
    if (path.empty()) {
        for (const Root& root : ROOTS)
            if ((st = appendTree(root.key, 0, root.name, false, out, informe)) != reg::OK)
                break;
    } else if (std::optional<KeyPath> keyPath = parseKeyPath(path); !keyPath) {
        st = reg::NOT_FOUND;
    } else {
        std::string spelled;
        Key key = 0;
        if ((st = storedPath(*keyPath, &spelled)) == reg::OK)
            st = reg::openKey(keyPath->root, keyPath->subkey, &key);
        if (st == reg::OK)
            st = appendTree(key, depthOf(keyPath->subkey), spelled, !keyPath->subkey.empty(), out,
                            informe);
        reg::closeKey(key);
    }
    if (st != reg::OK)
        return out.failed() ? reg::CANTWRITE : st;
    return out.flush() ? reg::OK : reg::CANTWRITE;
}

reg::Status exportText(std::string_view path, std::string* text, std::vector<Problem>* problems) {
    text->clear();
    return exportar(
        path,
        [&](std::string_view piece) {
            text->append(piece);
            return true;
        },
        [&](const Problem& p) { problems->push_back(p); });
}

std::string describe(reg::Status st) {
    switch (st) {
    case reg::NOT_FOUND:
        return "no existe";
    case reg::BADDB:
        return "el registro está dañado";
    case reg::CANTOPEN:
        return "no se puede abrir el registro";
    case reg::CANTWRITE:
        return "no se ha podido escribir en el registro";
    case reg::DISK_FULL:
        return "no queda espacio en el disco o se ha llegado al tamaño máximo de fichero";
    case reg::IO_FAILED:
        return "no se ha podido leer el registro (error de entrada y salida)";
    case reg::INVALID_PARAMETER:
        return "nombre demasiado largo, clave demasiado profunda o datos de más de " +
               std::to_string(reg::MAX_VALUE_DATA) + " bytes";
    default:
        return "error " + std::to_string(static_cast<int>(st)) + " del registro";
    }
}

} // namespace regedit
