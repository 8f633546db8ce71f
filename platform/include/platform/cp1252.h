// Windows-1252 at compile time: the table of the bytes 0x80-0x9F, the byte
// of a code point and the decoding of one UTF-8 sequence (the run-time
// conversions of encoding.h are made of them), and the literal suffix
// _cp1252, which turns a text written in the sources as UTF-8 into the
// machine's bytes while the program is compiled:
//
//     using namespace platform::encoding::literals;
//     const char* const ACCION = "Desconexión"_cp1252; // "Desconexi\xF3n"
//
// A character that Windows-1252 lacks, a zero inside the text or bytes that
// are not UTF-8 do not compile, and the compiler's message names the reason
// (characterOutsideWindows1252, zeroInsideText, malformedUtf8). The result
// is a pointer to a constant array of the bytes, ended by a zero: nothing
// runs when the program starts.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace platform::encoding {

// The code points of the bytes 0x80..0x9F; the five unassigned ones (0x81,
// 0x8D, 0x8F, 0x90, 0x9D) keep their own value, so that every byte survives
// a round trip through UTF-8.
inline constexpr std::array<char32_t, 32> highCodePoints = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a code point, or -1 when it has none.
constexpr int windows1252Byte(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (std::size_t i = 0; i < highCodePoints.size(); ++i)
        if (highCodePoints[i] == cp)
            return static_cast<int>(0x80 + i);
    return -1;
}

// The UTF-8 sequence at the start of a text: its code point and its length
// in bytes. The length is 0 when the bytes there are not one (a stray
// continuation byte, a lead byte of more than four, a cut sequence).
struct Utf8Sequence {
    char32_t codePoint = 0;
    std::size_t length = 0;
};

constexpr Utf8Sequence firstUtf8Sequence(std::string_view text) {
    if (text.empty())
        return {};
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || length > text.size())
        return {};
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return {};
        cp = (cp << 6) | (next & 0x3F);
    }
    return {cp, length};
}

namespace detail {

// Never defined: a literal whose conversion reaches one of them is not a
// constant expression, and the compiler names the function in its error.
void characterOutsideWindows1252();
void malformedUtf8();
void zeroInsideText();

// The sources' ordinary literals are UTF-8 (the compilers' default).
static_assert(sizeof("ñ") == 3, "ordinary literals must be encoded as UTF-8");

// A string literal as a template argument.
template <std::size_t N> struct Utf8Literal {
    char utf8[N] = {};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            utf8[i] = text[i];
    }
};

// The Windows-1252 bytes of a literal, zero after the last (a text of N
// UTF-8 bytes never needs more).
template <std::size_t N> struct Bytes {
    char bytes[N] = {};
};

template <std::size_t N> consteval Bytes<N> toWindows1252(const Utf8Literal<N>& literal) {
    Bytes<N> out;
    std::string_view text(literal.utf8, N - 1);
    std::size_t written = 0;
    while (!text.empty()) {
        Utf8Sequence s = firstUtf8Sequence(text);
        if (s.length == 0)
            malformedUtf8();
        if (s.codePoint == 0)
            zeroInsideText();
        // The C1 controls stand for the unassigned bytes in a round trip;
        // a text of the sources has none of them.
        int byte = s.codePoint >= 0x80 && s.codePoint < 0xA0 ? -1 : windows1252Byte(s.codePoint);
        if (byte < 0)
            characterOutsideWindows1252();
        out.bytes[written++] = static_cast<char>(byte);
        text.remove_prefix(s.length);
    }
    return out;
}

// The bytes of one text (an inline variable: the files of a program or
// module that write the same literal share one array). Hidden, so that a
// program that exports its symbols to the modules it loads does not export
// its texts too.
template <Utf8Literal S>
[[gnu::visibility("hidden")]] inline constexpr Bytes converted = toWindows1252(S);

} // namespace detail

namespace literals {

#if defined(__clang__)
// Clang 14 crashes when a note it gives about another expression shows a
// literal of the standard form below (a literal operator template with a
// class parameter). The GNU form, the characters as a pack, makes the same
// bytes and errors and gives it no trouble.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
template <typename C, C... utf8> consteval const char* operator""_cp1252() {
    return detail::converted<detail::Utf8Literal<sizeof...(utf8) + 1>({utf8..., '\0'})>.bytes;
}
#pragma clang diagnostic pop
#else
template <detail::Utf8Literal S> consteval const char* operator""_cp1252() {
    return detail::converted<S>.bytes;
}
#endif

} // namespace literals

} // namespace platform::encoding
