// CPI files: the keyed form's rules, installing a file and a list of files
// (with their errors and nothing half-made left behind), the same file
// twice, the icon name's completion, the menu's four-field form handed to
// the wizard, and the command line's exit codes.
#include "dialogos/form_def_conexion.h"
#include "maquina_cliente.h"
#include "nucleo/cpi.h"
#include "nucleo/pais.h"
#include "nucleo/rutas.h"
#include "principal/arranque_normal.h"

#include <filesystem>
#include <fstream>

using namespace prueba;
using namespace cliente;
namespace fs = std::filesystem;

namespace {

const std::string CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones\\";
const std::string ICONOS = "Software\\Castamar\\Mirasol\\iconos\\";
const std::string DIR = "C:\\cpi\\";

std::string claves(const std::string& nombre, const std::string& usuario,
                   const std::string& icono = "prov") {
    return "NombreConexion = " + nombre + "\r\nCpi=prov\r\n\r\nNombreUsuario=" + usuario +
           "\r\nClave=secreta\r\n  icono =" + icono + "  \r\n";
}

TEST(LeerFicheroCPI, FormaConClaves) {
    struct Caso {
        const char* que;
        std::string texto;
        bool valido;
    };
    const std::string bien = claves("Mi CPI", "juan");
    const Caso casos[] = {
        {"completo", bien, true},
        {"claves en otra caja", "NOMBRECONEXION=a\ncpi=b\nnombreusuario=\nCLAVE=c\nIcono=d", true},
        {"usuario vacío", claves("Mi CPI", ""), true},
        {"línea sin =", bien + "suelta\r\n", false},
        {"clave desconocida", bien + "Telefono=1\r\n", false},
        {"clave dos veces", bien + "Cpi=otro\r\n", false},
        {"falta una clave", "NombreConexion=a\nCpi=b\nNombreUsuario=u\nClave=c\n", false},
        {"clave vacía", "NombreConexion=a\nCpi=b\nNombreUsuario=u\nClave= \nIcono=d\n", false},
        {"icono con carpeta", claves("a", "u", "..\\..\\WINDOWS\\x"), false},
        {"icono con unidad", claves("a", "u", "C:x.ico"), false},
        {"byte cero", bien + std::string(1, '\0'), false},
        {"línea larga", bien + "Cpi" + std::string(MAXIMO_LINEA_CPI, ' ') + "=x\n", false},
        {"fichero grande", bien + std::string(MAXIMO_BYTES_CPI, '\n'), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(LeerFicheroCPI(c.texto).has_value(), c.valido);
    }
    auto f = LeerFicheroCPI(bien);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->nombreConexion, "Mi CPI");
    EXPECT_EQ(f->icono, "prov");
}

TEST(CompletarIcono, ConYSinExtension) {
    EXPECT_EQ(CompletarIcono("prov"), "prov.ico");
    EXPECT_EQ(CompletarIcono("prov.ico"), "prov.ico");
    EXPECT_EQ(CompletarIcono("PROV.ICO"), "PROV.ICO");
    // The four-field form compares exactly.
    EXPECT_EQ(CompletarIcono("PROV.ICO", true), "PROV.ICO.ico");
    EXPECT_EQ(CompletarIcono("prov.ico", true), "prov.ico");
}

class Cpi : public MaquinaCliente {
protected:
    void SetUp() override {
        MaquinaCliente::SetUp();
        crearVentana();
        ASSERT_TRUE(ActualizarConfiguracion());
        fs::create_directories(rutaAnfitrion(DIR));
        fs::copy_file(rutaAnfitrion(DirectorioIconos() + "cpi.ico"),
                      rutaAnfitrion(DIR + "prov.ico"));
        fs::copy_file(rutaAnfitrion(DirectorioIconos() + "es.ico"),
                      rutaAnfitrion(DIR + "OTRO.ICO"));
    }
    void escribir(const std::string& nombre, const std::string& texto) {
        std::ofstream(rutaAnfitrion(DIR + nombre), std::ios::binary) << texto;
    }
    std::optional<std::string> identidad(const std::string& nombre) {
        return leerTexto(cliente::HKEY_CURRENT_USER, CONEXIONES + nombre, "identidad");
    }
    std::optional<std::string> icono(const std::string& nombre) {
        return leerTexto(cliente::HKEY_CURRENT_USER, ICONOS + nombre, "FicheroIcono");
    }
    int posicion(const std::string& nombre) {
        const auto& i = ventana->iconos();
        for (size_t p = 0; p < i.size(); ++p)
            if (i[p].enUso && i[p].nombre == nombre)
                return int(p);
        return -1;
    }
    void errorFichero(const std::string& nombre) {
        error("Se han detectado errores en el fichero\r" + DIR + nombre +
              ".\rConsulte con su Proveedor.");
    }
};

TEST_F(Cpi, InstalaLaConexionConSuIcono) {
    struct Caso {
        const char* nombre;
        std::string usuario, icono, identidad, fichero;
    };
    const Caso casos[] = {
        {"Personal", "juan", "prov", "juan@prov", "prov.ico"},
        {"Anonima", "", "prov.ico", "prov", "prov.ico"},
        {"Mayusculas", "ana", "OTRO.ICO", "ana@prov", "OTRO.ICO"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        escribir("f.cpi", claves(c.nombre, c.usuario, c.icono));
        EXPECT_TRUE(InstalarFicheroCPI(DIR + "f.cpi"));
        EXPECT_EQ(identidad(c.nombre), c.identidad);
        EXPECT_EQ(icono(c.nombre), c.fichero);
        EXPECT_TRUE(fs::exists(rutaAnfitrion(DirectorioIconos() + c.fichero)));
        EXPECT_GE(posicion(c.nombre), 0);
    }
    EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, CONEXIONES + "Personal", "telefono"),
              TelefonoMirasol());
    EXPECT_TRUE(cajas.cajas().empty());
}

