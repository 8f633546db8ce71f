// The installer: the layout and registry of a new machine, the country trees
// against the files they name, and what a second run keeps and refreshes.
#include "entorno_prueba.h"
#include "espera.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves it to the program to declare this variable; posix_spawn below hands it on, so that
// the child gets the test's own environment.
extern char** environ;

namespace {
namespace fs = std::filesystem;
namespace reg = platform::registry;
using platform::encoding::fromUtf8;

// Relative to LOCAL_MACHINE. The path is plain ASCII, so it goes to the registry without fromUtf8;
// a key with accents below it needs the conversion.
const char* const PAISES = "Software\\Castamar\\Mirasol\\Paises";

// A text value as UTF-8, or "<falta>".
std::string texto(reg::Key raiz, std::string_view clave, std::string_view valor) {
    // "<falta>" keeps a value that could not be read apart from one that is empty, so a check
    // against it accepts an empty text. The conversion at the end lets the result be compared with
    // the UTF-8 literals of the tests.
    std::string t;
    if (!reg::readString(raiz, clave, valor, &t))
        return "<falta>";
    return platform::encoding::toUtf8(t);
}

// The names of a key's subkeys (or, with `deValores`, of its values), in order.
std::vector<std::string> subclaves(reg::Key raiz, std::string_view ruta, bool deValores = false) {
    // The order is the registry's own, and the comparisons with the whole list of countries below
    // count on it.
    return deValores ? reg::valueNames(raiz, ruta) : reg::subkeyNames(raiz, ruta);
}

std::string contenido(const fs::path& fichero) {
    // Binary mode, since the callers index and compare raw bytes. A file that does not open gives
    // an empty string, which the two header checks below refuse by its size.
    std::ifstream in(fichero, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Bits per pixel of a Windows bitmap file, 0 when it is not one.
int bitsDeBmp(const fs::path& fichero) {
    auto b = contenido(fichero);
    // 54 bytes are the 14 of the file header and the 40 of the information header, so the reads at
    // 28 and 29 stay inside.
    if (b.size() < 54 || b.compare(0, 2, "BM") != 0)
        return 0;
    // The depth is a little-endian 16-bit field: bytes 0x18 0x00 give 24. The casts keep a byte
    // above 0x7f from being sign-extended where char is signed.
    return static_cast<uint8_t>(b[28]) | static_cast<uint8_t>(b[29]) << 8;
}

// Whether an icon file holds a 16x16 and a 32x32 image.
bool esIcono(const fs::path& fichero) {
    auto b = contenido(fichero);
    // The header has six bytes: a zero word, the type word (1 for icons) and the number of images.
    // The length 4 is spelled out because the string constructor would otherwise stop at the first
    // NUL and give an empty string.
    if (b.size() < 6 || b.compare(0, 4, std::string("\0\0\1\0", 4)) != 0)
        return false;
    bool con16 = false, con32 = false;
    // The entries follow the header, 16 bytes each with the width first. Besides the count in the
    // header, the loop asks that the whole entry lie in the file: the second one (i = 1) needs 6 +
    // 16 + 16 = 38 bytes.
    for (size_t i = 0; i < static_cast<uint8_t>(b[4]) && 6 + 16 * i + 16 <= b.size(); ++i) {
        int ancho = static_cast<uint8_t>(b[6 + 16 * i]);
        con16 |= ancho == 16;
        con32 |= ancho == 32;
    }
    return con16 && con32;
}

// The host file of a path relative to C:\castamar ("ayuda\es\atr.hlp").
fs::path enInstalacion(const fs::path& raiz, std::string relativa) {
    // The argument is a copy, changed in place. On the host a backslash is an ordinary character
    // of a file name, so without this step "html\dir.htm" would be one name and not a folder and a
    // file.
    for (auto& c : relativa)
        if (c == '\\')
            c = '/';
    return raiz / "c/castamar" / relativa;
}

// The walk by which the library decides that TCP/IP is bound to the dial-up
// adapter: every device of Enum\Root whose driver key's AdapterName is
// "MS$PPP" and whose Bindings hold a value starting with "MSTCP".
bool adaptadorConTcp() {
    // Two levels lie under Enum\Root, the class and then the device; one device that meets all the
    // conditions is enough.
    for (const auto& clase : subclaves(reg::LOCAL_MACHINE, "Enum\\Root"))
        for (const auto& equipo : subclaves(reg::LOCAL_MACHINE, "Enum\\Root\\" + clase)) {
            std::string dispositivo = "Enum\\Root\\" + clase + "\\" + equipo;
            std::string driver, adaptador;
            // Driver holds the rest of a path under the Class key, so a device without it leads to
            // no adapter and is passed over.
            if (!reg::readString(reg::LOCAL_MACHINE, dispositivo, "Driver", &driver))
                continue;
            if (!reg::readString(reg::LOCAL_MACHINE,
                                 "System\\CurrentControlSet\\Services\\Class\\" + driver,
                                 "AdapterName", &adaptador) ||
                adaptador != "MS$PPP")
                continue;
            // The names of the values count here, not their data. Comparing five characters
            // accepts "MSTCP\0000" and any other ending, and a shorter name simply compares
            // unequal.
            for (const auto& v : subclaves(reg::LOCAL_MACHINE, dispositivo + "\\Bindings", true))
                if (v.compare(0, 5, "MSTCP") == 0)
                    return true;
        }
    return false;
}

// One machine installed for the tests that only look at it.
class InstalacionNueva : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test but calls this once, before the first, so the
    // installer runs once and the tests share its result. A test that changed the machine would
    // change what the later ones see.
    static void SetUpTestSuite() {
        maquina_ = std::make_unique<prueba::MaquinaTemporal>();
        maquina_->instalar();
    }
    // Ends the machine's life with the suite instead of leaving it to the destruction of statics
    // at exit.
    static void TearDownTestSuite() { maquina_.reset(); }
    // A test may make a machine of its own, which points the process at it.
    void SetUp() override { platform::machine::setRoot(raiz()); }
    // Usable between SetUpTestSuite and TearDownTestSuite; outside them the pointer is null.
    const fs::path& raiz() const { return maquina_->raiz(); }

private:
    static inline std::unique_ptr<prueba::MaquinaTemporal> maquina_;
};

TEST_F(InstalacionNueva, CarpetasEnlacesYProgramas) {
    for (const char* carpeta :
         {"c/WINDOWS/SYSTEM", "c/WINDOWS/TEMP", "c/castamar/iconos", "c/castamar/bitmaps",
          "c/castamar/html", "c/Archivos de programa", "d", "run"})
        EXPECT_TRUE(fs::is_directory(raiz() / carpeta)) << carpeta;
    // read_symlink gives the text of the link and not what it leads to, so the host needs no
    // /dev/ttyS0. "../c" is relative to the folder of the links and stays right if the whole
    // machine is moved. The first pair names its type so that the list can be deduced from it.
    for (auto [enlace, destino] :
         {std::pair{"c:", "../c"}, {"d:", "../d"}, {"z:", "/"}, {"com1", "/dev/ttyS0"}})
        EXPECT_EQ(fs::read_symlink(raiz() / "unidades" / enlace), destino) << enlace;
    // This one does go through the link, and so proves that "../c" leads to the machine's own C:
    // folder.
    EXPECT_TRUE(fs::is_directory(raiz() / "unidades/c:/castamar"));

    // The platform library is always built; it goes to C:\WINDOWS\SYSTEM.
    auto copia = raiz() / "c/WINDOWS/SYSTEM/libmirasol-plataforma.so";
    EXPECT_EQ(contenido(copia), contenido(prueba::programa("libmirasol-plataforma.so")));
    EXPECT_EQ(fs::status(copia).permissions(),
              fs::status(prueba::programa("libmirasol-plataforma.so")).permissions());
    EXPECT_TRUE(esIcono(raiz() / "c/castamar/iconos/mirasol.ico"));
    EXPECT_TRUE(fs::is_regular_file(raiz() / "c/castamar/html/dir.htm"));
}

// Whether readelf lists debugging sections in a file.
bool conDepuracion(const fs::path& fichero) {
    std::string secciones;
    // The exit code is not looked at: a run whose output names no such section counts as "no
    // debugging sections". The space before ".debug_" ties the match to the start of a section
    // name.
    prueba::ejecutarPrograma({"/usr/bin/readelf", "-S", "-W", fichero.string()}, &secciones);
    return secciones.find(" .debug_") != std::string::npos;
}

// A machine does not copy the build's debugging sections: a shared object is
// the build's file (a hard link), a program a stripped copy of its own (it
// must be able to run while the build's is replaced, and to know its own
// Windows path).
TEST_F(InstalacionNueva, ModulosEnlazadosYProgramasDespojados) {
    auto programas = prueba::programasDe(raiz());
    // Without a lower bound an empty list would let the loop below pass with nothing checked.
    ASSERT_GE(programas.size(), 18u);
    for (const auto& programa : programas) {
        auto nombre = programa.filename();
        bool modulo = programa.extension() != ".exe";
        // equivalent compares device and inode, not contents. The one comparison covers both
        // rules: true is expected for a shared object and false for an .exe, where a link to the
        // build's file would be an error.
        EXPECT_EQ(fs::equivalent(programa, prueba::programa(nombre)), modulo) << nombre;
        if (modulo || MIRASOL_PRUEBA_SANEADA)
            continue;
        EXPECT_FALSE(conDepuracion(programa)) << nombre;
        // The size must shrink only if there was something to take out; a build made without
        // debugging information may give a copy as large as its source.
        if (conDepuracion(prueba::programa(nombre))) {
            EXPECT_LT(fs::file_size(programa), fs::file_size(prueba::programa(nombre))) << nombre;
        }
        EXPECT_EQ(fs::status(programa).permissions(),
                  fs::status(prueba::programa(nombre)).permissions());
    }
}

TEST_F(InstalacionNueva, ClavesDelSistema) {
    reg::Key clave = 0;
    // The existence of the key is what counts, so it is opened and closed again with no value
    // read.
    ASSERT_EQ(reg::openKey(reg::LOCAL_MACHINE,
                           "System\\CurrentControlSet\\Services\\RemoteAccess\\NetworkProvider",
                           &clave),
              reg::OK);
    reg::closeKey(clave);
    EXPECT_TRUE(adaptadorConTcp());

    struct Caso {
        reg::Key raiz;
        const char* clave;
        const char* valor;
        const char* esperado;
    };
    const char* modem = "System\\CurrentControlSet\\Services\\Class\\Modem\\0000";
    const char* tcp = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
    // The expected texts are UTF-8, as texto returns them; "Módem" thereby also checks that an
    // accent went into the registry in its encoding and comes back.
    const Caso casos[] = {
        {reg::LOCAL_MACHINE, modem, "DriverDesc", "Telvox 336 Fax Módem"},
        {reg::LOCAL_MACHINE, modem, "UserInit", "E0V1"},
        {reg::LOCAL_MACHINE, modem, "AttachedTo", "COM1"},
        {reg::LOCAL_MACHINE, tcp, "EnableDNS", "1"},
        {reg::LOCAL_MACHINE, tcp, "NameServer", "192.0.2.1,192.0.2.2"},
        {reg::LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir",
         "C:\\Archivos de programa"},
        {reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "mirasol", "C:\\castamar"},
        {reg::LOCAL_MACHINE, "Plataforma\\Unidades", "D", "cdrom"},
        {reg::LOCAL_MACHINE, "Plataforma\\Telefonia\\Ubicaciones\\1", "Nombre", "Casa"},
        {reg::LOCAL_MACHINE, "Plataforma\\Telefonia\\Ubicaciones\\1", "Prefijo", "91"},
        {reg::LOCAL_MACHINE, "Plataforma\\Telefonia\\Paises\\54", "PrefijoNacional", "0"},
        {reg::CURRENT_USER, "Control Panel\\International", "iCountry", "34"},
        {reg::CURRENT_USER, "Control Panel\\International", "sMonthAbbrev8", "ago"},
        {reg::CURRENT_USER, "Control Panel\\International", "sTimeFormat", "HH:mm:ss"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(texto(c.raiz, c.clave, c.valor), c.esperado) << c.clave << " " << c.valor;

    uint32_t n = 0;
    // These two are numbers and not texts, so they stay out of the table. The current location, 1,
    // is the one whose name and prefix the table checks, and its country, 34, is the same as the
    // user's iCountry.
    EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, "Plataforma\\Telefonia", "UbicacionActual", &n));
    EXPECT_EQ(n, 1u);
    EXPECT_TRUE(
        reg::readDword(reg::LOCAL_MACHINE, "Plataforma\\Telefonia\\Ubicaciones\\1", "Pais", &n));
    EXPECT_EQ(n, 34u);
}

// Every country tree has every value the client reads, and every file it
// names is installed.
TEST_F(InstalacionNueva, ArbolesDePais) {
    auto paises = subclaves(reg::LOCAL_MACHINE, PAISES);
    // The names are in text order, not numeric: "351" comes before "54".
    EXPECT_EQ(paises, (std::vector<std::string>{"34", "351", "54"}));
    EXPECT_EQ(texto(reg::LOCAL_MACHINE, std::string(PAISES) + "\\34\\general", "Pais"), "España");
    EXPECT_EQ(texto(reg::LOCAL_MACHINE, std::string(PAISES) + "\\34\\general", "TelefonoMirasol"),
              "900555010");

    // Counts the countries of each kind, so that the end of the test can tell that both outcomes
    // of the Ultramar rule were really met.
    int conAcceso = 0, sinAcceso = 0;
    for (const auto& pais : paises) {
        SCOPED_TRACE("país " + pais);
        std::string arbol = std::string(PAISES) + "\\" + pais;
        std::string general = arbol + "\\general";
        for (const char* v : {"Pais", "TelefonoMirasol", "UsuarioDirectorio", "UsuarioTelecarga",
                              "ActivarLE", "DesactivarLE", "ActivarCR", "DesactivarCR"})
            EXPECT_NE(texto(reg::LOCAL_MACHINE, general, v), "<falta>") << v;
        // Needs no check of its own for an absent value: "<falta>" names no icon file, and esIcono
        // then gives false.
        EXPECT_TRUE(
            esIcono(raiz() / "c/castamar/iconos" / texto(reg::LOCAL_MACHINE, general, "bandera")));
        uint32_t accInter = 2;
        EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, general, "AccInter", &accInter));
        (accInter == 1 ? conAcceso : sinAcceso)++;

        std::string ayuda = texto(reg::LOCAL_MACHINE, arbol + "\\help", "mirasol");
        // Splits the list at each ';'. With "a;b" the pieces are [0,1) and [2,3), and then inicio
        // = 4 passes the size 3 and ends the loop. The last piece has no ';' after it, so npos is
        // cut down to the size. An empty value or a final ';' yields an empty name, which leads to
        // the folder itself and fails as a regular file.
        for (size_t inicio = 0; inicio <= ayuda.size();) {
            auto fin = std::min(ayuda.find(';', inicio), ayuda.size());
            auto fichero = ayuda.substr(inicio, fin - inicio);
            EXPECT_TRUE(fs::is_regular_file(enInstalacion(raiz(), fichero))) << fichero;
            inicio = fin + 1;
        }

        for (auto [valor, bits] :
             {std::pair{"msl200", 24}, {"acerca", 24}, {"msl16", 4}, {"acerca16", 4}}) {
            // The registry holds the name without its extension. An absent value becomes
            // "<falta>.bmp", for which bitsDeBmp gives 0, so it fails here too.
            auto fichero = texto(reg::LOCAL_MACHINE, arbol + "\\bitmaps", valor) + ".bmp";
            EXPECT_EQ(bitsDeBmp(enInstalacion(raiz(), "bitmaps\\" + fichero)), bits) << fichero;
        }

        auto predefinidas = subclaves(reg::LOCAL_MACHINE, arbol + "\\ConexionesPredefinidas");
        // Keeps the loop below from passing because there was nothing to go through.
        EXPECT_FALSE(predefinidas.empty());
        for (const auto& nombre : predefinidas) {
            std::string conexion = arbol + "\\ConexionesPredefinidas\\" + nombre;
            for (const char* v : {"identidad", "clave", "telefono"})
                EXPECT_NE(texto(reg::LOCAL_MACHINE, conexion, v), "<falta>") << nombre << v;
            EXPECT_TRUE(esIcono(raiz() / "c/castamar/iconos" /
                                texto(reg::LOCAL_MACHINE, conexion, "icono")))
                << nombre;
            uint32_t dns = 0; // 127.77.0.1, its octets in storage order
            EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, conexion, "dns", &dns));
            // In memory the octets are 7f 4d 00 01 (127, 77, 0, 1); read as a little-endian number
            // they give 0x01004d7f.
            EXPECT_EQ(dns, 0x01004d7fu) << nombre;
        }

        EXPECT_EQ(texto(reg::LOCAL_MACHINE, arbol + "\\ip", "mirasol"), "127.77.0.1");
        for (const char* v : {"directorio", "telecarga"}) {
            auto url = texto(reg::LOCAL_MACHINE, arbol + "\\servicios", v);
            // Stops the test before the scheme is cut off. What follows the five characters is a
            // file of the html folder: "file:telecarga.htm" stands for html\telecarga.htm.
            ASSERT_EQ(url.compare(0, 5, "file:"), 0) << url;
            EXPECT_TRUE(fs::is_regular_file(enInstalacion(raiz(), "html\\" + url.substr(5))));
        }

        auto ultramar = subclaves(reg::LOCAL_MACHINE, arbol + "\\Ultramar");
        // Holds in both directions: a country with AccInter 1 must have at least one destination,
        // and any other must have none.
        EXPECT_EQ(ultramar.empty(), accInter != 1);
        for (const auto& destino : ultramar) {
            std::string clave = arbol + "\\Ultramar\\" + destino;
            EXPECT_NE(texto(reg::LOCAL_MACHINE, clave, "NumeroTelefono"), "<falta>") << destino;
            EXPECT_TRUE(
                esIcono(raiz() / "c/castamar/iconos" / texto(reg::LOCAL_MACHINE, clave, "icono")))
                << destino;
        }
    }
    EXPECT_GT(conAcceso, 0);
    EXPECT_GT(sinAcceso, 0);
    // The whole path is converted because the last key has accents; the registry's names are not
    // in UTF-8.
    EXPECT_EQ(texto(reg::LOCAL_MACHINE,
                    fromUtf8(std::string(PAISES) + "\\34\\Ultramar\\Francia\\Compañías"),
                    "Telalfa"),
              "0800555035");
}

