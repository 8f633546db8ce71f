// The host's desktop: the entry and icons that mirasol-instalar --escritorio
// writes (validated by desktop-file-validate), the quoting of its Exec line,
// and the command mirasol that the entry runs: it installs a machine that has
// none, and starts the machine's launcher (here with the stand-in main
// program, on the test's own X server).
#include "escritorio.h"
#include "espera.h"
#include "maquina.h"
#include "maquina_lanzador.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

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

TEST(Escritorio, EntryValidatedAndIconsInTheTheme) {
    prueba::MaquinaTemporal maquina;
    std::string salida;
    ASSERT_EQ(
        prueba::ejecutarPrograma({prueba::programa("mirasol-instalar"), "--escritorio"}, &salida),
        0)
        << salida;
    fs::path datos = instalar::carpetaDatosUsuario();
    fs::path entrada = datos / "applications" / "mirasol.desktop";
    EXPECT_EQ(salida, entrada.string() + "\n");
    EXPECT_EQ(validar(entrada), "");

    std::string texto = leer(entrada);
    fs::path orden = fs::absolute(prueba::programa("mirasol"));
    // The test's machine is not the default one, so the entry names it.
    EXPECT_NE(texto.find("\nExec=env MIRASOL_MAQUINA=" + maquina.raiz().string() + " " +
                         orden.string() + "\n"),
              std::string::npos)
        << texto;
    EXPECT_NE(texto.find("\nIcon=mirasol\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(orden));

    for (int n : instalar::TAMANOS_ICONO) {
        std::string t = std::to_string(n);
        std::string png =
            leer(datos / "icons" / "hicolor" / (t + "x" + t) / "apps" / "mirasol.png");
        ASSERT_GE(png.size(), 24u) << t;
        EXPECT_EQ(png.substr(1, 3), "PNG");
        // IHDR: width and height, big-endian, at 16 and 20.
        auto entero = [&](size_t i) {
            return (uint8_t(png[i]) << 24) | (uint8_t(png[i + 1]) << 16) |
                   (uint8_t(png[i + 2]) << 8) | uint8_t(png[i + 3]);
        };
        EXPECT_EQ(entero(16), n);
        EXPECT_EQ(entero(20), n);
    }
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
    std::ofstream(entrada) << instalar::entradaEscritorio("/tmp/Mis programas/a$b\"c`d\\e%",
                                                          fs::path("/tmp/m\xC3\xA1quina 1"));
    EXPECT_EQ(validar(entrada), "");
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