TEST_F(Cpi, FicheroInvalidoOSinIconoNoDejaNada) {
    escribir("mal.cpi", "NombreConexion=Mala\r\nCpi=prov\r\n");
    errorFichero("mal.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "mal.cpi"));
    EXPECT_FALSE(identidad("Mala"));

    errorFichero("falta.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "falta.cpi"));

    escribir("sinicono.cpi", claves("Sin icono", "u", "falta"));
    error("No se ha podido copiar el icono\r" + DIR + "falta.ico.\rConsulte con su proveedor.");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "sinicono.cpi"));
    EXPECT_FALSE(identidad("Sin icono"));
    EXPECT_FALSE(icono("Sin icono"));
    capturarCajas(cajas.cajas(), QStringLiteral("cpi-errores"));
}

TEST_F(Cpi, ElMismoFicheroDosVeces) {
    escribir("f.cpi", claves("Dos veces", "juan"));
    ASSERT_TRUE(InstalarFicheroCPI(DIR + "f.cpi"));
    int antes = posicion("Dos veces");
    size_t usados = ventana->iconos().size();
    escribir("f.cpi", claves("Dos veces", "pedro"));
    ASSERT_TRUE(InstalarFicheroCPI(DIR + "f.cpi"));
    EXPECT_EQ(identidad("Dos veces"), "pedro@prov");
    EXPECT_EQ(posicion("Dos veces"), antes);
    EXPECT_EQ(ventana->iconos().size(), usados);

    // A reinstall that fails halfway leaves the connection the user had.
    escribir("f.cpi", claves("Dos veces", "luis", "falta"));
    error("No se ha podido copiar el icono\r" + DIR + "falta.ico.\rConsulte con su proveedor.");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "f.cpi"));
    EXPECT_EQ(identidad("Dos veces"), "pedro@prov");
    EXPECT_EQ(icono("Dos veces"), "prov.ico");
}

