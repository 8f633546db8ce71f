// Version resources of PE files, on a small PE file written by the test:
// headers, one section holding a resource tree with a version resource.
#include "maquina.h"
#include "pe_prueba.h"
#include "platform/files.h"
#include "unidades.h"

#include <cstring>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace platform::files;
using namespace prueba;

namespace {

uint32_t leer32(const uint8_t* p, size_t en) {
    uint32_t valor = 0;
    std::memcpy(&valor, p + en, 4);
    return valor;
}

class VersionPe : public ::testing::Test {
protected:
    VersionPe() {
        prueba::crearUnidades(maquina_.raiz());
        fs::create_directories(maquina_.raiz() / "c" / "castamar");
    }
    // Writes the file as C:\castamar\<nombre> and gives its Windows path.
    std::string escribir(const std::string& nombre, const std::string& bytes) const {
        prueba::escribirFichero(maquina_.raiz() / "c" / "castamar" / nombre, bytes);
        return "C:\\castamar\\" + nombre;
    }

private:
    prueba::MaquinaTemporal maquina_;
};

TEST_F(VersionPe, BloqueFijo) {
    auto info = versionInfo(escribir("navega.exe", ficheroPe()));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->size(), informacionDeVersion().size()); // without the stored padding

    const uint8_t* valor = nullptr;
    uint32_t longitud = 0;
    ASSERT_TRUE(queryVersionValue(*info, "\\", &valor, &longitud));
    ASSERT_EQ(longitud, 52u);
    EXPECT_EQ(leer32(valor, 0), 0xFEEF04BDu);
    EXPECT_EQ(leer32(valor, 16), (2u << 16) | 20u); // product version, high part
    EXPECT_EQ(leer32(valor, 20), (3u << 16) | 17u); // low part
    EXPECT_EQ(leer32(valor, 32), 0x40004u);         // target system: 32-bit Windows
}

TEST_F(VersionPe, OtrosBloques) {
    auto info = versionInfo(escribir("navega.exe", ficheroPe()));
    ASSERT_TRUE(info);
    const uint8_t* valor = nullptr;
    uint32_t longitud = 0;
    ASSERT_TRUE(
        queryVersionValue(*info, "\\StringFileInfo\\040a04e4\\productversion", &valor, &longitud));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(valor), longitud), utf16("2.20.3.17"));
    ASSERT_TRUE(queryVersionValue(*info, "\\VarFileInfo\\Translation", &valor, &longitud));
    EXPECT_EQ(longitud, 4u);
    EXPECT_EQ(leer32(valor, 0), 0x04E4040Au);
    EXPECT_FALSE(queryVersionValue(*info, "\\StringFileInfo\\040A04E4\\Nada", &valor, &longitud));
    EXPECT_FALSE(queryVersionValue(*info, "\\Nada", &valor, &longitud));
}

TEST_F(VersionPe, FicherosSinVersion) {
    std::string bueno = ficheroPe();
    std::string lejos = bueno;
    poner32(lejos, 0x3C, 0x7FFFFFF0); // "PE" beyond the end
    struct Caso {
        const char* nombre;
        std::string bytes;
    };
    const Caso casos[] = {
        {"sin_recursos.exe", ficheroPe({.recursos = false})},
        {"solo_icono.exe", ficheroPe({.tipo = 14})},
        {"cortado.exe", bueno.substr(0, 0x200 + 0x80)},
        {"lejos.exe", lejos},
        {"texto.exe", "MZ no es un programa"},
        {"vacio.exe", ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        EXPECT_FALSE(versionInfo(escribir(caso.nombre, caso.bytes)));
    }
    EXPECT_FALSE(versionInfo("C:\\castamar\\no.exe"));
}

// A resource of no bytes is there, and empty: nothing is read for it (a
// copy of no bytes to no buffer, which UBSan refuses, before).
TEST(RecursoPe, UnRecursoSinBytesEstaVacio) {
    std::string pe = ficheroPe({.tipo = RT_ICON});
    poner32(pe, 0x200 + 0x4C, 0); // the leaf's size
    auto icono = imageResource(pe, RT_ICON, 1, 1 << 20);
    ASSERT_TRUE(icono);
    EXPECT_TRUE(icono->empty());
}

} // namespace
