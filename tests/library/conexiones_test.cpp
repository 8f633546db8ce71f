// Connection records: what is stored, what comes back, the boxes of each
// failure, and the connection files of the earlier version.
#include "apoyo_biblioteca.h"
#include "conexiones.h"
#include "dialogos_guionizados.h"
#include "maquina.h"
#include "mirasol.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "unidades.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

using namespace mirasol;
namespace reg = platform::registry;
namespace ui = platform::interaction;
using prueba::cp1252;

namespace {

const std::string CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";
const std::string ERROR_ = cp1252("Mirasol: error");

std::string registro(const std::string& nombre) {
    return CONEXIONES + "\\" + nombre;
}

// googletest builds a new fixture object for each test, so every test starts with its own machine
// and an empty script of boxes. A test scripts the boxes it expects before the call that shows
// them, then checks that pendientes is 0 to prove that they came.
class Conexiones : public ::testing::Test {
protected:
    void SetUp() override { fijarTituloYVentana("Mirasol", 0); }

    void esperarError(Mensaje m) {
        cajas.esperar(ERROR_, texto(m), ui::MB_ICONHAND | ui::MB_OK, ui::IDOK);
    }
    // The three texts as obtenerConexion gives them into buffers of blanks.
    struct Leida {
        std::string telefono, identidad, clave;
    };
    // The buffers are larger than the longest valid texts: 640 characters of telephone (a block of
    // 512 and a number of 128) and 256 for each of the others. A text that itself ended in blanks
    // would lose them here, so the tests use none.
    std::optional<Leida> obtener(const char* nombre) {
        char t[700], i[300], c[300];
        std::memset(t, ' ', sizeof t);
        std::memset(i, ' ', sizeof i);
        std::memset(c, ' ', sizeof c);
        if (!obtenerConexion(nombre, t, i, c))
            return std::nullopt;
        auto recortar = [](const char* b, size_t n) {
            std::string s(b, n);
            // For a buffer of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0,
            // which yields the empty string.
            return s.substr(0, s.find_last_not_of(' ') + 1);
        };
        return Leida{recortar(t, sizeof t), recortar(i, sizeof i), recortar(c, sizeof c)};
    }
    // A value that cannot be read gives nullopt, which keeps it apart from a stored 0.
    std::optional<uint32_t> dnsGuardado(const std::string& nombre) {
        uint32_t dns = 0;
        if (!reg::readDword(HKEY_CURRENT_USER, registro(nombre), "dns", &dns))
            return std::nullopt;
        return dns;
    }

