// Windows-1252 <-> UTF-8 (through iconv) and the case folding of Windows
// names.
#include "platform/encoding.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>

namespace platform::encoding {
namespace {

// The five bytes that Windows-1252 leaves unassigned (encoding.h). iconv
// refuses them; here they stand for the C1 control code points of the same
// value, so that every byte of the machine survives a round trip.
bool unassigned(uint32_t c) {
    return unassignedByte(c);
}

bool ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// One conversion descriptor per thread and direction (iconv keeps state in
// it), opened on first use.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            ::iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of `in` as it can, appending to `out`; leaves `in`
    // at the first byte it could not convert (none when all went).
    void run(std::string_view& in, std::string& out) {
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char piece[16384];
        while (!in.empty()) {
            char* src = const_cast<char*>(in.data());
            size_t left = in.size();
            char* dst = piece;
            size_t room = sizeof piece;
            size_t r = ::iconv(cd_, &src, &left, &dst, &room);
            out.append(piece, static_cast<size_t>(dst - piece));
            in.remove_prefix(in.size() - left);
            if (r != static_cast<size_t>(-1) || errno != E2BIG)
                return;
        }
    }

private:
    iconv_t cd_;
};

Converter& toUtf8Converter() {
    thread_local Converter c("UTF-8", "WINDOWS-1252");
    return c;
}

Converter& fromUtf8Converter() {
    thread_local Converter c("WINDOWS-1252", "UTF-8");
    return c;
}

// The length of the UTF-8 sequence that `lead` starts; 0 when no sequence
// starts with it. iconv has said whether the sequence is valid.
size_t sequenceLength(unsigned char lead) {
    return lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
}

// Whether `text` starts with a well-formed UTF-8 sequence that Windows-1252
// cannot hold; `length` is its length.
bool validButUnmapped(std::string_view text, size_t* length) {
    Converter probe("UTF-32LE", "UTF-8");
    *length = sequenceLength(static_cast<unsigned char>(text[0]));
    if (!probe.valid() || *length == 0 || *length > text.size())
        return false;
    std::string_view one = text.substr(0, *length);
    std::string code;
    probe.run(one, code);
    return one.empty() && code.size() == 4;
}

// The whole of `in` converted by `c`; at each byte iconv refuses,
// `refused(rest, out)` appends what stands for it and gives the number of
// bytes it took. ASCII is the same in both encodings and is copied: iconv
// gets only the runs of other bytes, which no sequence of either encoding
// leaves.
template <typename Refused>
std::string convertAll(Converter& c, std::string_view in, size_t growth, Refused refused) {
    if (ascii(in))
        return std::string(in);
    std::string out;
    out.reserve(in.size() * growth);
    auto high = [](char b) { return static_cast<unsigned char>(b) >= 0x80; };
    while (!in.empty()) {
        size_t plain = std::find_if(in.begin(), in.end(), high) - in.begin();
        out.append(in.substr(0, plain));
        in.remove_prefix(plain);
        size_t other = std::find_if_not(in.begin(), in.end(), high) - in.begin();
        std::string_view run = in.substr(0, other);
        in.remove_prefix(other);
        while (!run.empty()) {
            if (c.valid())
                c.run(run, out);
            if (!run.empty())
                run.remove_prefix(std::max<size_t>(1, refused(run, out)));
        }
    }
    return out;
}

} // namespace

std::string toUtf8(std::string_view cp1252) {
    // iconv refuses only the unassigned bytes: each is its C1 code point.
    return convertAll(toUtf8Converter(), cp1252, 2, [](std::string_view rest, std::string& out) {
        auto b = static_cast<unsigned char>(rest.front());
        out += static_cast<char>(0xC0 | (b >> 6));
        out += static_cast<char>(0x80 | (b & 0x3F));
        return size_t{1};
    });
}

