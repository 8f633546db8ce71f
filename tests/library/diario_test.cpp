// The session log: the file's bytes (header and records), the ring, the
// limits and their compaction, emptying, sharing while open.
#include "maquina.h"
#include "mirasol.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "unidades.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace fs = std::filesystem;
namespace files = platform::files;
namespace reg = platform::registry;

namespace {

const char* const RUTA = "C:\\castamar\\diario.msl";

struct Cabecera {
    uint32_t registros, siguiente, capacidad, lectura;
    bool operator==(const Cabecera&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Cabecera& c) {
    return o << "{" << c.registros << ", " << c.siguiente << ", " << c.capacidad << ", "
             << c.lectura << "}";
}

uint32_t numero(const std::string& bytes, size_t en) {
    uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = n << 8 | static_cast<uint8_t>(bytes[en + i]);
    return n;
}

// A line as the main program composes it, padded to its record.
std::string registro(const std::string& linea) {
    std::string r = linea.substr(0, 128);
    r.resize(128, '\0');
    return r;
}

class Diario : public ::testing::Test {
protected:
    void SetUp() override {
        prueba::crearUnidades(maquina.raiz());
        fs::create_directories(maquina.raiz() / "c/castamar");
        ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                                   "mirasol", "C:\\castamar"),
                  reg::OK);
    }
    void TearDown() override { vbCerrarDiarioSesiones(); }

    fs::path fichero() const { return maquina.raiz() / "c/castamar/diario.msl"; }
    std::string bytes() const { return prueba::leerFichero(fichero()); }
    // The first bytes only: some tests make files of many gigabytes (sparse).
    std::string inicio(size_t n) const {
        std::ifstream entrada(fichero(), std::ios::binary);
        std::string b(n, '\0');
        entrada.read(b.data(), static_cast<std::streamsize>(n));
        b.resize(static_cast<size_t>(entrada.gcount()));
        return b;
    }
    Cabecera cabecera() const {
        std::string b = inicio(128);
        if (b.size() < 128)
            return {};
        return {numero(b, 0), numero(b, 4), numero(b, 8), numero(b, 12)};
    }
    std::string registroDelFichero(uint32_t n) const { return bytes().substr(128 * n, 128); }

    void escribir(const std::string& linea) {
        ASSERT_EQ(vbEscribirDiarioSesiones(linea.data(), static_cast<uint32_t>(linea.size())), 0);
    }
    void escribirLineas(int desde, int hasta) {
        for (int i = desde; i <= hasta; ++i)
            escribir("linea " + std::to_string(i));
    }
    std::string leer(uint32_t n) {
        char buffer[128];
        std::memset(buffer, 'x', sizeof buffer);
        if (vbLeerDiarioSesiones(n, buffer) != 0)
            return "(sin linea)";
        return std::string(buffer, sizeof buffer);
    }
    uint32_t lineas() {
        uint32_t n = 12345;
        EXPECT_EQ(vbLineasDiarioSesiones(&n), 0);
        return n;
    }
    uint32_t kbytes() {
        uint32_t n = 12345;
        EXPECT_EQ(vbKbytesDiarioSesiones(&n), 0);
        return n;
    }

    prueba::MaquinaTemporal maquina;
};

TEST_F(Diario, UnDiarioNuevoEsSoloLaCabecera) {
    ASSERT_EQ(vbAbrirDiarioSesiones(32), 0);
    std::string esperado(128, '\0');
    esperado[0] = 1;  // one record
    esperado[4] = 1;  // next overwrite position
    esperado[9] = 1;  // capacity 256 = 0x100
    esperado[12] = 1; // read position
    EXPECT_EQ(bytes(), esperado);
    EXPECT_EQ(lineas(), 0u);
    EXPECT_EQ(kbytes(), 0u);
}