// The installed registry survives the editor's text form unchanged: the
// export of a machine, imported into an empty one, exports to the same bytes.
TEST_F(InstalacionNueva, ExportarReimportarYExportarDaLosMismosBytes) {
    // Making this machine points the process at it, while raiz() is still the one shared by the
    // suite. The editor gets its machine by --maquina each time, so neither run depends on that.
    prueba::MaquinaTemporal vacia;
    auto primera = vacia.raiz() / "primera.reg", segunda = vacia.raiz() / "segunda.reg";
    auto editor = prueba::programa("mirasol-reg").string();
    std::string salida;
    ASSERT_EQ(
        prueba::ejecutarPrograma({editor, "--maquina", raiz(), "exportar", "-o", primera}, &salida),
        0)
        << salida;
    ASSERT_EQ(
        prueba::ejecutarPrograma({editor, "--maquina", vacia.raiz(), "importar", primera}, &salida),
        0)
        << salida;
    ASSERT_EQ(prueba::ejecutarPrograma(
                  {editor, "--maquina", vacia.raiz(), "exportar", "-o", segunda}, &salida),
              0)
        << salida;
    auto texto = contenido(primera);
    // Looks for the accented key in the registry's encoding, with the bracket that closes its
    // header. Without this check, two exports that both lacked the key would still be equal.
    EXPECT_NE(texto.find(fromUtf8("\\Paises\\34\\Ultramar\\Francia\\Compañías]")),
              std::string::npos);
    EXPECT_EQ(contenido(segunda), texto);
}