namespace {

std::string convertFromUtf8(std::string_view utf8, char replacement, bool* exact) {
    return convertAll(fromUtf8Converter(), utf8, 1, [&](std::string_view rest, std::string& out) {
        auto lead = static_cast<unsigned char>(rest[0]);
        // U+0081 and the other four: their unassigned byte.
        auto next = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0;
        if (lead == 0xC2 && (next & 0xC0) == 0x80 && unassigned(0x80 | (next & 0x3F))) {
            out += static_cast<char>(0x80 | (next & 0x3F));
            return size_t{2};
        }
        // A character Windows-1252 has not is one replacement; a malformed
        // byte (a broken or overlong sequence, a surrogate) is one too.
        size_t length = 1;
        if (!validButUnmapped(rest, &length))
            length = 1;
        out += replacement;
        if (exact)
            *exact = false;
        return length;
    });
}

} // namespace

std::string fromUtf8(std::string_view utf8, char replacement) {
    return convertFromUtf8(utf8, replacement, nullptr);
}

std::optional<std::string> fromUtf8Exact(std::string_view utf8) {
    bool exact = true;
    std::string text = convertFromUtf8(utf8, '?', &exact);
    if (!exact)
        return std::nullopt;
    return text;
}

std::string escapeControls(std::string_view cp1252, bool lineBreaks) {
    std::string out;
    out.reserve(cp1252.size());
    for (size_t i = 0; i < cp1252.size(); ++i) {
        char c = cp1252[i];
        if (!isControl(c)) {
            out += c;
        } else if (lineBreaks && (c == '\n' || c == '\r')) {
            out += '\n';
            if (c == '\r' && i + 1 < cp1252.size() && cp1252[i + 1] == '\n')
                ++i;
        } else {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            out += escaped;
        }
    }
    return out;
}

std::string toPrintableUtf8(std::string_view cp1252, bool lineBreaks) {
    return toUtf8(escapeControls(cp1252, lineBreaks));
}

namespace {

// The upper-case form of every byte, made once at compile time: the folds
// below run for every name the registry looks up.
constexpr char upperOf(unsigned char b) {
    if (b >= 'a' && b <= 'z')
        return static_cast<char>(b - 0x20);
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7)
        return static_cast<char>(b - 0x20);
    switch (b) {
    case 0x9A:
        return static_cast<char>(0x8A); // š
    case 0x9C:
        return static_cast<char>(0x8C); // œ
    case 0x9E:
        return static_cast<char>(0x8E); // ž
    case 0xFF:
        return static_cast<char>(0x9F); // ÿ
    default:
        return static_cast<char>(b);
    }
}

constexpr auto UPPER = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[static_cast<size_t>(b)] = upperOf(static_cast<unsigned char>(b));
    return t;
}();

inline char upperFast(char c) {
    return UPPER[static_cast<unsigned char>(c)];
}

} // namespace

char upper(char c) {
    return upperFast(c);
}

std::string fold(std::string_view cp1252) {
    std::string out(cp1252);
    for (char& c : out)
        c = upperFast(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && upperFast(a[i]) != upperFast(b[i]))
            return false;
    return true;
}

namespace {

std::string_view trimAny(std::string_view text, const char* blanks) {
    size_t first = text.find_first_not_of(blanks);
    if (first == text.npos)
        return {};
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

std::string_view trimBlanks(std::string_view text) {
    return trimAny(text, " \t");
}

std::string_view trimWhiteSpace(std::string_view text) {
    return trimAny(text, " \t\r\n\v\f");
}

bool parseIpv4(std::string_view text, uint32_t* address) {
    uint32_t value = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (!text.starts_with('.'))
                return false;
            text.remove_prefix(1);
        }
        size_t digits = 0;
        uint32_t number = 0;
        while (digits < text.size() && digits < 4 && text[digits] >= '0' && text[digits] <= '9')
            number = number * 10 + uint32_t(text[digits++] - '0');
        if (digits == 0 || digits > 3 || number > 255)
            return false;
        text.remove_prefix(digits);
        value |= number << (8 * octet);
    }
    if (!text.empty())
        return false;
    *address = value;
    return true;
}

std::string ipv4Text(uint32_t address) {
    std::string text;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0)
            text += '.';
        text += std::to_string(address >> (8 * octet) & 0xFF);
    }
    return text;
}

} // namespace platform::encoding
