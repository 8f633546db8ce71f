// The main function of every test program (compiled into each one, with the
// header that mirasol_add_test generates for it). Before GoogleTest runs, the
// program makes the environment it has under ctest, also when it is run by
// hand from any folder:
//  - the variables ctest sets for the test (the build's programs, the source
//    tree, the time scale, helper programs, the Qt platform) take the values
//    compiled in when they are unset;
//  - it gets a home of its own: HOME, the XDG_* folders and TMPDIR point into
//    a temporary folder that is removed when the program ends, so nothing of
//    the user's is read or written and the test's temporary files go with it;
//  - only X11 tests see a display, each its own: the others run with DISPLAY
//    and WAYLAND_DISPLAY removed, and an X11 test starts itself again under
//    con-x.sh (which starts an X server) unless it already runs under it.
#include "entorno_prueba.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if MIRASOL_PRUEBA_SANEADA
// Read by LeakSanitizer before main, so that a program run by hand needs no
// LSAN_OPTIONS either.
extern "C" const char* __lsan_default_suppressions() {
    return PRUEBA_SUPRESIONES_LSAN;
}
#endif

namespace {

std::filesystem::path casa;
pid_t creador = 0;

void borrarCasa() {
    // A forked child that ends through exit() must not take its parent's home.
    if (casa.empty() || ::getpid() != creador)
        return;
    std::error_code ignorado;
    std::filesystem::remove_all(casa, ignorado);
    casa.clear();
}

bool soloLista(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0 || std::strcmp(argv[i], "--help") == 0)
            return true;
    return false;
}

void valoresPorDefecto() {
    for (const char* const* v = PRUEBA_VARIABLES; *v; ++v) {
        std::string variable(*v);
        auto igual = variable.find('=');
        ::setenv(variable.substr(0, igual).c_str(), variable.substr(igual + 1).c_str(), 0);
    }
}

// con-x.sh names the display it started in MIRASOL_CON_X.
bool bajoSuServidor() {
    const char* propio = std::getenv("MIRASOL_CON_X");
    const char* display = std::getenv("DISPLAY");
    return propio && display && *display && std::strcmp(propio, display) == 0;
}

[[noreturn]] void ejecutarBajoServidor(int argc, char** argv) {
    std::string programa = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>(PRUEBA_CON_X), programa.data()};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execv(PRUEBA_CON_X, args.data());
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], PRUEBA_CON_X, std::strerror(errno));
    std::exit(127);
}

void casaPropia() {
    std::string plantilla =
        (std::filesystem::temp_directory_path() / "mirasol-casa-XXXXXX").string();
    if (!::mkdtemp(plantilla.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    casa = plantilla;
    creador = ::getpid();
    std::atexit(borrarCasa);
    const std::pair<const char*, const char*> carpetas[] = {
        {"HOME", "."},
        {"XDG_CONFIG_HOME", ".config"},
        {"XDG_DATA_HOME", ".local/share"},
        {"XDG_STATE_HOME", ".local/state"},
        {"XDG_CACHE_HOME", ".cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},
    };
    for (const auto& [variable, carpeta] : carpetas) {
        auto ruta = (casa / carpeta).lexically_normal();
        std::filesystem::create_directories(ruta);
        ::setenv(variable, ruta.c_str(), 1);
    }
    ::chmod((casa / "run").c_str(), 0700); // Qt refuses a runtime folder others can read
}

} // namespace

int main(int argc, char** argv) {
    if (PRUEBA_X11 && !bajoSuServidor() && !soloLista(argc, argv)) {
        valoresPorDefecto(); // con-x.sh reads some (the screen's size)
        ejecutarBajoServidor(argc, argv);
    }
    if (!PRUEBA_X11) {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        // Without a display only a platform that needs none can start.
        const char* qt = std::getenv("QT_QPA_PLATFORM");
        if (qt && std::strcmp(qt, "offscreen") != 0 && std::strcmp(qt, "minimal") != 0)
            ::unsetenv("QT_QPA_PLATFORM");
    }
    // Each test makes its own machine; a machine named from outside is not one.
    ::unsetenv("MIRASOL_MAQUINA");
    valoresPorDefecto();
    casaPropia();

    testing::InitGoogleTest(&argc, argv);
    int resultado = RUN_ALL_TESTS();
    borrarCasa();
    return resultado;
}
