// The installed tree, as `cmake --install` makes it in a prefix of the
// test's own: where everything lands, the desktop entry and the AppStream
// data that the desktop tools accept, and the installed mirasol-instalar,
// which makes a whole machine from the prefix alone. And the Debian package
// that cpack makes of it, which lintian accepts.
#include "entorno_prueba.h"
#include "maquina.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

std::string leer(const fs::path& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The build installed into a fresh prefix.
fs::path instalarPrefijo() {
    fs::path prefijo = fs::temp_directory_path() / "prefijo";
    std::string salida;
    int codigo = prueba::ejecutarPrograma(
        {ORDEN_CMAKE, "--install", CONSTRUCCION, "--prefix", prefijo.string()}, &salida);
    if (codigo != 0)
        ADD_FAILURE() << "cmake --install: " << salida;
    return prefijo;
}

// A program's verdict: empty when it exits with 0, else its code and output.
std::string fallos(const std::vector<std::string>& argv) {
    std::string salida;
    int codigo = prueba::ejecutarPrograma(argv, &salida);
    return codigo == 0 ? "" : "exit " + std::to_string(codigo) + ": " + salida;
}

// The program files of a machine, relative to it.
std::set<std::string> programasDe(const fs::path& maquina) {
    std::set<std::string> r;
    for (const auto& f : prueba::programasDe(maquina))
        r.insert(fs::relative(f, maquina).string());
    return r;
}

TEST(Instalacion, WhereEverythingLandsAndTheDesktopFilesAreValid) {
    fs::path p = instalarPrefijo();
    for (const char* orden :
         {"mirasol", "mirasol-instalar", "mirasol-marcar", "mirasol-reg", "mirasol-red"})
        EXPECT_EQ(::access((p / "bin" / orden).c_str(), X_OK), 0) << orden;
    for (const char* fichero : {"lib/mirasol/mirasol.exe",
                                "lib/mirasol/mslvent.dll",
                                "lib/mirasol/mirasol.dll",
                                "lib/mirasol/_mirasol.exe",
                                "lib/mirasol/libmirasol-plataforma.so",
                                "share/mirasol/instalacion/mirasol.reg",
                                "share/mirasol/instalacion/demo/usuario.reg",
                                "share/mirasol/instalacion/html/dir.htm",
                                "share/mirasol/ayuda/es/mirasol.hlp",
                                "share/mirasol/dibujos/iconos/mirasol.ico",
                                "share/mirasol/dibujos/bitmaps/msl200_34.bmp",
                                "share/mirasol/dibujos/interfaz/semaforo.bmp",
                                "share/mirasol/red/demo.conf",
                                "share/icons/hicolor/scalable/apps/mirasol.svg",
                                "share/icons/hicolor/256x256/apps/mirasol.png",
                                "share/icons/hicolor/16x16/apps/mirasol.png",
                                "share/doc/mirasol/copyright",
                                "share/doc/mirasol/changelog.gz",
                                "share/man/man1/mirasol.1.gz",
                                "share/man/man1/mirasol-marcar.1.gz",
                                "share/man/man1/mirasol-reg.1.gz",
                                "share/bash-completion/completions/mirasol-marcar",
                                "share/bash-completion/completions/mirasol-reg"})
        EXPECT_TRUE(fs::is_regular_file(p / fichero)) << fichero;
    // The installed mirasol is the build's, with the version written in.
    std::string version;
    EXPECT_EQ(prueba::ejecutarPrograma({(p / "bin/mirasol").string(), "--version"}, &version), 0);
    EXPECT_EQ(version.rfind("mirasol (Mirasol) ", 0), 0u) << version;
    EXPECT_EQ(version.find('@'), std::string::npos) << version;

    fs::path entrada = p / "share/applications/es.castamar.Mirasol.desktop";
    EXPECT_EQ(fallos({"/usr/bin/desktop-file-validate", entrada.string()}), "");
    EXPECT_NE(leer(entrada).find("\nExec=mirasol\n"), std::string::npos);
    // --no-net: the validator checks no address on the network.
    EXPECT_EQ(fallos({"/usr/bin/appstreamcli", "validate", "--no-net",
                      (p / "share/metainfo/es.castamar.Mirasol.metainfo.xml").string()}),
              "");
    // The installed commands find the platform library in lib/mirasol: the
    // build tree's run path is not theirs any more.
    EXPECT_EQ(fallos({(p / "bin/mirasol-reg").string(), "--help"}), "");
    EXPECT_EQ(fallos({(p / "bin/mirasol-marcar").string(), "--help"}), "");
}

// The installed mirasol-instalar takes everything from the prefix: the same
// program files as a machine of the build, the shared objects linked to the
// installed ones, a main program that runs there, and a desktop entry that
// runs the installed command.
TEST(Instalacion, TheInstalledInstallerMakesAWholeMachine) {
    fs::path p = instalarPrefijo();
    prueba::MaquinaTemporal deLaConstruccion;
    deLaConstruccion.instalar({"--demo"});
    fs::path maquina = fs::temp_directory_path() / "instalada";
    std::string salida;
    ASSERT_EQ(prueba::ejecutarPrograma(
                  {(p / "bin/mirasol-instalar").string(), "--maquina", maquina.string(), "--demo"},
                  &salida),
              0)
        << salida;
    EXPECT_EQ(salida, "Máquina de demostración instalada en " + maquina.string() + "\n");

    auto programas = programasDe(maquina);
    EXPECT_EQ(programas, programasDe(deLaConstruccion.raiz()));
    for (const auto& programa : programas) {
        fs::path instalado = p / "lib/mirasol" / fs::path(programa).filename();
        bool modulo = programa.ends_with(".dll") || programa.ends_with(".so");
        EXPECT_EQ(fs::equivalent(maquina / programa, instalado), modulo) << programa;
    }
    EXPECT_EQ(leer(maquina / "c/castamar/html/dir.htm"),
              leer(p / "share/mirasol/instalacion/html/dir.htm"));
    EXPECT_EQ(leer(maquina / "c/castamar/ayuda/es/mirasol.hlp"),
              leer(p / "share/mirasol/ayuda/es/mirasol.hlp"));

    // The machine's mirasol.exe installs a CPI file, which the installed
    // dialler then lists.
    fs::path c = maquina / "c";
    fs::create_directories(c / "cpi");
    fs::copy_file(c / "castamar/iconos/cpi.ico", c / "cpi/prov.ico");
    std::ofstream(c / "cpi/a.cpi") << "NombreConexion=Banco CPI\r\nCpi=prov\r\n"
                                      "NombreUsuario=juan\r\nClave=secreta\r\nIcono=prov\r\n";
    std::string entorno = "MIRASOL_MAQUINA=" + maquina.string();
    EXPECT_EQ(fallos({"/usr/bin/env", entorno, (c / "castamar/mirasol.exe").string(), "CPI",
                      "C:\\cpi\\", "a.cpi"}),
              "");
    ASSERT_EQ(
        prueba::ejecutarPrograma(
            {"/usr/bin/env", entorno, (p / "bin/mirasol-marcar").string(), "listar"}, &salida),
        0)
        << salida;
    EXPECT_NE(salida.find("Banco CPI"), std::string::npos) << salida;

    ASSERT_EQ(
        prueba::ejecutarPrograma({(p / "bin/mirasol-instalar").string(), "--escritorio"}, &salida),
        0)
        << salida;
    std::string entrada = leer(salida.substr(0, salida.size() - 1));
    EXPECT_NE(entrada.find("\nTryExec=" + (p / "bin/mirasol").string() + "\n"), std::string::npos)
        << entrada;
}

TEST(Paquete, LintianAcceptsTheDebianPackage) {
    fs::path carpeta = fs::temp_directory_path() / "paquete";
    std::string salida;
    ASSERT_EQ(prueba::ejecutarPrograma({ORDEN_CPACK, "-G", "DEB", "--config",
                                        std::string(CONSTRUCCION) + "/CPackConfig.cmake", "-B",
                                        carpeta.string()},
                                       &salida),
              0)
        << salida;
    fs::path paquete;
    for (const auto& f : fs::directory_iterator(carpeta))
        if (f.path().extension() == ".deb")
            paquete = f.path();
    ASSERT_FALSE(paquete.empty()) << salida;

    ASSERT_EQ(
        prueba::ejecutarPrograma({"/usr/bin/dpkg-deb", "--contents", paquete.string()}, &salida),
        0);
    for (const char* fichero : {"./usr/bin/mirasol\n", "./usr/lib/mirasol/mirasol.exe\n",
                                "./usr/share/applications/es.castamar.Mirasol.desktop\n",
                                "./usr/share/icons/hicolor/scalable/apps/mirasol.svg\n"})
        EXPECT_NE(salida.find(fichero), std::string::npos) << fichero;
    ASSERT_EQ(prueba::ejecutarPrograma(
                  {"/usr/bin/dpkg-deb", "--field", paquete.string(), "Depends"}, &salida),
              0);
    EXPECT_NE(salida.find("libqt6widgets6"), std::string::npos) << salida;

    // Errors fail; warnings and notes are printed for whoever looks. The
    // programs of a sanitizer build find Clang's sanitizer runtime through a
    // run path to the compiler's own folder, which no package for users has.
    std::vector<std::string> lintian = {"/usr/bin/lintian", "--fail-on", "error"};
    if (MIRASOL_PRUEBA_SANEADA)
        lintian.insert(lintian.end(), {"--suppress-tags", "custom-library-search-path"});
    lintian.push_back(paquete.string());
    ASSERT_EQ(prueba::ejecutarPrograma(lintian, &salida), 0) << salida;
    std::cout << salida;
}

} // namespace