    prueba::MaquinaTemporal maquina;
    prueba::ProveedorGuionizado cajas;
};

TEST_F(Conexiones, DefinirYObtener) {
    ASSERT_EQ(definirConexion("Demo CPI", "900555010", "demo@cpi", "demo", 0x07643398), 1);
    EXPECT_TRUE(conexionExistente("Demo CPI"));
    auto leida = obtener("Demo CPI");
    ASSERT_TRUE(leida);
    EXPECT_EQ(leida->telefono, "900555010");
    EXPECT_EQ(leida->identidad, "demo@cpi");
    EXPECT_EQ(leida->clave, "demo");
    EXPECT_EQ(prueba::leerTexto(HKEY_CURRENT_USER, registro("Demo CPI"), "telefono"), "900555010");
    EXPECT_EQ(dnsGuardado("Demo CPI"), 0x07643398u);
    EXPECT_EQ(cajas.cajas().size(), 0u);
}

// Each buffer holds seven blanks and the null of its initializer. The texts overwrite only their
// own characters, so "12" is followed by five blanks up to that null, and the empty password
// leaves its buffer as it was.
TEST_F(Conexiones, SinTerminadorLosBlancosSiguenTrasElTexto) {
    ASSERT_EQ(definirConexion("c", "12", "ab", "", 1), 1);
    char t[8] = "       ", i[8] = "       ", c[8] = "       ";
    ASSERT_EQ(obtenerConexion("c", t, i, c), 1);
    EXPECT_STREQ(t, "12     ");
    EXPECT_STREQ(i, "ab     ");
    EXPECT_STREQ(c, "       ");
}

// The stored password is two salt bytes followed by one byte for each character, mixed with a
// table of 32 entries and with the salt bytes in turn. The text has 40 characters, so 42 bytes are
// stored and the table starts again: character 33 uses entry 1 and salt byte 1, and lies at byte
// 35.
TEST_F(Conexiones, LaClaveSeGuardaMezcladaConSalNueva) {
    const std::string clara = "una clave de cuarenta caracteres, o casi";
    ASSERT_EQ(definirConexion("c", "1", "i", clara.c_str(), 1), 1);
    uint32_t tipo = 0;
    auto primera = prueba::leerBytes(HKEY_CURRENT_USER, registro("c"), "clave", &tipo);
    ASSERT_TRUE(primera);
    EXPECT_EQ(tipo, reg::REG_BINARY);
    ASSERT_EQ(primera->size(), clara.size() + 2);
    for (size_t i = 0; i < clara.size(); ++i)
        EXPECT_EQ((*primera)[i + 2],
                  static_cast<uint8_t>(clara[i]) ^ TABLA_CLAVES[i % 32] ^ (*primera)[i % 2])
            << i;
    // Null pointers leave the telephone and the identity as stored; only the password is written
    // again, with another salt, so the bytes differ while the text read back is the same.
    ASSERT_EQ(definirConexion("c", nullptr, nullptr, clara.c_str(), 0), 1);
    auto segunda = prueba::leerBytes(HKEY_CURRENT_USER, registro("c"), "clave");
    EXPECT_NE(primera, segunda);
    EXPECT_EQ(obtener("c")->clave, clara);
    // An empty text is not the same as a null pointer: it replaces the password, and only the two
    // salt bytes remain.
    ASSERT_EQ(definirConexion("c", nullptr, nullptr, "", 0), 1);
    EXPECT_EQ(prueba::leerBytes(HKEY_CURRENT_USER, registro("c"), "clave")->size(), 2u);
}

// A server of 0 makes a new connection take the default from the "ip" key. Its bytes 127, 77, 0, 1
// are stored in that order, which reads as the little-endian number 0x01004D7F. The second call
// finds the connection already there, so its own server argument does not replace the stored one.
TEST_F(Conexiones, ServidorDeNombresDeUnaConexionNuevaYDeUnaVieja) {
    prueba::escribirTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                          "127.77.0.1");
    ASSERT_EQ(definirConexion("nueva", "1", "i", "c", 0), 1);
    EXPECT_EQ(prueba::leerBytes(HKEY_CURRENT_USER, registro("nueva"), "dns"),
              (std::vector<uint8_t>{127, 77, 0, 1}));
    ASSERT_EQ(definirConexion("nueva", "2", nullptr, nullptr, 0x01020304), 1);
    EXPECT_EQ(dnsGuardado("nueva"), 0x01004D7Fu);
    EXPECT_EQ(obtener("nueva")->telefono, "2");
    EXPECT_EQ(obtener("nueva")->identidad, "i");
}

// With no default to take, the record is still made, but without a "dns" value. Reading the three
// texts does not need it; leerDatosConexion does, and fails with one box.
TEST_F(Conexiones, SinServidorPorDefectoElRegistroNoSePuedeMarcar) {
    ASSERT_EQ(definirConexion("c", "1", "i", "c", 0), 1);
    EXPECT_FALSE(dnsGuardado("c"));
    EXPECT_TRUE(obtener("c"));
    esperarError(Mensaje::ERROR_REGISTRO);
    Clave clave = abrirConexion("c");
    char t[648], i[260], c[260];
    uint32_t dns = 0;
    EXPECT_FALSE(leerDatosConexion(clave, t, i, c, &dns));
    cerrarClave(clave);
    EXPECT_EQ(cajas.pendientes(), 0u);
}

// Text without numbers, a part above 255 and an address of three parts all give 0, the same value
// that stands for no server in definirConexion.
TEST_F(Conexiones, ServidorPorDefectoIlegibleNoSeGuarda) {
    for (const char* texto : {"no es una direccion", "300.1.1.1", "1.2.3"}) {
        prueba::escribirTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol",
                              texto);
        EXPECT_EQ(dnsPorDefecto(), 0u) << texto;
    }
}