TEST_F(Diario, CadaLineaEsUnRegistroDe128Bytes) {
    ASSERT_EQ(vbAbrirDiarioSesiones(32), 0);
    std::string linea("20-dic-2026\00012:00:00\0Inicio de conexi\xF3n\0Demo", 39);
    escribir(linea);
    EXPECT_EQ(bytes().size(), 256u);
    EXPECT_EQ((Cabecera{2, 1, 256, 1}), cabecera());
    EXPECT_EQ(registroDelFichero(1), registro(linea));
    EXPECT_EQ(leer(1), registro(linea));
    EXPECT_EQ(kbytes(), 1u);

    // A longer line is cut at 128 bytes; eight lines make one kilobyte, nine two.
    escribir(std::string(200, 'z'));
    EXPECT_EQ(leer(2), std::string(128, 'z'));
    escribirLineas(3, 8);
    EXPECT_EQ(kbytes(), 1u);
    escribirLineas(9, 9);
    EXPECT_EQ(kbytes(), 2u);
    EXPECT_EQ(lineas(), 9u);
}

TEST_F(Diario, UnAnilloLlenoSustituyeLaLineaMasAntigua) {
    ASSERT_EQ(vbAbrirDiarioSesiones(1), 0); // capacity 8: seven lines
    escribirLineas(1, 7);
    EXPECT_EQ((Cabecera{8, 1, 8, 1}), cabecera());
    escribirLineas(8, 10);
    EXPECT_EQ(bytes().size(), 1024u);
    EXPECT_EQ((Cabecera{8, 4, 8, 1}), cabecera());
    EXPECT_EQ(registroDelFichero(1), registro("linea 8"));
    EXPECT_EQ(registroDelFichero(3), registro("linea 10"));
    EXPECT_EQ(registroDelFichero(4), registro("linea 4"));

    EXPECT_EQ(lineas(), 7u);
    for (uint32_t i = 1; i <= 7; ++i)
        EXPECT_EQ(leer(i), registro("linea " + std::to_string(i + 3))) << "line " << i;
    EXPECT_EQ(leer(0), "(sin linea)");
    EXPECT_EQ(leer(8), "(sin linea)");
}

// Lines are read a block of records at a time: a line written or replaced
// after a read, and a ring that wrapped past the block, read as the file holds them.
TEST_F(Diario, UnaLineaEscritaTrasLeerSeLeeComoEsta) {
    ASSERT_EQ(vbAbrirDiarioSesiones(64), 0); // capacity 512: a full ring wraps past a block
    escribirLineas(1, 300);
    EXPECT_EQ(leer(300), registro("linea 300"));
    escribir("linea 301");
    EXPECT_EQ(leer(301), registro("linea 301"));
    escribirLineas(302, 600); // the ring is full: line 1 is now "linea 90"
    ASSERT_EQ(lineas(), 511u);
    for (uint32_t i = 1; i <= 511; ++i)
        ASSERT_EQ(leer(i), registro("linea " + std::to_string(i + 89))) << "line " << i;
    escribir("linea 601"); // replaces the oldest, which was just read
    EXPECT_EQ(leer(1), registro("linea 91"));
    EXPECT_EQ(leer(511), registro("linea 601"));
}

TEST_F(Diario, LaLecturaSecuencialSigueALaUltimaLeida) {
    ASSERT_EQ(vbAbrirDiarioSesiones(1), 0);
    escribirLineas(1, 9);
    char buffer[128];
    std::vector<std::string> leidas;
    while (vbLeerSecuencialDiarioSesiones(buffer) == 0)
        leidas.emplace_back(buffer);
    EXPECT_EQ(leidas, (std::vector<std::string>{"linea 3", "linea 4", "linea 5", "linea 6",
                                                "linea 7", "linea 8", "linea 9"}));
    EXPECT_EQ(vbLeerSecuencialDiarioSesiones(buffer), 4);

    leer(2);
    ASSERT_EQ(vbLeerSecuencialDiarioSesiones(buffer), 0);
    EXPECT_STREQ(buffer, "linea 5");
    // The header keeps the read position as of its last write.
    escribir("linea 10");
    EXPECT_EQ(cabecera().lectura, 4u);
}

