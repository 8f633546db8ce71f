// CPI files: the keyed form's rules, installing a file and a list of files
// (with their errors and nothing half-made left behind), the same file
// twice, the icon name's completion, the menu's four-field form handed to
// the wizard, and the command line's exit codes.
#include "dialogos/form_def_conexion.h"
#include "espera.h"
#include "maquina_cliente.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/cpi.h"
#include "nucleo/pais.h"
#include "nucleo/rutas.h"
#include "platform/machine.h"
#include "principal/arranque_normal.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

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
        {"nombre con ESC", claves("Mi\x1b[2JCPI", "juan"), false},
        {"usuario con DEL",
         claves("Mi CPI", "ju\x7f"
                          "an"),
         false},
        {"clave con tabulador", "NombreConexion=a\nCpi=b\nNombreUsuario=u\nClave=c\td\nIcono=d\n",
         false},
        {"icono con un byte sin asignar", claves("Mi CPI", "juan", "pr\x9dov"), false},
        {"retorno dentro de una línea",
         "NombreConexion=a\rb\nCpi=b\nNombreUsuario=\nClave=c\nIcono=d", false},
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
    void exceso(const std::string& nombre) {
        error("Se ha interrumpido la instalación del fichero\r" + DIR + nombre +
              ".\rNombra demasiados ficheros o contiene\rdemasiados errores.\rConsulte con su "
              "Proveedor.");
    }
    void lista(const std::string& nombre, const std::vector<std::string>& nombrados) {
        std::string texto;
        for (const std::string& n : nombrados)
            texto += n + "\r\n";
        escribir(nombre, texto);
    }
    std::optional<std::string> clave(const std::string& nombre) {
        std::string t(MIRASOL_BUFFER_TELEFONO, ' '), i(MIRASOL_BUFFER_BLANCOS, ' '),
            c(MIRASOL_BUFFER_BLANCOS, ' ');
        if (cliente::biblioteca().obtenerConexion(nombre.c_str(), t.data(), i.data(), c.data()) !=
            1)
            return std::nullopt;
        return recortarBlancos(c.data(), c.size());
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
    // Another user for the connection: the user agrees.
    auto cambia = [&] {
        pregunta("El fichero " + DIR +
                     "f.cpi\rcambia el usuario o la clave de la conexión Dos veces.\r"
                     "¿Está seguro de modificar la conexión Dos veces?",
                 ui::IDYES);
    };
    escribir("f.cpi", claves("Dos veces", "pedro"));
    cambia();
    ASSERT_TRUE(InstalarFicheroCPI(DIR + "f.cpi"));
    EXPECT_EQ(identidad("Dos veces"), "pedro@prov");
    EXPECT_EQ(posicion("Dos veces"), antes);
    EXPECT_EQ(ventana->iconos().size(), usados);

    // A reinstall that fails halfway leaves the connection the user had.
    escribir("f.cpi", claves("Dos veces", "luis", "falta"));
    cambia();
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

// However its lists name each other, one installation reads each file
// once, and the first file, list level or error past its bound ends it with
// one box.
TEST_F(Cpi, ListasAcotadas) {
    // Eight levels of lists hold a file; a ninth is one too many.
    for (int i = 0; i < MAXIMA_PROFUNDIDAD_LISTA; ++i)
        lista("p" + std::to_string(i) + ".cpi",
              {i + 1 < MAXIMA_PROFUNDIDAD_LISTA ? "p" + std::to_string(i + 1) + ".cpi"
                                                : "hondo.cpi"});
    escribir("hondo.cpi", claves("Hondo", "h"));
    EXPECT_TRUE(InstalarFicheroCPI(DIR + "p0.cpi"));
    EXPECT_EQ(identidad("Hondo"), "h@prov");
    for (int i = 0; i <= MAXIMA_PROFUNDIDAD_LISTA; ++i)
        lista("q" + std::to_string(i) + ".cpi",
              {i < MAXIMA_PROFUNDIDAD_LISTA ? "q" + std::to_string(i + 1) + ".cpi" : "fondo.cpi"});
    escribir("fondo.cpi", claves("Fondo", "f"));
    exceso("q0.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "q0.cpi"));
    EXPECT_FALSE(identidad("Fondo"));

    // Lists that name the first one back: each is read, one file too many.
    std::vector<std::string> muchas;
    for (int i = 0; i < MAXIMO_FICHEROS_CPI; ++i) {
        muchas.push_back("m" + std::to_string(i) + ".cpi");
        lista(muchas.back(), {"muchas.cpi"});
    }
    lista("muchas.cpi", muchas);
    exceso("muchas.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "muchas.cpi"));

    // Each invalid file its box, up to the bound.
    std::vector<std::string> malas;
    for (int i = 0; i <= MAXIMO_ERRORES_CPI; ++i) {
        malas.push_back("e" + std::to_string(i) + ".cpi");
        escribir(malas.back(), "Cpi=prov\r\n");
        if (i < MAXIMO_ERRORES_CPI)
            errorFichero(malas.back());
    }
    lista("errores.cpi", malas);
    exceso("errores.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "errores.cpi"));

    // Two lists that name the same two files: each is installed, or
    // refused, once.
    lista("izq.cpi", {"mala.cpi", "buena.cpi"});
    lista("der.cpi", {"buena.cpi", "sub\\..\\mala.cpi"});
    lista("rombo.cpi", {"izq.cpi", "der.cpi"});
    escribir("mala.cpi", "NombreConexion=Mala\r\n");
    escribir("buena.cpi", claves("Buena", "b"));
    fs::create_directories(rutaAnfitrion(DIR + "sub"));
    errorFichero("mala.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "rombo.cpi"));
    EXPECT_EQ(identidad("Buena"), "b@prov");
    EXPECT_EQ(cajas.pendientes(), 0u);
}

// Three levels of twenty lists whose lists name the first level again grow
// as 20 to the 8th when each path is followed: the installation ends, with
// one box.
TEST_F(Cpi, ListasQueSeNombranEnCirculo) {
    auto nombre = [](int nivel, int i) {
        return "n" + std::to_string(nivel) + "_" + std::to_string(i) + ".cpi";
    };
    std::vector<std::string> primeras;
    for (int nivel = 0; nivel < 3; ++nivel)
        for (int i = 0; i < 20; ++i) {
            std::vector<std::string> siguientes;
            for (int j = 0; j < 20; ++j)
                siguientes.push_back(nombre((nivel + 1) % 3, j));
            lista(nombre(nivel, i), siguientes);
            if (nivel == 0)
                primeras.push_back(nombre(nivel, i));
        }
    lista("circulo.cpi", primeras);
    exceso("circulo.cpi");
    EXPECT_FALSE(InstalarFicheroCPI(DIR + "circulo.cpi"));
    EXPECT_EQ(cajas.cajas().size(), 1u);
    capturarCajas(cajas.cajas(), QStringLiteral("cpi-exceso"));
}

// What a CPI file cannot change on its own: a predefined connection never,
// a connection of the user's only with the user's consent.
TEST_F(Cpi, ConexionesQueNoSeSustituyen) {
    for (const char* nombre : {"Demo CPI", "demo cpi"}) {
        SCOPED_TRACE(nombre);
        escribir("demo.cpi", claves(nombre, "otro"));
        for (Usuario usuario : {Usuario::Presente, Usuario::Ausente}) {
            error(std::string("No se puede modificar la conexión ") + nombre + ".");
            EXPECT_FALSE(InstalarFicheroCPI(DIR + "demo.cpi", usuario));
        }
        EXPECT_EQ(identidad("Demo CPI"), "demo@cpi");
        EXPECT_EQ(clave("Demo CPI"), "demo");
        EXPECT_EQ(icono("Demo CPI"), "cpi.ico");
    }

    auto fichero = [&](const std::string& usuario, const std::string& clave) {
        escribir("mia.cpi", "NombreConexion=Mia\r\nCpi=prov\r\nNombreUsuario=" + usuario +
                                "\r\nClave=" + clave + "\r\nIcono=prov\r\n");
    };
    auto cambia = [&] {
        return "El fichero " + DIR + "mia.cpi\rcambia el usuario o la clave de la conexión Mia.\r";
    };
    fichero("juan", "uno");
    ASSERT_TRUE(InstalarFicheroCPI(DIR + "mia.cpi"));
    // The same values again change nothing, and nobody is asked.
    EXPECT_TRUE(InstalarFicheroCPI(DIR + "mia.cpi", Usuario::Ausente));
    struct Caso {
        const char* que;
        std::string usuario, clave;
        Usuario quien;
        int respuesta; // to the question; 0: no question, an error instead
        std::string identidadDespues, claveDespues;
    };
    const Caso casos[] = {
        {"otro usuario, no", "pedro", "uno", Usuario::Presente, ui::IDNO, "juan@prov", "uno"},
        {"otra clave, no", "juan", "dos", Usuario::Presente, ui::IDNO, "juan@prov", "uno"},
        {"sin nadie que conteste", "pedro", "dos", Usuario::Ausente, 0, "juan@prov", "uno"},
        {"otra clave, sí", "juan", "dos", Usuario::Presente, ui::IDYES, "juan@prov", "dos"},
        {"otro usuario, sí", "pedro", "dos", Usuario::Presente, ui::IDYES, "pedro@prov", "dos"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        fichero(c.usuario, c.clave);
        if (c.respuesta)
            pregunta(cambia() + "¿Está seguro de modificar la conexión Mia?", c.respuesta);
        else
            error(cambia() + "La conexión no se ha modificado.\rConsulte con su Proveedor.");
        EXPECT_EQ(InstalarFicheroCPI(DIR + "mia.cpi", c.quien), c.respuesta == ui::IDYES);
        EXPECT_EQ(identidad("Mia"), c.identidadDespues);
        EXPECT_EQ(clave("Mia"), c.claveDespues);
        EXPECT_EQ(icono("Mia"), "prov.ico");
    }
    capturarCajas(cajas.cajas(), QStringLiteral("cpi-sustituir"));
}

// An icon is copied only when it is a regular file of an icon's size, and
// through a link only to a file of the machine; the copy never writes
// through a link that it finds in iconos\.
TEST_F(Cpi, CopiaDeIconosAcotada) {
    // A host file outside the machine, with what a link could reach.
    fs::path fuera = maquina.raiz().parent_path() / (maquina.raiz().filename().string() + "-ajeno");
    fs::create_directories(fuera);
    fs::copy_file(rutaAnfitrion(DIR + "prov.ico"), fuera / "secreto.ico");
    fs::permissions(fuera / "secreto.ico", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_symlink(fuera / "secreto.ico", rutaAnfitrion(DIR + "fuera.ico"));
    fs::create_symlink(rutaAnfitrion(DirectorioIconos() + "cpi.ico"),
                       rutaAnfitrion(DIR + "dentro.ico"));
    std::ofstream(rutaAnfitrion(DIR + "grande.ico"), std::ios::binary)
        << std::string(MAXIMO_BYTES_ICONO + 1, '\0');
    ASSERT_EQ(::mkfifo(rutaAnfitrion(DIR + "fifo.ico").c_str(), 0600), 0);

    struct Caso {
        const char* icono;
        bool copia;
    };
    for (const Caso& c :
         {Caso{"fuera", false}, Caso{"grande", false}, Caso{"fifo", false}, Caso{"dentro", true}}) {
        SCOPED_TRACE(c.icono);
        std::string nombre = std::string("Icono ") + c.icono;
        escribir("f.cpi", claves(nombre, "u", c.icono));
        if (!c.copia)
            error("No se ha podido copiar el icono\r" + DIR + c.icono +
                  ".ico.\rConsulte con su proveedor.");
        bool instalado = false;
        EXPECT_TRUE(vuelveSinEsperarFifo(rutaAnfitrion(DIR + "fifo.ico"),
                                         [&] { instalado = InstalarFicheroCPI(DIR + "f.cpi"); }));
        EXPECT_EQ(instalado, c.copia);
        EXPECT_EQ(identidad(nombre).has_value(), c.copia);
        fs::path copiado = rutaAnfitrion(DirectorioIconos() + c.icono + ".ico");
        EXPECT_EQ(fs::exists(fs::symlink_status(copiado)), c.copia);
        EXPECT_EQ(fs::is_regular_file(fs::symlink_status(copiado)), c.copia);
    }

    // A link in iconos\ where the icon goes is replaced; what it named stays.
    fs::create_symlink(fuera / "secreto.ico", rutaAnfitrion(DirectorioIconos() + "enlazado.ico"));
    fs::copy_file(rutaAnfitrion(DirectorioIconos() + "es.ico"),
                  rutaAnfitrion(DIR + "enlazado.ico"));
    escribir("f.cpi", claves("Icono enlazado", "u", "enlazado"));
    EXPECT_TRUE(InstalarFicheroCPI(DIR + "f.cpi"));
    fs::path destino = rutaAnfitrion(DirectorioIconos() + "enlazado.ico");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(destino)));
    EXPECT_EQ(fs::file_size(destino), fs::file_size(rutaAnfitrion(DIR + "enlazado.ico")));
    EXPECT_EQ(fs::file_size(fuera / "secreto.ico"), fs::file_size(rutaAnfitrion(DIR + "prov.ico")));
    EXPECT_EQ(fs::status(fuera / "secreto.ico").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
    fs::remove_all(fuera);
}

// Whatever is no regular file is refused at once wherever a CPI file is
// read: given to install, named by a list, or chosen in the menu.
TEST_F(Cpi, UnFifoNoSeEspera) {
    fs::path fifo = rutaAnfitrion(DIR + "fifo.cpi");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    errorFichero("fifo.cpi");
    EXPECT_TRUE(
        vuelveSinEsperarFifo(fifo, [&] { EXPECT_FALSE(InstalarFicheroCPI(DIR + "fifo.cpi")); }));
    // A list whose only other line names the FIFO is no list: its lines are
    // keyed lines, and invalid.
    lista("lista.cpi", {"fifo.cpi", "lista.cpi"});
    errorFichero("lista.cpi");
    EXPECT_TRUE(
        vuelveSinEsperarFifo(fifo, [&] { EXPECT_FALSE(InstalarFicheroCPI(DIR + "lista.cpi")); }));
    cajas.esperarFichero(DIR + "fifo.cpi");
    error("No existe el fichero " + DIR + "fifo.cpi.");
    EXPECT_TRUE(vuelveSinEsperarFifo(fifo, [] { MenuInstalarCPI(); }));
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

// The menu's short form is refused as the keyed form is: a name with a
// control character, and a predefined connection's name.
TEST_F(Cpi, MenuRechaza) {
    auto asistente = mostrarAsistenteCPI;
    int mostrados = 0;
    mostrarAsistenteCPI = [&](const ValoresAsistente&) { ++mostrados; };
    escribir("esc.cpi", "\"Mi\x1b]0;x\x07\",prov,anonimo,prov\r\n");
    escribir("demo.cpi", "Demo CPI,prov,anonimo,prov\r\n");
    cajas.esperarFichero(DIR + "esc.cpi");
    error("El fichero " + DIR + "esc.cpi contiene datos inválidos.");
    MenuInstalarCPI();
    cajas.esperarFichero(DIR + "demo.cpi");
    error("No se puede modificar la conexión Demo CPI.");
    MenuInstalarCPI();
    mostrarAsistenteCPI = asistente;
    EXPECT_EQ(mostrados, 0);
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

    // Nobody answers in this mode: a file that would change the user's
    // connection leaves it as it is.
    std::ofstream(rutaAnfitrion(DIR + "a2.cpi")) << claves("Orden A", "otro");
    error("El fichero " + DIR +
          "a2.cpi\rcambia el usuario o la clave de la conexión Orden A.\r"
          "La conexión no se ha modificado.\rConsulte con su Proveedor.");
    EXPECT_EQ(ejecutar({"CPI", QString::fromStdString(DIR), "a2.cpi"}), SALIDA_FALLO);
    EXPECT_EQ(leerTexto(cliente::HKEY_CURRENT_USER, CONEXIONES + "Orden A", "identidad"), "a@prov");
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

    // A FIFO given to install is refused at once.
    ASSERT_EQ(::mkfifo(rutaAnfitrion(DIR + "fifo.cpi").c_str(), 0600), 0);
    EXPECT_EQ(ejecutarPrograma({programa, "CPI", DIR, "fifo.cpi"}, &salida), SALIDA_FALLO)
        << salida;
    EXPECT_NE(salida.find("C:\\cpi\\fifo.cpi."), std::string::npos) << salida;
}

// When the program ends before it could install anything (the country
// cannot be decided), the mode's exit code says so.
TEST_F(CpiOrdenes, SinPaisTerminaConUno) {
    fs::create_directories(rutaAnfitrion(DIR));
    fs::copy_file(rutaAnfitrion("C:\\castamar\\iconos\\cpi.ico"), rutaAnfitrion(DIR + "prov.ico"));
    std::ofstream(rutaAnfitrion(DIR + "a.cpi")) << claves("Sin pais", "a");
    const std::string programa = rutaAnfitrion("C:\\castamar\\mirasol.exe");
    fs::remove(rutaAnfitrion("C:\\castamar\\mslvent.dll"));
    struct Caso {
        const char* que;
        std::optional<std::string> regional; // none: the regional settings say nothing
    };
    for (const Caso& c :
         {Caso{"sin configuración regional", std::nullopt}, Caso{"país no soportado", "99"}}) {
        SCOPED_TRACE(c.que);
        if (c.regional)
            fijarRegional(*c.regional);
        else
            borrarValor(cliente::HKEY_CURRENT_USER, "Control Panel\\International", "iCountry");
        std::string salida;
        EXPECT_EQ(ejecutarPrograma({programa, "CPI", DIR, "a.cpi"}, &salida), SALIDA_FALLO)
            << salida;
        EXPECT_FALSE(leerTexto(cliente::HKEY_CURRENT_USER, CONEXIONES + "Sin pais", "identidad"));
    }
}

} // namespace
