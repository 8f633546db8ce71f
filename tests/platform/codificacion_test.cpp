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