// A refused field costs the whole record, even one that was complete before the call: two boxes
// come in this order and the connection is gone. Callers cannot count on the old values after a 0.
TEST_F(Conexiones, UnNumeroLargoBorraHastaElRegistroQueExistia) {
    ASSERT_EQ(definirConexion("c", "1", "i", "c", 1), 1);
    esperarError(Mensaje::DATOS_CONEXION);
    esperarError(Mensaje::ERROR_REGISTRO);
    EXPECT_EQ(definirConexion("c", std::string(129, '9').c_str(), nullptr, nullptr, 0), 0);
    EXPECT_FALSE(conexionExistente("c"));
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST_F(Conexiones, LimitesDeLosCampos) {
    // 1 + 510 + 1 characters: the delimiters count towards the block's limit of 512.
    const std::string bloque = "\x01" + std::string(510, 'b') + "\x01";
    struct Caso {
        const char* que;
        Campo campo;
        std::string texto;
        bool vale;
    };
    // The block and the number after it have separate limits, 512 and 128. A code 1 opens a block
    // only as the first character; after a "9" it is part of the number, so 1 + 1 + 127 = 129
    // characters are too many.
    const Caso casos[] = {
        {"numero de 128", Campo::TELEFONO, std::string(128, '9'), true},
        {"numero de 129", Campo::TELEFONO, std::string(129, '9'), false},
        {"bloque de 512 y 128", Campo::TELEFONO, bloque + std::string(128, '9'), true},
        {"bloque de 513", Campo::TELEFONO, "\x01" + std::string(511, 'b') + "\x01" + "9", false},
        {"numero de 129 tras el bloque", Campo::TELEFONO, bloque + std::string(129, '9'), false},
        {"bloque vacio", Campo::TELEFONO, "\x01", true},
        {"codigo 1 no inicial", Campo::TELEFONO, "9\x01" + std::string(127, '9'), false},
        {"identidad de 256", Campo::IDENTIDAD, std::string(256, 'i'), true},
        {"identidad de 257", Campo::IDENTIDAD, std::string(257, 'i'), false},
        {"clave de 256", Campo::CLAVE, std::string(256, 'c'), true},
        {"clave de 257", Campo::CLAVE, std::string(257, 'c'), false},
        {"vacio", Campo::IDENTIDAD, "", true},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(validarCampo(c.campo, c.texto), c.vale) << c.que;

    // The longest telephone text goes to the registry and comes back whole.
    const std::string largo = bloque + std::string(128, '9');
    ASSERT_EQ(definirConexion("c", largo.c_str(), "i", "c", 1), 1);
    EXPECT_EQ(obtener("c")->telefono, largo);
}

// With a leading code 1 the number starts after the last code 1, not after the second, so "mas" is
// skipped too. Without a leading one the text is returned whole. The literals are split because a
// hexadecimal escape would otherwise swallow the digits and the letters a to f that follow it.
TEST_F(Conexiones, NumeroMarcable) {
    for (auto [telefono, numero] : {std::pair{"900555010", "900555010"},
                                    std::pair{"\x01"
                                              "datos\x01"
                                              "mas\x01"
                                              "0800",
                                              "0800"},
                                    std::pair{"9\x01"
                                              "8",
                                              "9\x01"
                                              "8"},
                                    std::pair{"", ""}})
        EXPECT_STREQ(numeroMarcable(telefono), numero) << telefono;
}

// Unlike an empty password, an empty identity makes the record unreadable: the write succeeds, and
// the later read fails with two boxes.
TEST_F(Conexiones, UnaIdentidadVaciaSeEscribePeroNoSeLee) {
    ASSERT_EQ(definirConexion("c", "1", "", "c", 1), 1);
    esperarError(Mensaje::ERROR_REGISTRO);
    esperarError(Mensaje::ERROR_REGISTRO);
    EXPECT_FALSE(obtener("c"));
    EXPECT_EQ(cajas.pendientes(), 0u);
}

// The bad values go straight into the registry, past the checks of definirConexion. One byte is
// too short for the password's two salt bytes, and 300 bytes leave 298 characters, above the limit
// of 256. The first box depends on the fault; the second is the same in each case.
TEST_F(Conexiones, ValoresGuardadosQueNoSirven) {
    struct Caso {
        const char* que;
        const char* valor;
        uint32_t tipo;
        std::string bytes;
        Mensaje primera;
    };
    const Caso casos[] = {
        {"identidad larga", "identidad", reg::REG_SZ, std::string(300, 'i') + '\0',
         Mensaje::DATOS_CONEXION},
        {"telefono sin nulo", "telefono", reg::REG_SZ, "123", Mensaje::ERROR_REGISTRO},
        {"clave de un byte", "clave", reg::REG_BINARY, "x", Mensaje::ERROR_REGISTRO},
        {"clave larga", "clave", reg::REG_BINARY, std::string(300, 'x'), Mensaje::DATOS_CONEXION},
    };
    for (const Caso& c : casos) {
        // Writing all three texts again repairs the value that the previous case spoiled, so each
        // case has a single bad value.
        ASSERT_EQ(definirConexion("c", "1", "i", "c", 1), 1);
        Clave clave = abrirConexion("c");
        reg::setValue(clave, c.valor, c.tipo, c.bytes.data(), c.bytes.size());
        cerrarClave(clave);
        esperarError(c.primera);
        esperarError(Mensaje::ERROR_REGISTRO);
        EXPECT_FALSE(obtener("c")) << c.que;
        EXPECT_EQ(cajas.pendientes(), 0u) << c.que;
    }
}

// No box is scripted here: a missing record is an ordinary answer, not an error to show to the
// user.
TEST_F(Conexiones, RegistroQueFaltaSinCajas) {
    EXPECT_FALSE(obtener("nadie"));
    EXPECT_FALSE(conexionExistente("nadie"));
    EXPECT_EQ(borrarConexion("nadie"), 0);
    ASSERT_EQ(definirConexion("c", "1", "i", "c", 1), 1);
    EXPECT_EQ(borrarConexion("c"), 1);
    EXPECT_FALSE(conexionExistente("c"));
}

// A name that would address another key is refused before the registry is
// touched: "a\b" would be a key below the record "a", and "" the list of
// records itself.
TEST_F(Conexiones, NombresQueApuntanAOtraClaveSeRechazan) {
    ASSERT_EQ(definirConexion("a", "1", "i", "c", 1), 1);
    for (const char* nombre : {"a\\b", "\\a", "a\\", ""}) {
        // One box for each name, meant for definirConexion, which runs first; the other three
        // calls must refuse the name silently.
        esperarError(Mensaje::DATOS_CONEXION);
        EXPECT_EQ(definirConexion(nombre, "2", "i", "c", 1), 0) << nombre;
        EXPECT_EQ(borrarConexion(nombre), 0) << nombre;
        EXPECT_FALSE(conexionExistente(nombre)) << nombre;
        EXPECT_FALSE(obtener(nombre)) << nombre;
    }
    EXPECT_EQ(obtener("a")->telefono, "1");
    EXPECT_FALSE(prueba::existeClave(HKEY_CURRENT_USER, registro("a") + "\\b"));
    EXPECT_EQ(cajas.pendientes(), 0u);
    std::string demasiado(1100, 'n');
    esperarError(Mensaje::DATOS_CONEXION);
    EXPECT_EQ(definirConexion(demasiado.c_str(), "2", "i", "c", 1), 0);
}

class ConexionesViejas : public Conexiones {
protected:
    // The base SetUp must run too, since it sets the title that the expected boxes carry.
    void SetUp() override {
        Conexiones::SetUp();
        // Drive z: reaches every host file.
        prueba::crearUnidades(maquina.raiz());
    }
    // Writes a file of the earlier version and gives its Windows path.
    std::string fichero(const std::vector<uint8_t>& bytes) {
        std::filesystem::path ruta = maquina.raiz() / "vieja.cnx";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned. Opening it truncates, so a shorter file keeps nothing of
        // the one before.
        std::ofstream(ruta, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return platform::files::toWindows(ruta);
    }
    // No null is copied: the text ends at the zeros already in the vector, which must reach at
    // least to desde plus the text's size.
    static void poner(std::vector<uint8_t>& bytes, size_t desde, const std::string& texto) {
        std::memcpy(bytes.data() + desde, texto.data(), texto.size());
    }
    struct Vieja {
        int16_t resultado;
        std::string telefono, identidad, clave;
        uint32_t dns;
    };
    Vieja leer(const std::string& ruta) {
        char t[64], i[64], c[64];
        std::memset(t, ' ', sizeof t);
        std::memset(i, ' ', sizeof i);
        std::memset(c, ' ', sizeof c);
        // A marker value, which shows whether the call wrote the server at all.
        uint32_t dns = 0xDEADBEEF;
        int16_t r = obtenerConexionVieja(ruta.c_str(), t, i, c, &dns);
        auto texto = [](const char* b) {
            std::string s(b, 64);
            return s.substr(0, s.find_last_not_of(' ') + 1);
        };
        return {r, texto(t), texto(i), texto(c), dns};
    }
};

// The file's size tells the two formats apart. In the one of 336 bytes the server is at 0 and the
// texts at 272, 293 and 314; in the one of 348 each text lies four bytes further on, and the
// server comes back as 0.
TEST_F(ConexionesViejas, LosDosFormatos) {
    std::vector<uint8_t> corto(336, 0);
    corto[0] = 127, corto[1] = 77, corto[2] = 0, corto[3] = 1;
    poner(corto, 272, "900555010");
    poner(corto, 293, "demo@cpi");
    poner(corto, 314, "demo");
    Vieja v = leer(fichero(corto));
    EXPECT_EQ(v.resultado, 1);
    EXPECT_EQ(v.telefono, "900555010");
    EXPECT_EQ(v.identidad, "demo@cpi");
    EXPECT_EQ(v.clave, "demo");
    EXPECT_EQ(v.dns, 0x01004D7Fu);

    std::vector<uint8_t> largo(348, 0);
    largo[0] = 1;
    poner(largo, 276, "800555020");
    poner(largo, 297, "prueba@aplic");
    // The explicit length of 12 keeps the null inside the string; reading must stop there and
    // leave out "resto".
    poner(largo, 318, std::string("prueba\0resto", 12));
    v = leer(fichero(largo));
    EXPECT_EQ(v.resultado, 1);
    EXPECT_EQ(v.telefono, "800555020");
    EXPECT_EQ(v.identidad, "prueba@aplic");
    EXPECT_EQ(v.clave, "prueba");
    EXPECT_EQ(v.dns, 0u);
}

// With no null anywhere, each text ends where the next field begins: 293 - 272 = 21, 314 - 293 =
// 21, and 336 - 314 = 22 up to the end of the file.
TEST_F(ConexionesViejas, UnTextoSinNuloNoPasaDeSuCampo) {
    std::vector<uint8_t> bytes(336, 'x');
    Vieja v = leer(fichero(bytes));
    EXPECT_EQ(v.resultado, 1);
    EXPECT_EQ(v.telefono, std::string(21, 'x'));
    EXPECT_EQ(v.identidad, std::string(21, 'x'));
    EXPECT_EQ(v.clave, std::string(22, 'x'));
}

// An empty file and the sizes next to the two valid ones are refused, and the output buffers and
// the server keep what the caller put in them.
TEST_F(ConexionesViejas, OtrosTamanosYFicherosQueFaltan) {
    for (size_t tamano : {0, 335, 337, 347, 349}) {
        Vieja v = leer(fichero(std::vector<uint8_t>(tamano, 0)));
        EXPECT_EQ(v.resultado, 0) << tamano;
        EXPECT_EQ(v.telefono, "") << tamano;
        EXPECT_EQ(v.dns, 0xDEADBEEFu) << tamano;
    }
    EXPECT_EQ(leer(platform::files::toWindows(maquina.raiz()) + "\\no-esta.cnx").resultado, 0);
}

} // namespace