TEST_F(Cpi, ListaConUnFicheroInvalido) {
    escribir("a.cpi", claves("Lista A", "a"));
    escribir("b.cpi", "NombreConexion=Lista B\r\n");
    fs::create_directories(rutaAnfitrion(DIR + "sub"));
    escribir("sub\\c.cpi", claves("Lista C", "c"));
    fs::copy_file(rutaAnfitrion(DIR + "prov.ico"), rutaAnfitrion(DIR + "sub\\prov.ico"));
    // A list of lists; its own name, a missing file and a folder are skipped,
    // and a list naming the list above it does not loop.
    escribir("sub\\lista.cpi", "c.cpi\r\n..\\lista.cpi\r\n");
    escribir("lista.cpi",
             "a.cpi\r\nlista.cpi\r\nno-existe.cpi\r\nsub\r\n b.cpi \r\nsub\\lista.cpi\r\n");
    errorFichero("b.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "lista.cpi"));
    EXPECT_EQ(identidad("Lista A"), "a@prov");
    EXPECT_EQ(identidad("Lista C"), "c@prov");
    EXPECT_FALSE(identidad("Lista B"));
    EXPECT_EQ(cajas.cajas().size(), 1u);
}

TEST_F(Cpi, FicheroQueSeNombraASiMismo) {
    // Its only line that names a file names itself: it is read as keyed,
    // and found invalid.
    escribir("yo.cpi", "yo.cpi\r\n");
    errorFichero("yo.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "yo.cpi"));
    // A keyed file whose value happens to be its own name installs.
    escribir("yo.cpi", claves("Yo", "", "yo.cpi"));
    fs::copy_file(rutaAnfitrion(DIR + "prov.ico"), rutaAnfitrion(DIR + "yo.cpi.ico"));
    EXPECT_TRUE(InstalarFicheroCPI(DIR + "yo.cpi"));
    EXPECT_EQ(icono("Yo"), "yo.cpi.ico");
}

TEST_F(Cpi, MenuConElAsistente) {
    std::vector<ValoresAsistente> mostrados;
    auto asistente = mostrarAsistenteCPI;
    mostrarAsistenteCPI = [&](const ValoresAsistente& v) { mostrados.push_back(v); };
    escribir("anon.cpi", "\"Mi CPI\",prov,anonimo,prov\r\n");
    escribir("pers.cpi", "Otro CPI,prov\r\npersonal,\"OTRO.ICO\"\r\n");
    escribir("corto.cpi", "solo,dos");
    cajas.esperarFichero(DIR + "anon.cpi");
    MenuInstalarCPI();
    cajas.esperarFichero(DIR + "pers.cpi");
    MenuInstalarCPI();
    cajas.esperarFichero(std::nullopt);
    MenuInstalarCPI();
    cajas.esperarFichero(DIR + "no.cpi");
    error("No existe el fichero " + DIR + "no.cpi.");
    MenuInstalarCPI();
    cajas.esperarFichero(DIR + "corto.cpi");
    error("El fichero " + DIR + "corto.cpi contiene datos inválidos.");
    MenuInstalarCPI();
    mostrarAsistenteCPI = asistente;

    ASSERT_EQ(mostrados.size(), 2u);
    EXPECT_EQ(mostrados[0].nombre, "Mi CPI");
    EXPECT_EQ(mostrados[0].identidad, "prov");
    EXPECT_EQ(mostrados[0].clave, "tamarin");
    EXPECT_EQ(mostrados[0].icono, DirectorioIconos() + "prov.ico");
    EXPECT_EQ(mostrados[1].identidad, "nombre@prov");
    EXPECT_EQ(mostrados[1].clave, "");
    // Compared exactly: "OTRO.ICO" gets ".ico" (and the copy of a file of
    // that name fails, silently).
    EXPECT_EQ(mostrados[1].icono, DirectorioIconos() + "OTRO.ICO.ico");
    EXPECT_TRUE(fs::exists(rutaAnfitrion(DirectorioIconos() + "prov.ico")));
    auto pedidos = cajas.ficheros();
    ASSERT_FALSE(pedidos.empty());
    EXPECT_EQ(pedidos[0].title, "Seleccione un archivo de instalaci\xF3n de CPI");
    // No connection is made by the menu itself.
    EXPECT_FALSE(identidad("Mi CPI"));

    // The real wizard opens in purpose 2; cancelled, it makes nothing.
    bool abierto = false;
    alAbrirse<FormDefConexion>([&](FormDefConexion* w) {
        abierto = true;
        EXPECT_EQ(w->proposito(), PROPOSITO_INSTALAR_CPI);
        w->grab().save(carpetaCapturas() + "/cpi-asistente.png");
        w->reject();
    });
    cajas.esperarFichero(DIR + "anon.cpi");
    MenuInstalarCPI();
    EXPECT_TRUE(abierto);
    EXPECT_FALSE(identidad("Mi CPI"));
}

// The command line, as an installer runs mirasol.exe: no window of the
// fixture, exit code 0 only when every file was installed.
class CpiOrdenes : public MaquinaCliente {
protected:
    void TearDown() override {
        delete formArranque();
        MaquinaCliente::TearDown();
    }
    int ejecutar(const QStringList& argumentos) {
        int codigo = -1;
        EXPECT_FALSE(IniciarPrograma(argumentos, &codigo));
        return codigo;
    }
};

TEST_F(CpiOrdenes, CodigosDeSalida) {
    fs::create_directories(rutaAnfitrion(DIR));
    fs::copy_file(rutaAnfitrion("C:\\castamar\\iconos\\cpi.ico"), rutaAnfitrion(DIR + "prov.ico"));
    std::ofstream(rutaAnfitrion(DIR + "a.cpi")) << claves("Orden A", "a");
    std::ofstream(rutaAnfitrion(DIR + "b.cpi")) << claves("Orden B", "");
    std::ofstream(rutaAnfitrion(DIR + "mal.cpi")) << "x\r\n";
    EXPECT_EQ(ejecutar({"CPI", QString::fromStdString(DIR), "a.cpi", "b.cpi"}), SALIDA_BIEN);
    EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, CONEXIONES + "Orden B", "identidad"), "prov");
    EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, ICONOS + "Orden A", "FicheroIcono"),
              "prov.ico");
    // The icons the installation made are still there.
    EXPECT_TRUE(leerTexto(cliente::HKEY_CURRENT_USER, ICONOS + "Demo CPI", "FicheroIcono"));

    error("Se han detectado errores en el fichero\r" + DIR +
          "mal.cpi.\rConsulte con su Proveedor.");
    EXPECT_EQ(ejecutar({"CPI", QString::fromStdString(DIR), "mal.cpi", "a.cpi"}), SALIDA_FALLO);
}