// What belongs to the user survives a second run; what belongs to the
// installation comes back as the data says.
TEST(Reinstalacion, ConservaLoDelUsuarioYRenuevaLaInstalacion) {
    prueba::MaquinaTemporal maquina;
    maquina.instalar();
    const auto& raiz = maquina.raiz();
    std::string general = "Software\\Castamar\\Mirasol\\general";
    std::string espana = std::string(PAISES) + "\\34\\general";
    std::string internacional = "Control Panel\\International";

    // The user's and the programs' own data.
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, internacional, "iCountry", "351"), reg::OK);
    reg::Key clave = 0;
    ASSERT_EQ(reg::openKey(reg::CURRENT_USER, internacional, &clave), reg::OK);
    ASSERT_EQ(reg::deleteValue(clave, "sTimeFormat"), reg::OK);
    reg::closeKey(clave);
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER,
                               fromUtf8("Software\\Castamar\\Mirasol\\conexiones\\Mía"), "telefono",
                               "900555099"),
              reg::OK);
    // This key also holds a value of the installer's, "mirasol", so the second run has to write
    // value by value and cannot replace the key as a whole.
    ASSERT_EQ(reg::writeDword(reg::LOCAL_MACHINE, general, "hwndInicio", 77), reg::OK);
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\ip", "dnsGuardado",
                               "192.0.2.1,192.0.2.2"),
              reg::OK);
    const uint8_t registro[] = {0xe8, 0x06, 0, 0};
    ASSERT_EQ(reg::createKey(reg::LOCAL_MACHINE, "Plataforma\\AccesoRemoto\\Agenda\\---mirasol---",
                             &clave),
              reg::OK);
    ASSERT_EQ(reg::setValue(clave, "Entrada", reg::REG_BINARY, registro, sizeof registro), reg::OK);
    reg::closeKey(clave);
    std::ofstream(raiz / "c/castamar/diario.msl", std::ios::binary) << "sesiones";
    // create_symlink throws if the name is already taken, so the installed link goes first. The
    // new target need not exist, since only the text of the link is compared later.
    fs::remove(raiz / "unidades/com1");
    fs::create_symlink("/dev/pts/77", raiz / "unidades/com1");
    // The modems as the modem panel left them.
    std::string modems = "System\\CurrentControlSet\\Services\\Class\\Modem\\";
    // Modem 0000 is the installed one with its UserInit changed from "E0V1"; 0001 is one that the
    // user added. Both must stay as they are.
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, modems + "0000", "UserInit", "X3"), reg::OK);
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, modems + "0001", "DriverDesc", "Otro"), reg::OK);

    // The installation's part, changed or added behind the installer's back.
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, espana, "TelefonoMirasol", "1"), reg::OK);
    // Country 99 is not in the data. It can go only if the run clears the tree of countries before
    // it writes, since writing the known ones over it would leave it there.
    ASSERT_EQ(reg::writeString(reg::LOCAL_MACHINE, std::string(PAISES) + "\\99\\general", "Pais",
                               "Ninguno"),
              reg::OK);
    std::ofstream(raiz / "c/castamar/html/dir.htm") << "estropeado";

    maquina.instalar();

    EXPECT_EQ(texto(reg::CURRENT_USER, internacional, "iCountry"), "351");
    EXPECT_EQ(texto(reg::CURRENT_USER, internacional, "sTimeFormat"), "HH:mm:ss");
    EXPECT_EQ(texto(reg::CURRENT_USER, fromUtf8("Software\\Castamar\\Mirasol\\conexiones\\Mía"),
                    "telefono"),
              "900555099");
    uint32_t hwnd = 0;
    EXPECT_TRUE(reg::readDword(reg::LOCAL_MACHINE, general, "hwndInicio", &hwnd));
    EXPECT_EQ(hwnd, 77u);
    EXPECT_EQ(texto(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\ip", "dnsGuardado"),
              "192.0.2.1,192.0.2.2");
    uint8_t leido[8] = {};
    // The size goes in as the room in the buffer and comes back as the length of the value. Eight
    // bytes for a value of four leave room to notice one that had grown.
    uint32_t tam = sizeof leido;
    ASSERT_EQ(
        reg::openKey(reg::LOCAL_MACHINE, "Plataforma\\AccesoRemoto\\Agenda\\---mirasol---", &clave),
        reg::OK);
    EXPECT_EQ(reg::queryValue(clave, "Entrada", nullptr, leido, &tam), reg::OK);
    reg::closeKey(clave);
    EXPECT_EQ(std::vector<uint8_t>(leido, leido + tam),
              std::vector<uint8_t>(registro, registro + sizeof registro));
    EXPECT_EQ(contenido(raiz / "c/castamar/diario.msl"), "sesiones");
    EXPECT_EQ(fs::read_symlink(raiz / "unidades/com1"), "/dev/pts/77");
    EXPECT_EQ(texto(reg::LOCAL_MACHINE, modems + "0000", "UserInit"), "X3");
    EXPECT_EQ(texto(reg::LOCAL_MACHINE, modems + "0001", "DriverDesc"), "Otro");

    EXPECT_EQ(texto(reg::LOCAL_MACHINE, espana, "TelefonoMirasol"), "900555010");
    EXPECT_EQ(subclaves(reg::LOCAL_MACHINE, PAISES), (std::vector<std::string>{"34", "351", "54"}));
    // The damaged page is compared with the installer's data folder, the source it must have been
    // copied from again.
    EXPECT_EQ(contenido(raiz / "c/castamar/html/dir.htm"),
              contenido(fs::path(DATOS_INSTALACION) / "html/dir.htm"));
}

