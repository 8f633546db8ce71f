// Windows-1252 <-> UTF-8 and the case folding of Windows names.
#include "platform/encoding.h"

#include "platform/cp1252.h"

#include <cstdint>

namespace platform::encoding {
namespace {

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string toUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) {
        auto b = static_cast<unsigned char>(c);
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? highCodePoints[b - 0x80] : b);
    }
    return out;
}

std::string fromUtf8(std::string_view utf8, char replacement) {
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        Utf8Sequence s = firstUtf8Sequence(utf8);
        if (s.length == 0) {
            out += replacement;
            utf8.remove_prefix(1);
            continue;
        }
        int byte = windows1252Byte(s.codePoint);
        out += byte < 0 ? replacement : static_cast<char>(byte);
        utf8.remove_prefix(s.length);
    }
    return out;
}

char upper(char c) {
    auto b = static_cast<unsigned char>(c);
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
        return c;
    }
}

std::string fold(std::string_view cp1252) {
    std::string out(cp1252);
    for (char& c : out)
        c = upper(c);
    return out;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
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
