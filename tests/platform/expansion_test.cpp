// Copy with expansion: SZDD files made by mscompress come out as they were,
// other files are copied as they are, failures leave no destination.
#include "maquina.h"
#include "platform/files.h"
#include "unidades.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;
using namespace platform::files;

namespace {

class Expansion : public ::testing::Test {
protected:
    Expansion() {
        prueba::crearUnidades(maquina_.raiz());
        fs::create_directories(c() / "castamar" / "bitmaps");
    }

    fs::path c() const { return maquina_.raiz() / "c"; }

    void escribir(const std::string& relativo, const std::string& contenido) const {
        prueba::escribirFichero(c() / relativo, contenido);
    }
    std::string leer(const std::string& relativo) const {
        return prueba::leerFichero(c() / relativo);
    }
    // Compresses C:\<relativo> into C:\<relativo>_.
    void comprimir(const std::string& relativo) const {
        std::string orden = "mscompress '" + (c() / relativo).string() + "'";
        ASSERT_EQ(std::system(orden.c_str()), 0) << orden;
        ASSERT_TRUE(fs::exists(c() / (relativo + "_")));
    }

private:
    prueba::MaquinaTemporal maquina_;
};

std::string azar(size_t bytes) {
    std::mt19937 generador(20);
    std::string datos(bytes, '\0');
    for (auto& b : datos)
        b = static_cast<char>(generador());
    return datos;
}

// An SZDD file stating `longitud` expanded bytes whose data are `literales`
// stored uncompressed: a control byte of eight literal flags before every
// eight bytes. (mscompress loses data of files under 17 bytes.)
std::string szddLiteral(const std::string& literales, uint32_t longitud) {
    std::string fichero("SZDD\x88\xF0\x27\x33"
                        "A_",
                        10);
    for (int i = 0; i < 4; ++i)
        fichero += static_cast<char>(longitud >> (8 * i));
    for (size_t i = 0; i < literales.size(); i += 8)
        fichero += '\xFF' + literales.substr(i, 8);
    return fichero;
}

TEST_F(Expansion, FicherosComprimidos) {
    struct Caso {
        const char* nombre;
        std::string contenido;
        std::string comprimido; // empty: made by mscompress
    };
    std::string texto;
    for (int i = 0; i < 400; ++i)
        texto += "Mirasol, l\xEDnea " + std::to_string(i) + "\r\n";
    const Caso casos[] = {
        {"texto.txt", texto, ""},
        {"azar.bmp", azar(70000), ""},
        {"vacio.bmp", "", ""}, // expands to one stray byte unless cut to the stored length
        {"uno.bmp", "x", szddLiteral("x", 1)},
        {"sobra.bmp", "abc", szddLiteral("abcdefghij", 3)},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        std::string origen = std::string("castamar/") + caso.nombre;
        if (caso.comprimido.empty()) {
            escribir(origen, caso.contenido);
            comprimir(origen);
        } else {
            escribir(origen + "_", caso.comprimido);
        }
        std::string desde = "C:\\CASTAMAR\\" + std::string(caso.nombre) + "_";
        ASSERT_TRUE(expandCopy(desde, "C:\\castamar\\bitmaps\\copia"));
        EXPECT_EQ(leer("castamar/bitmaps/copia"), caso.contenido);
    }
}

TEST_F(Expansion, FicherosSinComprimirSeCopianTalCual) {
    const std::string casi = std::string("SZDD\x88\xF0\x27", 7) + "no del todo";
    for (const std::string& contenido : {azar(5000), casi, std::string()}) {
        escribir("castamar/plano.bmp", contenido);
        ASSERT_TRUE(expandCopy("C:\\castamar\\plano.bmp", "C:\\castamar\\bitmaps\\msl.bmp"));
        EXPECT_EQ(leer("castamar/bitmaps/msl.bmp"), contenido);
    }
}

TEST_F(Expansion, ReemplazaElDestino) {
    escribir("castamar/nuevo.bmp", "nuevo");
    escribir("castamar/bitmaps/msl.bmp", "un destino viejo y m\xE1s largo");
    ASSERT_TRUE(setAttributes("C:\\castamar\\bitmaps\\msl.bmp", ATTR_READONLY));
    ASSERT_TRUE(expandCopy("C:\\castamar\\nuevo.bmp", "C:\\castamar\\bitmaps\\MSL.BMP"));
    EXPECT_EQ(leer("castamar/bitmaps/msl.bmp"), "nuevo");
    EXPECT_EQ(attributes("C:\\castamar\\bitmaps\\msl.bmp"), ATTR_NORMAL);
}

TEST_F(Expansion, UnFalloNoDejaDestino) {
    const char* destino = "C:\\castamar\\bitmaps\\msl.bmp";
    escribir("castamar/bitmaps/msl.bmp", "viejo");
    EXPECT_FALSE(expandCopy("C:\\castamar\\no.bmp", destino));
    EXPECT_FALSE(fs::exists(c() / "castamar" / "bitmaps" / "msl.bmp"));

    // A compressed file that states more than it holds.
    escribir("castamar/corto.bmp_", szddLiteral("abc", 10));
    EXPECT_FALSE(expandCopy("C:\\castamar\\corto.bmp_", destino));
    EXPECT_FALSE(fs::exists(c() / "castamar" / "bitmaps" / "msl.bmp"));

    // A compressed file cut short.
    escribir("castamar/roto.bmp", azar(20000));
    comprimir("castamar/roto.bmp");
    auto comprimido = leer("castamar/roto.bmp_");
    escribir("castamar/roto.bmp_", comprimido.substr(0, comprimido.size() / 2));
    EXPECT_FALSE(expandCopy("C:\\castamar\\roto.bmp_", destino));
    EXPECT_FALSE(fs::exists(c() / "castamar" / "bitmaps" / "msl.bmp"));

    // A copy onto itself keeps the file.
    escribir("castamar/bitmaps/msl.bmp", "propio");
    EXPECT_FALSE(expandCopy(destino, "c:\\CASTAMAR\\bitmaps\\msl.bmp"));
    EXPECT_EQ(leer("castamar/bitmaps/msl.bmp"), "propio");
}

} // namespace
