// The literal suffix _cp1252: the Windows-1252 bytes of texts written as UTF-8.
#include "platform/cp1252.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace platform::encoding::literals;

// Converted while compiling: the bytes are a constant.
static_assert(std::string_view("Desconexión"_cp1252) == "Desconexi\xF3n");

TEST(Cp1252, TextosDeLasFuentes) {
    struct Caso {
        const char* convertido;
        std::string_view esperado;
    } casos[] = {
        {"áéíóú"_cp1252, "\xE1\xE9\xED\xF3\xFA"},
        {"ÁÉÍÓÚ"_cp1252, "\xC1\xC9\xCD\xD3\xDA"},
        {"üÜ"_cp1252, "\xFC\xDC"},
        {"ñÑ"_cp1252, "\xF1\xD1"},
        {"¿Desea configurarlo ahora?"_cp1252, "\xBF"
                                              "Desea configurarlo ahora?"},
        {"¡"_cp1252, "\xA1"},
        {"1º 2ª"_cp1252, "1\xBA 2\xAA"},
        {"10 €"_cp1252, "10 \x80"},
        {"«…» – — ‘’ “” • ™ Š Ž š ž Ÿ ƒ"_cp1252,
         "\xAB\x85\xBB \x96 \x97 \x91\x92 \x93\x94 \x95 \x99 \x8A \x8E \x9A \x9E \x9F \x83"},
        {"\u00A0ÿ"_cp1252, "\xA0\xFF"}, // a no-break space, the last byte
        // ASCII, line ends and control characters pass unchanged.
        {"Tiempo conexión:\r\n\x01"_cp1252, "Tiempo conexi\xF3n:\r\n\x01"},
        {"Compañías"_cp1252, "Compa\xF1\xED"
                             "as"},
        {"Inicio de "
         "conexión"_cp1252,
         "Inicio de conexi\xF3n"}, // pieces joined before the conversion
        {""_cp1252, ""},
    };
    for (const auto& c : casos)
        EXPECT_EQ(std::string_view(c.convertido), c.esperado) << c.esperado;
}