TEST_F(Diario, UnAnilloQueCreceSeReescribeEnOrden) {
    for (uint32_t limite : {2u, 0u}) {
        SCOPED_TRACE("limit " + std::to_string(limite));
        vbCerrarDiarioSesiones();
        fs::remove(fichero());
        ASSERT_EQ(vbAbrirDiarioSesiones(1), 0);
        escribirLineas(1, 10);
        char buffer[128];
        leer(5); // the read position survives the compaction
        ASSERT_EQ(vbAbrirDiarioSesiones(limite), 0);
        EXPECT_EQ((Cabecera{8, 1, limite * 8, 1}), cabecera());
        for (uint32_t r = 1; r <= 7; ++r)
            EXPECT_EQ(registroDelFichero(r), registro("linea " + std::to_string(r + 3)));
        ASSERT_EQ(vbLeerSecuencialDiarioSesiones(buffer), 0);
        EXPECT_STREQ(buffer, "linea 9");

        escribirLineas(11, 11);
        EXPECT_EQ(registroDelFichero(8), registro("linea 11"));
        EXPECT_EQ(lineas(), 8u);
        // No temporary file is left beside the log.
        int ficheros = 0;
        for (auto& f : fs::directory_iterator(fichero().parent_path()))
            ficheros += f.is_regular_file();
        EXPECT_EQ(ficheros, 1);
    }
}

TEST_F(Diario, UnLimiteMenorQueElDiarioNoSeAplica) {
    ASSERT_EQ(vbAbrirDiarioSesiones(0), 0);
    escribirLineas(1, 8); // 8 lines: 1 kilobyte, but 9 records in the file
    EXPECT_EQ(kbytes(), 1u);
    std::string antes = bytes();
    EXPECT_EQ(vbAbrirDiarioSesiones(1), 5);
    EXPECT_EQ(bytes(), antes);
    EXPECT_EQ(vbEscribirDiarioSesiones("x", 1), 3); // closed
    // A closed log is still counted.
    EXPECT_EQ(lineas(), 8u);

    EXPECT_EQ(vbVaciarDiarioSesiones(), 0);
    EXPECT_FALSE(fs::exists(fichero()));
    EXPECT_EQ(vbAbrirDiarioSesiones(1), 0);
    EXPECT_EQ((Cabecera{1, 1, 8, 1}), cabecera());
}

TEST_F(Diario, VaciarUnDiarioAbiertoConservaSuLimite) {
    ASSERT_EQ(vbAbrirDiarioSesiones(4), 0);
    escribirLineas(1, 5);
    EXPECT_EQ(vbVaciarDiarioSesiones(), 0);
    EXPECT_EQ((Cabecera{1, 1, 32, 1}), cabecera());
    EXPECT_EQ(bytes().size(), 128u);
    escribirLineas(1, 1);
    EXPECT_EQ(lineas(), 1u);

    ASSERT_EQ(vbCerrarDiarioSesiones(), 0);
    EXPECT_EQ(vbCerrarDiarioSesiones(), 0);
    fs::remove(fichero());
    EXPECT_EQ(vbVaciarDiarioSesiones(), 3);
    EXPECT_EQ(lineas(), 0u);
}

TEST_F(Diario, MientrasEstaAbiertoNadieMasLoEscribe) {
    ASSERT_EQ(vbAbrirDiarioSesiones(32), 0);
    uint32_t error = 0;
    EXPECT_FALSE(files::open(RUTA, files::WRITE, files::SHARE_READ_WRITE,
                             files::Disposition::OpenExisting, &error)
                     .isOpen());
    EXPECT_EQ(error, files::ERR_SHARING_VIOLATION);
    EXPECT_TRUE(
        files::open(RUTA, files::READ, files::SHARE_READ_WRITE, files::Disposition::OpenExisting)
            .isOpen());
    // Nor removes it.
    EXPECT_FALSE(files::removeFile(RUTA));

    ASSERT_EQ(vbCerrarDiarioSesiones(), 0);
    EXPECT_TRUE(
        files::open(RUTA, files::WRITE, files::SHARE_READ_WRITE, files::Disposition::OpenExisting)
            .isOpen());
}

TEST_F(Diario, SinDiarioAbiertoNoSeLeeNiSeEscribe) {
    ASSERT_EQ(vbAbrirDiarioSesiones(32), 0);
    escribirLineas(1, 2);
    ASSERT_EQ(vbCerrarDiarioSesiones(), 0);
    char buffer[128];
    EXPECT_EQ(vbLeerDiarioSesiones(1, buffer), 3);
    EXPECT_EQ(vbLeerDiarioSesiones(3, buffer), 4);
    EXPECT_EQ(vbEscribirDiarioSesiones("x", 1), 3);
    EXPECT_EQ(lineas(), 2u);
}