// A program that is running is replaced by the new build, not refused.
TEST(Reinstalacion, SustituyeUnProgramaEnMarcha) {
    prueba::MaquinaTemporal maquina;
    auto bin = maquina.raiz() / "bin";
    fs::create_directories(bin);
    // A system program that does nothing but wait plays the part of the client, so that it is sure
    // to be running when the second installation comes. The content checks count on the installer
    // leaving its bytes as they are.
    fs::copy_file("/bin/sleep", bin / "mirasol.exe");
    maquina.instalar({"--bin", bin.string()});
    auto instalado = maquina.raiz() / "c/castamar/mirasol.exe";
    ASSERT_EQ(contenido(instalado), contenido("/bin/sleep"));

    std::string programa = instalado.string();
    // posix_spawn takes pointers to non-const characters, hence the string of its own for the path
    // and the cast for the argument.
    char* argv[] = {programa.data(), const_cast<char*>("30"), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno; 0 is success.
    ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    // Once the program runs from the file, writing into it fails (ETXTBSY).
    std::error_code e;
    // The link in /proc shows the installed file once the child has executed it. The form with an
    // error code is used so that a failed read counts as "not yet" and does not throw.
    prueba::esperarCondicion(
        [&] { return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", e) == instalado; },
        10000);

    // This copy can be overwritten while the program runs because the installed .exe is a file of
    // its own and not a link to it.
    fs::copy_file("/bin/true", bin / "mirasol.exe", fs::copy_options::overwrite_existing);
    // Writing into the running file would fail, so the installer has to put a new file under the
    // name; the process goes on with the old one.
    EXPECT_NO_THROW(maquina.instalar({"--bin", bin.string()}));
    EXPECT_EQ(contenido(instalado), contenido("/bin/true"));
    EXPECT_NE(fs::status(instalado).permissions() & fs::perms::owner_exec, fs::perms::none);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A machine of the earlier installers held whole copies of the build's
// files, with the build's modification times: the next run links and strips
// them, and the machine still runs (its own program answers).
TEST(Reinstalacion, LasCopiasEnterasDeAntesSeEnlazanYSeDespojan) {
    prueba::MaquinaTemporal maquina;
    maquina.instalar();
    auto instalacion = maquina.raiz() / "c/castamar";
    // One program and two shared objects, to cover both treatments.
    for (const char* nombre : {"mirasol.exe", "mslvent.dll", "mirasol.dll"}) {
        fs::remove(instalacion / nombre);
        fs::copy_file(prueba::programa(nombre), instalacion / nombre);
        // With equal times, a run that judged by the date alone would take the copies for current
        // and leave them whole.
        fs::last_write_time(instalacion / nombre, fs::last_write_time(prueba::programa(nombre)));
    }
    maquina.instalar();
    EXPECT_TRUE(fs::equivalent(instalacion / "mslvent.dll", prueba::programa("mslvent.dll")));
    EXPECT_TRUE(fs::equivalent(instalacion / "mirasol.dll", prueba::programa("mirasol.dll")));
    if (!MIRASOL_PRUEBA_SANEADA) {
        EXPECT_FALSE(conDepuracion(instalacion / "mirasol.exe"));
    }
    std::string salida;
    // The expected 1 is the program's own exit code for these arguments. If env could not start it
    // the code would be 126 or 127, so this also proves that the stripped file still loads. The
    // offscreen platform lets Qt run without a display.
    EXPECT_EQ(
        prueba::ejecutarPrograma({"/usr/bin/env", "MIRASOL_MAQUINA=" + maquina.raiz().string(),
                                  "QT_QPA_PLATFORM=offscreen",
                                  (instalacion / "mirasol.exe").string(), "CPI", "C:\\"},
                                 &salida),
        1)
        << salida;
}

// Where no hard link can be made (a machine on another file system than the
// build's: /dev/shm is in memory), a shared object is a stripped copy too.
TEST(Reinstalacion, SinEnlacePosibleLosModulosSonCopiasDespojadas) {
    std::error_code e;
    struct stat memoria {
    }, construccion{};
    // A hard link cannot cross file systems, so the test has a meaning only if the two device
    // numbers differ.
    if (::stat("/dev/shm", &memoria) != 0 ||
        ::stat(prueba::programa("mslvent.dll").c_str(), &construccion) != 0 ||
        memoria.st_dev == construccion.st_dev)
        GTEST_SKIP() << "no other file system to install into";
    // mkdtemp writes the name it chose over the six X's, so the string must be writable and holds
    // the real path afterwards.
    std::string plantilla = "/dev/shm/mirasol-prueba-XXXXXX";
    ASSERT_TRUE(::mkdtemp(plantilla.data()));
    // Removes the folder however the test ends, since a failed ASSERT returns at once. The pointer
    // is not used, it only has to be non-null for the deleter to run. The error code keeps
    // remove_all from throwing out of a destructor.
    std::unique_ptr<void, std::function<void(void*)>> borrar(
        plantilla.data(), [&](void*) { fs::remove_all(plantilla, e); });
    fs::path raiz = plantilla;
    std::string salida;
    ASSERT_EQ(prueba::ejecutarPrograma(
                  {prueba::programa("mirasol-instalar"), "--maquina", raiz.string()}, &salida),
              0)
        << salida;
    fs::path copia = raiz / "c/castamar/mslvent.dll";
    EXPECT_FALSE(fs::equivalent(copia, prueba::programa("mslvent.dll")));
    if (!MIRASOL_PRUEBA_SANEADA) {
        EXPECT_FALSE(conDepuracion(copia));
        EXPECT_LT(fs::file_size(copia), fs::file_size(prueba::programa("mslvent.dll")));
    }
    // The next run finds it up to date and leaves it.
    auto antes = fs::last_write_time(copia);
    // The inode tells whether the file was replaced, even by a copy with the same date; the time
    // tells whether it was written in place. Both must stay the same.
    struct stat a {};
    ::stat(copia.c_str(), &a);
    ASSERT_EQ(prueba::ejecutarPrograma(
                  {prueba::programa("mirasol-instalar"), "--maquina", raiz.string()}),
              0);
    struct stat b {};
    ::stat(copia.c_str(), &b);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(fs::last_write_time(copia), antes);
}

TEST(Demo, AjustesDelUsuarioSoloDondeFaltan) {
    prueba::MaquinaTemporal maquina;
    maquina.instalar({"--demo"});
    std::string general = "Software\\Castamar\\Mirasol\\general";
    EXPECT_EQ(texto(reg::CURRENT_USER, general, "paisActualMirasol"), "34");
    EXPECT_EQ(texto(reg::CURRENT_USER, general, "paisAnteriorW95"), "34");
    EXPECT_EQ(texto(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\ip", "mirasol"), "127.77.0.1");
    EXPECT_EQ(texto(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\servicios", "telecarga"),
              "file:telecarga.htm");

    // The user picks another country after the first run; the second must not bring back "34".
    ASSERT_EQ(reg::writeString(reg::CURRENT_USER, general, "paisActualMirasol", "351"), reg::OK);
    maquina.instalar({"--demo"});
    EXPECT_EQ(texto(reg::CURRENT_USER, general, "paisActualMirasol"), "351");
}

TEST(Errores, OpcionesYDatosQueFaltan) {
    prueba::MaquinaTemporal maquina;
    auto vacia = maquina.raiz() / "vacia";
    fs::create_directories(vacia);
    struct Caso {
        // Added after --maquina and its folder, so that an installer that wrongly accepted them
        // would work on the temporary machine.
        std::vector<std::string> opciones;
        int codigo;
        const char* texto;
    };
    const Caso casos[] = {
        {{"--sin-sentido"}, 2, "opción no válida: --sin-sentido"},
        {{"--datos", vacia.string()}, 1, "no hay ficheros .reg"},
    };
    for (const auto& c : casos) {
        std::vector<std::string> argv = {prueba::programa("mirasol-instalar"), "--maquina",
                                         maquina.raiz()};
        argv.insert(argv.end(), c.opciones.begin(), c.opciones.end());
        std::string salida;
        // Code 2 is for a command line that is not understood, 1 for a run that could not be done
        // with the data it was given.
        EXPECT_EQ(prueba::ejecutarPrograma(argv, &salida), c.codigo) << c.opciones[0];
        EXPECT_NE(salida.find(c.texto), std::string::npos) << salida;
    }
}

} // namespace
