// The host's desktop: the entry and icons that mirasol-instalar --escritorio
// writes (the installed entry with the build's command, validated by
// desktop-file-validate), the quoting of its Exec line, the main window's
// WM_CLASS that the entry names, and the command mirasol that the entry
// runs: it installs a machine that has none, and starts the machine's
// launcher (here with the stand-in main program, on the test's own X server).
#include "acceso_remoto.h"
#include "escritorio.h"
#include "espera.h"
#include "maquina.h"
#include "maquina_lanzador.h"
#include "platform/encoding.h"
#include "platform/window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace pw = platform::window;

std::string leer(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// desktop-file-validate's verdict: empty when the file is valid (it prints
// every error and warning, and exits 1 on errors).
std::string validar(const fs::path& entrada) {
    std::string salida;
    int codigo = prueba::ejecutarPrograma({"/usr/bin/desktop-file-validate", entrada}, &salida);
    return codigo == 0 ? salida : "exit " + std::to_string(codigo) + ": " + salida;
}

// The installed entry, the model of the user's.
fs::path modelo() {
    return fs::path(std::getenv("MIRASOL_FUENTES")) / "installation" / "escritorio" /
           instalar::NOMBRE_ENTRADA;
}

// The value of a key of the main group, or "<falta>".
std::string clave(const std::string& entrada, const std::string& nombre) {
    std::istringstream lineas(entrada);
    for (std::string l; std::getline(lineas, l);)
        if (l.starts_with(nombre + "="))
            return l.substr(nombre.size() + 1);
    return "<falta>";
}

// Width and height of a PNG file (its IHDR, big-endian at 16 and 20).
std::pair<int, int> ladosPng(const std::string& png) {
    if (png.size() < 24 || png.substr(1, 3) != "PNG")
        return {0, 0};
    auto entero = [&](size_t i) {
        return (uint8_t(png[i]) << 24) | (uint8_t(png[i + 1]) << 16) | (uint8_t(png[i + 2]) << 8) |
               uint8_t(png[i + 3]);
    };
    return {entero(16), entero(20)};
}

TEST(Escritorio, EntryValidatedAndIconsInTheTheme) {
    prueba::MaquinaTemporal maquina;
    fs::path datos = instalar::carpetaDatosUsuario();
    fs::path anteriores = datos / "applications";
    fs::create_directories(anteriores);
    // What an earlier installer wrote under the old desktop id goes; a file
    // of that name that is not its own stays.
    std::ofstream(anteriores / "mirasol.desktop")
        << "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Mirasol\n"
           "GenericName=Acceso a la red Mirasol\nExec=/viejo/mirasol\n";
    std::string salida;
    ASSERT_EQ(
        prueba::ejecutarPrograma({prueba::programa("mirasol-instalar"), "--escritorio"}, &salida),
        0)
        << salida;
    fs::path entrada = datos / "applications" / "es.castamar.Mirasol.desktop";
    EXPECT_EQ(salida, entrada.string() + "\n");
    EXPECT_EQ(validar(entrada), "");
    EXPECT_FALSE(fs::exists(anteriores / "mirasol.desktop"));

    // The installed entry, with the build's command and the test's machine
    // (not the default one, so the entry names it).
    std::string texto = leer(entrada), instalada = leer(modelo());
    fs::path orden = fs::absolute(prueba::programa("mirasol"));
    EXPECT_EQ(clave(texto, "Exec"),
              "env MIRASOL_MAQUINA=" + maquina.raiz().string() + " " + orden.string());
    EXPECT_EQ(clave(texto, "TryExec"), orden.string());
    EXPECT_TRUE(fs::exists(orden));
    for (const char* k : {"Name", "GenericName", "Comment", "Icon", "Categories", "StartupWMClass"})
        EXPECT_EQ(clave(texto, k), clave(instalada, k)) << k;
    EXPECT_EQ(clave(texto, "StartupWMClass"), "mirasol");
    EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'),
              std::count(instalada.begin(), instalada.end(), '\n'));

    fs::path tema = datos / "icons" / "hicolor";
    for (int n : instalar::TAMANOS_ICONO) {
        std::string t = std::to_string(n);
        EXPECT_EQ(ladosPng(leer(tema / (t + "x" + t) / "apps" / "mirasol.png")), std::pair(n, n))
            << t;
    }
    EXPECT_NE(leer(tema / "scalable" / "apps" / "mirasol.svg").find("<svg"), std::string::npos);

    // Written again, the same; and an earlier entry of someone else's stays.
    std::ofstream(anteriores / "mirasol.desktop") << "[Desktop Entry]\nName=Otro\n";
    ASSERT_EQ(prueba::ejecutarPrograma({prueba::programa("mirasol-instalar"), "--escritorio"}), 0);
    EXPECT_EQ(leer(entrada), texto);
    EXPECT_TRUE(fs::exists(anteriores / "mirasol.desktop"));
}

