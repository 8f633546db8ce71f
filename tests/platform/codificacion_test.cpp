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
    EXPECT_EQ(toUtf8("Compa\xF1\xED" "as \x80"), "Compañías €");
    EXPECT_EQ(fromUtf8("atención"), "atenci\xF3n");
    EXPECT_EQ(fromUtf8("中"), "?");
    EXPECT_EQ(fromUtf8("\xC3"), "?"); // sequence cut short
}

TEST(Codificacion, MayusculasDeWindows) {
    EXPECT_TRUE(equalNoCase("Compa\xF1\xED" "as", "COMPA\xD1\xCD"
                                               "AS"));
    EXPECT_FALSE(equalNoCase("a", "b"));
    EXPECT_EQ(fold("\xF7\xFF\x9A"), "\xF7\x9F\x8A"); // the division sign has no case
}
