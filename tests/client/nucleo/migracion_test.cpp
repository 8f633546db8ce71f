// The migration of the earlier version's connections: the field reader of
// its text files, the question, the conversion of 336- and 348-byte files
// with their icons, the existing-name question, the read error, and the
// removal of the old files.
#include "maquina_cliente.h"
#include "nucleo/migracion.h"
#include "nucleo/rutas.h"
#include "sesion.h"

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

// Runs the field reader over a table of texts. Commas and line ends both separate fields, blanks
// around a field are dropped, and an empty field counts between two commas, so "a,,b" gives three
// fields, while lines holding only blanks give none.
TEST(LectorCampos, CamposDeLosFicherosAntiguos) {
    struct Caso {
        const char* que;
        std::string texto;
        std::vector<std::string> campos;
        bool error;
    };
    // A failing field is not delivered, but those before it are: in "comillas sin cerrar" the
    // reader returns "a" and then stops with its error set. The size cases go just past each
    // limit, so MAXIMO_FICHERO + 10 commas must yield exactly MAXIMO_FICHERO empty fields and then
    // the error.
    const Caso casos[] = {
        {"comas y líneas", "uno,dos\r\ntres\n\"cuatro\"", {"uno", "dos", "tres", "cuatro"}, false},
        {"comillas con comas dentro", "\"a, b\",\"c\"\r\n", {"a, b", "c"}, false},
        {"blancos delante y detrás", "   uno  ,\t\"dos\"  \r\n  3", {"uno", "dos", "3"}, false},
        {"campo vacío", "a,,b", {"a", "", "b"}, false},
        {"lo que sigue a las comillas se pierde", "\"a\"xyz,b", {"a", "b"}, false},
        {"comillas sin cerrar", "a,\"b,c\r\nd", {"a"}, true},
        {"campo sin fin", std::string(LectorCampos::MAXIMO_CAMPO + 1, 'x'), {}, true},
        {"comillas sin fin",
         "\"" + std::string(LectorCampos::MAXIMO_CAMPO + 1, 'x') + "\"",
         {},
         true},
        {"fichero enorme", std::string(LectorCampos::MAXIMO_FICHERO + 10, ','),
         std::vector<std::string>(LectorCampos::MAXIMO_FICHERO, ""), true},
        {"vacío", "\r\n \r\n", {}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        LectorCampos lector = LectorCampos::deTexto(c.texto);
        std::vector<std::string> leidos;
        std::string campo;
        // The bound stops a reader that never reports the end: with two fields expected, at most
        // four are read, and the surplus makes the comparison below fail instead of hanging the
        // test.
        while (leidos.size() <= c.campos.size() + 1 && lector.campo(&campo))
            leidos.push_back(campo);
        EXPECT_EQ(leidos, c.campos);
        // campo() returns false both at the end of the text and on a failure; only error() tells
        // the two apart.
        EXPECT_EQ(lector.error(), c.error);
    }
}

// An old connection file: 336 bytes with the name server first, or 348
// without one (texts at the offsets of the earlier version's layouts).
std::string ficheroViejo(size_t tamano, const std::string& telefono, const std::string& identidad,
                         const std::string& clave, uint32_t dns = 0) {
    // The zero fill ends each text, as only its characters are copied in. Nothing checks lengths
    // here, so a phone or identity must stay within 20 bytes to keep its final zero before the
    // next field.
    std::string datos(tamano, '\0');
    // Phone, identity and password start 21 bytes apart: at 272, 293 and 314 in a 336-byte file,
    // and at 276, 297 and 318 for any other size.
    size_t t = tamano == 336 ? 272 : 276, i = t + 21, k = i + 21;
    // Only the 336-byte layout stores the address, so dns is ignored for 348. It is copied in the
    // machine's byte order: 0x0100007F becomes 7F 00 00 01 on a little-endian one.
    if (tamano == 336)
        std::memcpy(datos.data(), &dns, 4);
    std::memcpy(datos.data() + t, telefono.data(), telefono.size());
    std::memcpy(datos.data() + i, identidad.data(), identidad.size());
    std::memcpy(datos.data() + k, clave.data(), clave.size());
    return datos;
}

// Places old files in the program's directory, so that each test can run MigrarConexiones() on
// them and then look at the boxes, the library's connections, the icon entries and the files left.
class Migracion : public MaquinaCliente {
protected:
    void SetUp() override {
        MaquinaCliente::SetUp();
        directorio = DirectorioPrograma();
        crearVentana();
    }
    void escribir(const std::string& nombre, const std::string& datos) {
        // Binary mode keeps the zeros and the \r\n as given. The temporary stream closes at the
        // end of the statement, so the file is complete before the migration reads it. The name is
        // appended directly, so directorio must end in its separator.
        std::ofstream(rutaAnfitrion(directorio + nombre), std::ios::binary) << datos;
    }
    bool existe(const std::string& nombre) {
        return fs::exists(rutaAnfitrion(directorio + nombre));
    }
    std::string preguntaConversion() {
        // The whole text has to match, including the \r line breaks and the directory, which is
        // converted to UTF-8 like the rest of this source's literals.
        return "Mirasol ha detectado la existencia de conexiones\r"
               "definidas en alguna versión anterior. Debe elegir\r"
               "si desea convertir estas conexiones al formato\r"
               "de la version actual:\r"
               "  - Si responde si, todas las conexiones antiguas\r"
               "    estarán disponibles para la nueva versión. Los\r"
               "    ficheros que contenían los datos antiguos se\r"
               "    borrarán, automáticamente, después de efectuar\r"
               "    la conversión.\r"
               "  - Si responde no, Mirasol mantendrá dichos ficheros\r"
               "    pero las conexiones definidas en ellos no estarán\r"
               "    disponibles para la nueva versión. Además, Mirasol\r"
               "    mostrará este mensaje mientras estos ficheros\r"
               "    (*.cnx, cbx.glb e iconos.icx) permanezcan en el\r"
               "    directorio " +
               platform::encoding::toUtf8(directorio) + ".";
    }
    // The record of a connection as obtenerConexion gives it.
    std::optional<sesion::DatosConexion> registro(const std::string& nombre) {
        return sesion::leerConexion(biblioteca(), nombre);
    }
    std::optional<std::string> ficheroIcono(const std::string& nombre) {
        return leerTexto(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\iconos\\" + nombre,
                         "FicheroIcono");
    }
    std::string directorio;
};

TEST_F(Migracion, SinListaNoPreguntaYBorraLosRestos) {
    escribir("iconos.icx", "1\r\n0,\"Vieja\",\"v.ico\"\r\n");
    escribir("vieja.cnx", ficheroViejo(336, "900", "a@b", "c"));
    // The upper-case extension and the one-byte content show that the removal depends neither on
    // the case of the name nor on a readable file.
    escribir("OTRA.CNX", "x");
    EXPECT_TRUE(MigrarConexiones());
    EXPECT_TRUE(cajas.cajas().empty());
    EXPECT_FALSE(existe("iconos.icx"));
    EXPECT_FALSE(existe("vieja.cnx"));
    EXPECT_FALSE(existe("OTRA.CNX"));
}

TEST_F(Migracion, NoDejaTodoComoEstaba) {
    escribir("cnx.glb", "\"Vieja\",\"vieja\"\r\n");
    escribir("vieja.cnx", ficheroViejo(336, "900", "a@b", "c"));
    // The answer is set up before the call that opens the box. Answering No still makes
    // MigrarConexiones() return true.
    pregunta(preguntaConversion(), ui::IDNO);
    EXPECT_TRUE(MigrarConexiones());
    EXPECT_TRUE(existe("cnx.glb"));
    EXPECT_TRUE(existe("vieja.cnx"));
    EXPECT_EQ(biblioteca().conexionExistente("Vieja"), 0);
    // The next start asks again.
    pregunta(preguntaConversion(), ui::IDNO);
    EXPECT_TRUE(MigrarConexiones());
}

TEST_F(Migracion, ConvierteConIconosPreguntasYErrores) {
    const auto& b = biblioteca();
    // These two names are also in the old list, which is what brings up the existing-name
    // question, once for each.
    ASSERT_EQ(b.definirConexion("Existente Si", "111", "e1@cpi", "k1", 0), 1);
    ASSERT_EQ(b.definirConexion("Existente No", "222", "e2@cpi", "k2", 0), 1);
    escribir("cnx.glb", "\"Con DNS\",\"condns\"\r\n"
                        "\"Sin DNS\",\"sindns\"\r\n"
                        "\"Existente Si\",\"exsi\"\r\n"
                        "\"Existente No\",\"exno\"\r\n"
                        "\"Rota\",\"rota\"\r\n"
                        "\"Sin icono\",\"sinicono\"\r\n");
    // The blanks around the number are deliberate: the converted phone is expected without them.
    escribir("condns.cnx", ficheroViejo(336, " 900555010 ", "uno@cpi", "clave1", 0x0100007Fu));
    escribir("sindns.cnx", ficheroViejo(348, "900555011", "dos@cpi", "clave2"));
    escribir("exsi.cnx", ficheroViejo(336, "900555012", "nuevo@cpi", "clave3", 0x0100007Fu));
    escribir("exno.cnx", ficheroViejo(336, "900555013", "viejo@cpi", "clave4", 0x0100007Fu));
    // 100 bytes fits neither layout, so this entry leads to the read error, and the entry after it
    // must still be converted.
    escribir("rota.cnx", std::string(100, 'x'));
    escribir("sinicono.cnx", ficheroViejo(348, "900555014", "seis@cpi", "clave6"));
    // One icon is given with its full path and is expected as "cpi.ico" alone. "Existente No" has
    // no entry here, and "sin icono" differs from the listed "Sin icono" in its first letter.
    escribir("iconos.icx", "5\r\n"
                           "0,\"Con DNS\",\"C:\\castamar\\iconos\\cpi.ico\"\r\n"
                           "1,\"Sin DNS\",\"directorio.ico\"\r\n"
                           "2,\"Existente Si\",\"es.ico\"\r\n"
                           "3,\"sin icono\",\"pt.ico\"\r\n");

    // The expected boxes follow the order of cnx.glb: the general question first, then the two
    // existing names, then the broken file.
    pregunta(preguntaConversion(), ui::IDYES);
    pregunta("La conexión Existente Si\r"
             "ya existe. ¿Desea utilizar los datos definidos\r"
             "para la misma conexión en la versión anterior?",
             ui::IDYES);
    pregunta("La conexión Existente No\r"
             "ya existe. ¿Desea utilizar los datos definidos\r"
             "para la misma conexión en la versión anterior?",
             ui::IDNO);
    error("No se han podido leer los datos correspondientes\r"
          "a la conexión Rota.\r"
          "el fichero " +
          platform::encoding::toUtf8(directorio) +
          "rota.cnx\r"
          "puede no existir o tener un formato incorrecto.\r"
          "Esta conexión no podrá ser convertida a la nueva versión.");
    EXPECT_TRUE(MigrarConexiones());

    auto r = registro("Con DNS");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->telefono, "900555010");
    EXPECT_EQ(r->identidad, "uno@cpi");
    EXPECT_EQ(r->clave, "clave1");
    ASSERT_TRUE(registro("Sin DNS"));
    EXPECT_EQ(registro("Sin DNS")->identidad, "dos@cpi");
    // Yes replaces the stored identity e1@cpi with the old file's; No leaves e2@cpi as it was
    // defined above.
    EXPECT_EQ(registro("Existente Si")->identidad, "nuevo@cpi");
    EXPECT_EQ(registro("Existente No")->identidad, "e2@cpi");
    EXPECT_EQ(b.conexionExistente("Rota"), 0);
    ASSERT_TRUE(registro("Sin icono"));
    EXPECT_EQ(ficheroIcono("Con DNS"), "cpi.ico");
    EXPECT_EQ(ficheroIcono("Sin DNS"), "directorio.ico");
    EXPECT_EQ(ficheroIcono("Existente Si"), "es.ico");
    EXPECT_EQ(ficheroIcono("Existente No"), std::nullopt);
    EXPECT_EQ(ficheroIcono("Sin icono"), std::nullopt) << "names are compared with case";
    // rota.cnx goes too, although its connection could not be converted.
    for (const char* f : {"cnx.glb", "iconos.icx", "condns.cnx", "rota.cnx", "sinicono.cnx"})
        EXPECT_FALSE(existe(f)) << f;
    capturarCajas(cajas.cajas(), QStringLiteral("migracion"));
}

// A damaged list ends the conversion; the old files go all the same.
TEST_F(Migracion, ListaDanadaTerminaLaConversion) {
    // The second entry's quotes close after the comma, so its name is "Sin cerrar," and the x
    // behind them is lost. The text then ends with no file field for that name, after "Buena" has
    // already been read whole.
    escribir("cnx.glb", "\"Buena\",\"buena\"\r\n\"Sin cerrar,\"x\r\n");
    escribir("buena.cnx", ficheroViejo(348, "900", "b@cpi", "c"));
    // These quotes never close, so no icon entry can be read; the connection is converted without
    // an icon, and no error box is expected.
    escribir("iconos.icx", "\"" + std::string(100000, 'x'));
    pregunta(preguntaConversion(), ui::IDYES);
    EXPECT_TRUE(MigrarConexiones());
    EXPECT_EQ(biblioteca().conexionExistente("Buena"), 1);
    EXPECT_EQ(ficheroIcono("Buena"), std::nullopt);
    EXPECT_FALSE(existe("cnx.glb"));
    EXPECT_FALSE(existe("buena.cnx"));
}

} // namespace
