// Texts inside the machine are Windows-1252 bytes (registry names and values,
// the library's texts, INI files). These helpers convert at the edges and
// give the case folding that Windows applies to names.
#pragma once

#include "platform/api.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::encoding {

// Windows-1252 to UTF-8 (iconv). The five unassigned bytes (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) map to the C1 control code points of the same value.
PLATFORM_API std::string toUtf8(std::string_view cp1252);

// UTF-8 to Windows-1252 (iconv); U+0081 and the other four give their
// unassigned byte back. A character without a Windows-1252 byte, and each
// byte that is not part of well-formed UTF-8 (a broken, overlong or
// surrogate sequence), become `replacement`.
PLATFORM_API std::string fromUtf8(std::string_view utf8, char replacement = '?');
// The same, but none when anything would have been replaced.
PLATFORM_API std::optional<std::string> fromUtf8Exact(std::string_view utf8);

// The five bytes Windows-1252 leaves unassigned: 0x81, 0x8D, 0x8F, 0x90, 0x9D.
constexpr bool unassignedByte(uint32_t b) {
    return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// The bytes that would act on a terminal rather than show: those below 0x20,
// DEL, and the five unassigned bytes (C1 controls in UTF-8).
constexpr bool isControl(char c) {
    auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F || unassignedByte(b);
}
// A machine's text for a terminal: each control byte written as "\xHH" (ESC
// is "\x1B"), so that a name cannot move the cursor or change the terminal.
// With `lineBreaks` LF stays and CR or CR LF becomes LF. escapeControls
// gives Windows-1252, toPrintableUtf8 UTF-8.
PLATFORM_API std::string escapeControls(std::string_view cp1252, bool lineBreaks = false);
PLATFORM_API std::string toPrintableUtf8(std::string_view cp1252, bool lineBreaks = false);

// Upper-case form of one Windows-1252 byte: a-z, the accented letters
// (0xE0-0xFE except 0xF7), and š œ ž ÿ (0x9A 0x9C 0x9E 0xFF).
PLATFORM_API char upper(char c);

// The upper-case form of a whole text; two names are equal for Windows when
// their folded forms are equal ("Compañías" and "COMPAÑÍAS").
PLATFORM_API std::string fold(std::string_view cp1252);

PLATFORM_API bool equalNoCase(std::string_view a, std::string_view b);

// The text without the blanks and tabs at both ends.
PLATFORM_API std::string_view trimBlanks(std::string_view text);
// The text without any white space at both ends, line ends included.
PLATFORM_API std::string_view trimWhiteSpace(std::string_view text);

// IPv4 addresses as the dial-up records and the registry keep them: the
// octets of the dotted text in memory order, the first in the lowest byte.
// parseIpv4 takes exactly four decimal octets of 1 to 3 digits, 0 to 255,
// and nothing else; `address` is left alone when the text is not one.
PLATFORM_API bool parseIpv4(std::string_view text, uint32_t* address);
PLATFORM_API std::string ipv4Text(uint32_t address); // "a.b.c.d"

} // namespace platform::encoding