// Headers that no log can have: reading lines or appending through them would
// put records anywhere in the file.
TEST_F(Diario, UnaCabeceraIncoherenteNoSeAcepta) {
    struct Caso {
        const char* nombre;
        Cabecera cabecera;
    };
    const Caso casos[] = {
        {"no records", {0, 1, 8, 1}},
        {"position 0", {2, 0, 8, 1}},
        {"position beyond the ring", {2, 8, 8, 1}},
        // Overwriting starts once the ring is full: a line appended after
        // the sixth record would read as the third.
        {"overwrite position in a ring not yet full", {2, 3, 8, 1}},
        {"overwrite position in a log without limit", {2, 3, 0, 1}},
        {"more records than the capacity", {9, 1, 8, 1}},
        {"more records than the file", {0x10000000, 1, 0, 1}},
        // A sparse file is large enough for it, but no file of the machine is.
        {"more records than any file", {0xFFFFFFFF, 1, 0, 1}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        std::string b(256, '\0');
        const uint32_t campos[] = {c.cabecera.registros, c.cabecera.siguiente, c.cabecera.capacidad,
                                   c.cabecera.lectura};
        for (int campo = 0; campo < 4; ++campo)
            for (int i = 0; i < 4; ++i)
                b[campo * 4 + i] = static_cast<char>(campos[campo] >> (8 * i));
        prueba::escribirFichero(fichero(), b);
        if (c.cabecera.registros > 0xFFFFFFFFu / 128)
            fs::resize_file(fichero(), uint64_t(c.cabecera.registros) * 128);
        EXPECT_EQ(vbAbrirDiarioSesiones(1), 2);
        uint32_t n = 0;
        EXPECT_EQ(vbLineasDiarioSesiones(&n), 2);
        EXPECT_EQ(inicio(256), b);
    }
}

// The largest log a file can hold (4 GiB - 1 bytes, as a sparse file): the
// next line fails like a full disk, and the count does not wrap to 0.
TEST_F(Diario, ElNumeroDeRegistrosNoDaLaVuelta) {
    const uint32_t maximo = 0xFFFFFFFFu / 128;
    std::string b(128, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<char>(maximo >> (8 * i));
    b[4] = 1;
    prueba::escribirFichero(fichero(), b);
    fs::resize_file(fichero(), uint64_t(maximo) * 128);
    ASSERT_EQ(vbAbrirDiarioSesiones(0), 0);
    EXPECT_EQ(lineas(), maximo - 1);
    EXPECT_EQ(vbEscribirDiarioSesiones("x", 1), 3);
    EXPECT_EQ(lineas(), maximo - 1);
    EXPECT_EQ(fs::file_size(fichero()), uint64_t(maximo) * 128);
    ASSERT_EQ(vbCerrarDiarioSesiones(), 0);
    EXPECT_EQ((Cabecera{maximo, 1, 0, 0}), cabecera());
    // The greatest limit is as large as a file can be, no larger.
    ASSERT_EQ(vbVaciarDiarioSesiones(), 0);
    ASSERT_EQ(vbAbrirDiarioSesiones(0xFFFFFFFF), 0);
    EXPECT_EQ(cabecera().capacidad, maximo);
}

// Only a missing log is empty; one that is there and cannot be opened is an
// error, not a log without lines.
TEST_F(Diario, UnDiarioQueNoSeAbreNoEstaVacio) {
    uint32_t n = 12345;
    EXPECT_EQ(vbLineasDiarioSesiones(&n), 0);
    EXPECT_EQ(n, 0u);
    fs::create_directory(fichero());
    n = 12345;
    EXPECT_EQ(vbLineasDiarioSesiones(&n), 1);
    EXPECT_EQ(vbKbytesDiarioSesiones(&n), 1);
    EXPECT_EQ(n, 12345u);
    EXPECT_EQ(vbAbrirDiarioSesiones(32), 1);
}

} // namespace
