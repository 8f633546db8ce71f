// Windows-1252 conversion and the case folding of names.
#include "platform/encoding.h"

#include <gtest/gtest.h>

using namespace platform::encoding;

TEST(Codificacion, IdaYVueltaDeCadaByte) {
    std::string todos;
    for (int b = 1; b < 256; ++b)
        todos += static_cast<char>(b);
    EXPECT_EQ(fromUtf8(toUtf8(todos)), todos);
}

// The characters of the upper half as Windows-1252 has them (the five
// unassigned bytes as the C1 controls of the same value).
TEST(Codificacion, MitadAltaPuntoAPunto) {
    const char32_t altos[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    for (int b = 0x80; b < 0x100; ++b) {
        char32_t punto = b < 0xA0 ? altos[b - 0x80] : static_cast<char32_t>(b);
        std::string utf8;
        if (punto < 0x800) {
            utf8 += static_cast<char>(0xC0 | (punto >> 6));
        } else {
            utf8 += static_cast<char>(0xE0 | (punto >> 12));
            utf8 += static_cast<char>(0x80 | ((punto >> 6) & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (punto & 0x3F));
        std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(toUtf8(byte), utf8) << std::hex << b;
        EXPECT_EQ(fromUtf8(utf8), byte) << std::hex << b;
        EXPECT_EQ(fromUtf8Exact(utf8), byte) << std::hex << b;
    }
}

// Malformed UTF-8 is never read as another character: an overlong "/" or
// NUL, a surrogate, a code point beyond U+10FFFF are replacements, one per
// byte; a character Windows-1252 lacks is one replacement.
TEST(Codificacion, UtfMalFormado) {
    struct Caso {
        std::string utf8, cp1252;
    } casos[] = {
        {"a\xC0\xAF"
         "b",
         "a??b"},
        {std::string("\xC0\x80", 2), "??"},
        {"\xE0\x80\xAF", "???"},
        {"\xED\xA0\x80", "???"},
        {"\xF4\x90\x80\x80", "????"},
        {"\x80x", "?x"},
        {"x\xE2\x82", "x??"},
        {"日本 ñ", "?? \xF1"},
        {"🙂", "?"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(fromUtf8(c.utf8), c.cp1252) << c.utf8;
        EXPECT_EQ(fromUtf8Exact(c.utf8), std::nullopt) << c.utf8;
    }
    EXPECT_EQ(fromUtf8("x\xC3", '_'), "x_");
    EXPECT_EQ(fromUtf8Exact("Compañía €"), "Compa\xF1\xED"
                                           "a \x80");
}

// What a terminal gets: control bytes written out, the rest as UTF-8.
TEST(Codificacion, TextoParaTerminal) {
    EXPECT_EQ(toPrintableUtf8("\x1B]0;t\x07Mi\tCPI\x7F\x9D\xF1"),
              "\\x1B]0;t\\x07Mi\\x09CPI\\x7F\\x9Dñ");
    EXPECT_EQ(toPrintableUtf8("uno\rdos\r\ntres\n\x1B[2J", true), "uno\ndos\ntres\n\\x1B[2J");
    EXPECT_EQ(toPrintableUtf8("uno\r\n"), "uno\\x0D\\x0A");
    EXPECT_EQ(toPrintableUtf8(""), "");
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(isControl(static_cast<char>(b)), b < 0x20 || b == 0x7F || b == 0x81 ||
                                                       b == 0x8D || b == 0x8F || b == 0x90 ||
                                                       b == 0x9D)
            << b;
}

TEST(Codificacion, TextosEspanoles) {
    EXPECT_EQ(toUtf8("Compa\xF1\xED"
                     "as \x80"),
              "Compañías €");
    EXPECT_EQ(fromUtf8("atención"), "atenci\xF3n");
    EXPECT_EQ(fromUtf8("中"), "?");
    EXPECT_EQ(fromUtf8("\xC3"), "?"); // sequence cut short
}

TEST(Codificacion, MayusculasDeWindows) {
    EXPECT_TRUE(equalNoCase("Compa\xF1\xED"
                            "as",
                            "COMPA\xD1\xCD"
                            "AS"));
    EXPECT_FALSE(equalNoCase("a", "b"));
    EXPECT_EQ(fold("\xF7\xFF\x9A"), "\xF7\x9F\x8A"); // the division sign has no case
}

TEST(Codificacion, DireccionesIpv4) {
    struct Caso {
        const char* texto;
        uint32_t direccion; // first octet in the lowest byte
        const char* escrita;
    } buenas[] = {
        {"198.51.100.7", 0x076433C6, "198.51.100.7"},
        {"0.0.0.0", 0, "0.0.0.0"},
        {"255.255.255.255", 0xFFFFFFFF, "255.255.255.255"},
        {"010.1.2.3", 0x0302010A, "10.1.2.3"},
    };
    for (const auto& c : buenas) {
        uint32_t leida = 1;
        EXPECT_TRUE(parseIpv4(c.texto, &leida)) << c.texto;
        EXPECT_EQ(leida, c.direccion) << c.texto;
        EXPECT_EQ(ipv4Text(c.direccion), c.escrita);
    }
    for (const char* mala : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.4 ", " 1.2.3.4",
                             "1..2.3", "+1.2.3.4", "1.2.3.0004", "1.2.3.a", "1.2.3.4\n"}) {
        uint32_t leida = 7;
        EXPECT_FALSE(parseIpv4(mala, &leida)) << mala;
        EXPECT_EQ(leida, 7u) << mala;
    }
}
