// The program's text helpers: the words of a line, the parts of a user
// identity, digits and the cut at the first zero.
#include "nucleo/textos.h"

#include <gtest/gtest.h>

using namespace cliente;

namespace {

// The helper keeps its place between calls: a call with a line starts it, and calls without one go
// on from there. Once the words run out it returns an empty string.
TEST(Textos, SiguientePalabraDaLasPalabrasYLuegoNada) {
    EXPECT_EQ(SiguientePalabra("   CPI  C:\\dir   a.cpi"), "CPI");
    EXPECT_EQ(SiguientePalabra(), "C:\\dir");
    std::string resto;
    EXPECT_EQ(SiguientePalabra(&resto), "a.cpi");
    EXPECT_EQ(resto, "");
    EXPECT_EQ(SiguientePalabra(), "");
}

// Without "@" the whole text is the provider, not the user. A second "@" starts the extra part.
TEST(Textos, PartesIdentidad) {
    struct Caso {
        const char* identidad;
        const char* usuario;
        const char* proveedor;
        const char* extra;
    } casos[] = {{"ana@cpi", "ana", "cpi", ""},
                 {"cpi", "", "cpi", ""},
                 {"ana@cpi@mas", "ana", "cpi", "mas"},
                 {"@", "", "", ""}};
    for (const Caso& c : casos) {
        Identidad i = PartesIdentidad(c.identidad);
        EXPECT_EQ(i.usuario, c.usuario) << c.identidad;
        EXPECT_EQ(i.proveedor, c.proveedor) << c.identidad;
        EXPECT_EQ(i.extra, c.extra) << c.identidad;
    }
}

TEST(Textos, DigitosYCero) {
    EXPECT_TRUE(SoloDigitos(""));
    // The backspace character counts as acceptable along with the digits, and so does empty text.
    EXPECT_TRUE(SoloDigitos("0123456789\b"));
    EXPECT_FALSE(SoloDigitos("12a"));
    // The explicit length keeps the zero inside the string; built from the literal alone, it would
    // already end at "ab".
    EXPECT_EQ(CortarEnCero(std::string("ab\0c", 4)), "ab");
    EXPECT_EQ(CortarEnCero("abc"), "abc");
}

} // namespace