TEST(Escritorio, ExecArgumentsQuotedAndEscaped) {
    struct Caso {
        const char* argumento;
        const char* escrito;
    };
    const Caso casos[] = {
        {"/home/ana/mirasol/build/bin/mirasol", "/home/ana/mirasol/build/bin/mirasol"},
        {"/home/ana/Mis programas/mirasol", "\"/home/ana/Mis programas/mirasol\""},
        {"/tmp/a$b\"c`d", "\"/tmp/a\\\\$b\\\\\"c\\\\`d\""},
        {"/tmp/back\\slash", "\"/tmp/back\\\\\\\\slash\""},
        {"/tmp/100%", "/tmp/100%%"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(instalar::argumentoExec(c.argumento), c.escrito) << c.argumento;

    // An entry for the worst of them is still valid.
    fs::path carpeta = fs::temp_directory_path() / "escritorio-prueba";
    fs::create_directories(carpeta);
    fs::path entrada = carpeta / "mirasol.desktop";
    std::ofstream(entrada) << instalar::entradaEscritorio(
        leer(modelo()), "/tmp/Mis programas/a$b\"c`d\\e%", fs::path("/tmp/m\xC3\xA1quina 1"));
    EXPECT_EQ(validar(entrada), "");
}

// The main window of the real mirasol.exe, on the test's X server: its
// WM_CLASS (as xprop reads it) is the entry's StartupWMClass, so that a dock
// groups and pins it with the entry.
TEST(Escritorio, MainWindowClassIsTheEntrysStartupWMClass) {
    prueba::MaquinaTemporal maquina;
    maquina.instalar();
    ::setenv("MIRASOL_MAQUINA", maquina.raiz().c_str(), 1);
    // With the library's phonebook entry in place the first start asks nothing.
    prueba::escribirEntrada("---mirasol---", "modem",
                            platform::encoding::fromUtf8("Telvox 336 Fax Módem"));
    fs::path instalacion = maquina.raiz() / "c" / "castamar";
    std::string programa = (instalacion / "mirasol.exe").string();
    char* argv[] = {const_cast<char*>("C:\\castamar\\mirasol.exe"), nullptr};
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addchdir_np(&acciones, instalacion.c_str());
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, programa.c_str(), &acciones, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&acciones);

    std::optional<pw::Hwnd> principal;
    bool vista = prueba::esperarCondicion(
        [&] {
            for (pw::Hwnd w : pw::windowsOfProcess(static_cast<uint32_t>(pid)))
                if (pw::isVisible(w) && pw::title(w) == "Mirasol")
                    principal = w;
            return principal.has_value();
        },
        30000);
    std::string clase;
    if (vista)
        prueba::ejecutarPrograma({"/usr/bin/xprop", "-id", std::to_string(*principal), "WM_CLASS"},
                                 &clase);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_TRUE(vista);
    std::string esperada = clave(leer(modelo()), "StartupWMClass");
    EXPECT_EQ(clase, "WM_CLASS(STRING) = \"" + esperada + "\", \"" + esperada + "\"\n");
}

TEST(OrdenMirasol, InstallsAMachineThatHasNone) {
    prueba::MaquinaTemporal temporal;
    fs::path maquina = temporal.raiz() / "nueva";
    std::string salida;
    // Without a display it installs and then says what it lacks.
    int codigo = prueba::ejecutarPrograma({"/usr/bin/env", "-u", "DISPLAY",
                                           "MIRASOL_MAQUINA=" + maquina.string(),
                                           prueba::programa("mirasol")},
                                          &salida);
    EXPECT_EQ(codigo, 1) << salida;
    EXPECT_NE(salida.find("DISPLAY"), std::string::npos) << salida;
    EXPECT_TRUE(fs::exists(maquina / "registro.db"));
    EXPECT_TRUE(fs::exists(maquina / "c" / "castamar" / "_mirasol.exe"));
}

TEST(OrdenMirasol, StartsTheLauncherOfTheMachine) {
    prueba::MaquinaTemporal maquina;
    maquina.instalar({"--demo"});
    fs::path principal = maquina.raiz() / "c" / "castamar" / "mirasol.exe";
    fs::remove(principal);
    fs::copy_file(prueba::programaPrueba("principal_suplente"), principal);
    fs::path marca = maquina.raiz() / "marca";
    std::string salida;
    // The stand-in closes the splash once its window is up, as mirasol.exe does.
    int codigo = prueba::ejecutarPrograma({"/usr/bin/env", "MIRASOL_SUPLENTE=cerrar",
                                           "MIRASOL_SUPLENTE_MARCA=" + marca.string(),
                                           prueba::programa("mirasol")},
                                          &salida);
    EXPECT_EQ(codigo, 0) << salida;
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    std::string marcas = leer(marca);
    EXPECT_EQ(std::count(marcas.begin(), marcas.end(), '\n'), 1) << marcas;
    // The stand-in runs on; it ends with the display, or here.
    std::istringstream(marcas) >> codigo;
    ::kill(codigo, SIGTERM);
}

} // namespace