// The installed program itself: the mode needs its windows only to show
// something, and without a display its boxes go to the standard error.
TEST_F(CpiOrdenes, ElProgramaSinVentanas) {
    fs::create_directories(rutaAnfitrion(DIR));
    fs::copy_file(rutaAnfitrion("C:\\castamar\\iconos\\cpi.ico"), rutaAnfitrion(DIR + "prov.ico"));
    std::ofstream(rutaAnfitrion(DIR + "a.cpi")) << claves("Programa A", "a");
    std::ofstream(rutaAnfitrion(DIR + "mal.cpi")) << "x\r\n";
    const std::string programa = rutaAnfitrion("C:\\castamar\\mirasol.exe");
    // With no module of windows at all, a file that shows nothing installs.
    fs::remove(rutaAnfitrion("C:\\castamar\\mslvent.dll"));
    std::string salida;
    EXPECT_EQ(ejecutarPrograma({programa, "CPI", DIR, "a.cpi"}, &salida), SALIDA_BIEN) << salida;
    EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, CONEXIONES + "Programa A", "identidad"),
              "a@prov");
    EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, ICONOS + "Programa A", "FicheroIcono"),
              "prov.ico");

    std::string plataforma = qEnvironmentVariable("QT_QPA_PLATFORM").toStdString();
    ::unsetenv("QT_QPA_PLATFORM");
    EXPECT_EQ(ejecutarPrograma({programa, "CPI", DIR, "mal.cpi"}, &salida), SALIDA_FALLO);
    ::setenv("QT_QPA_PLATFORM", plataforma.c_str(), 1);
    EXPECT_NE(salida.find("Mirasol: error\nSe han detectado errores en el fichero\n"
                          "C:\\cpi\\mal.cpi.\nConsulte con su Proveedor."),
              std::string::npos)
        << salida;
}

} // namespace
