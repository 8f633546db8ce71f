// _mirasol.exe as the user starts it, on an X server of its own (with and
// without a window manager), in a machine whose mirasol.exe is the stand-in
// main program: one launcher at a time, no splash while the main program
// runs, the failure box, the main program's first tick, the end when the
// main program ends or closes the splash. A screenshot of the splash goes to
// build/capturas/.
#include "espera.h"
#include "maquina_lanzador.h"
#include "platform/registry.h"
#include "platform/window.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <xcb/xcb.h>

extern char** environ;

namespace {

namespace pw = platform::window;
namespace fs = std::filesystem;

// A started program, killed at the end of the test if it is still there.
struct Programa {
    pid_t pid = 0;
    std::optional<int> codigo;

    explicit Programa(const fs::path& ruta, const std::string& modo) {
        ::setenv("MIRASOL_SUPLENTE", modo.c_str(), 1);
        std::string r = ruta;
        char* argv[] = {r.data(), nullptr};
        if (::posix_spawn(&pid, r.c_str(), nullptr, nullptr, argv, environ) != 0)
            pid = 0;
    }
    // Ended within `ms`; its exit code in `codigo`.
    bool esperar(int ms) {
        if (codigo)
            return true;
        int estado = 0;
        bool fin =
            prueba::esperarCondicion([&] { return ::waitpid(pid, &estado, WNOHANG) == pid; }, ms);
        if (fin)
            codigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
        return fin;
    }
    ~Programa() {
        if (pid > 0 && !codigo) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

std::string variante() {
    const char* g = std::getenv("MIRASOL_GESTOR");
    return g && *g ? std::string("_") + g : std::string();
}

struct Geometria {
    int x = -1, y = -1, ancho = 0, alto = 0;
    bool operator==(const Geometria&) const = default;
};

// The whole screen into build/capturas/<nombre>[_openbox].png.
void captura(const std::string& nombre) {
    fs::path carpeta = prueba::programa("_mirasol.exe").parent_path().parent_path() / "capturas";
    fs::create_directories(carpeta);
    std::string orden =
        "import -window root '" + (carpeta / (nombre + variante() + ".png")).string() + "'";
    EXPECT_EQ(std::system(orden.c_str()), 0);
}

// The window's place on the screen (through any frame) and its size.
Geometria geometria(pw::Hwnd ventana) {
    Geometria g;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return g;
    }
    xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* medida = xcb_get_geometry_reply(c, xcb_get_geometry(c, ventana), nullptr);
    auto* sitio = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, ventana, raiz, 0, 0), nullptr);
    if (medida && sitio)
        g = {sitio->dst_x, sitio->dst_y, medida->width, medida->height};
    std::free(medida);
    std::free(sitio);
    xcb_disconnect(c);
    return g;
}

// The launcher's splash, once it is up: the handle it published.
pw::Hwnd esperarInicial() {
    pw::Hwnd h = 0;
    prueba::esperarCondicion([&] {
        h = prueba::MaquinaLanzador::inicio().value_or(0);
        return h != 0 && pw::isVisible(h);
    });
    return h;
}

// The stand-ins' windows.
std::vector<pw::Hwnd> suplentes() {
    std::vector<pw::Hwnd> v;
    for (pw::Hwnd w : pw::topLevelWindows())
        if (pw::title(w) == "Suplente de Mirasol")
            v.push_back(w);
    return v;
}

// Ends the stand-ins that the launchers left running (children of the
// launcher, not ours to wait for): gone once their windows are.
void cerrarSuplentes() {
    // Asked again while they last: a quit posted before a window's event
    // loop runs may be lost.
    EXPECT_TRUE(prueba::esperarCondicion([&] {
        auto v = suplentes();
        for (pw::Hwnd w : v)
            pw::post(w, pw::WM_QUIT, 0, 0);
        return v.empty();
    }));
}

class LanzadorX11 : public ::testing::Test {
protected:
    prueba::MaquinaLanzador maquina;
    fs::path lanzador = maquina.instalacion() / "_mirasol.exe";
};

TEST_F(LanzadorX11, SecondLauncherEndsAtOnceAndQuitEndsTheFirst) {
    Programa primero(lanzador, "esperar");
    pw::Hwnd inicial = esperarInicial();
    ASSERT_NE(inicial, 0u);
    EXPECT_EQ(pw::processOf(inicial), static_cast<uint32_t>(primero.pid));
    // Exactly the picture's size, centred on the 1024x768 screen.
    EXPECT_EQ(geometria(inicial), (Geometria{362, 294, 300, 180}));

    Programa segundo(lanzador, "esperar");
    ASSERT_TRUE(segundo.esperar(3000));
    EXPECT_EQ(segundo.codigo, 0);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), inicial);
    EXPECT_FALSE(primero.esperar(0));

    // A few squares in: the screenshot, with the stand-in's window (up since
    // the first tick; it does not close the splash) out of the way.
    ASSERT_TRUE(prueba::esperarCondicion([] { return !suplentes().empty(); }));
    for (pw::Hwnd w : suplentes())
        pw::show(w, pw::SW_MINIMIZE);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    captura("lanzador_pantalla");

    // The library's quit message, from another process.
    ASSERT_TRUE(pw::post(inicial, pw::WM_QUIT, 0, 0));
    ASSERT_TRUE(primero.esperar(5000));
    EXPECT_EQ(primero.codigo, 0);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    // The main program was released on the first tick and runs on.
    ASSERT_EQ(maquina.arranques().size(), 1u);
    cerrarSuplentes();
}

TEST_F(LanzadorX11, MainProgramRunsFromTheFirstTickAndClosesTheSplash) {
    long long desde = prueba::ahoraMs();
    Programa p(lanzador, "cerrar");
    ASSERT_TRUE(p.esperar(15000));
    EXPECT_EQ(p.codigo, 0);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    auto arranques = maquina.arranques();
    ASSERT_EQ(arranques.size(), 1u);
    // Held until the first one-second tick after the splash appeared.
    EXPECT_GE(arranques[0] - desde, 950);
}

TEST_F(LanzadorX11, EndsWithinAboutASecondOfTheMainProgramsEnd) {
    Programa p(lanzador, "salir");
    ASSERT_TRUE(p.esperar(15000));
    long long fin = prueba::ahoraMs();
    EXPECT_EQ(p.codigo, 0);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    auto arranques = maquina.arranques();
    ASSERT_EQ(arranques.size(), 1u);
    // The next tick sees it gone (a second), with a margin for a loaded machine.
    EXPECT_LE(fin - arranques[0], 2500);
}

TEST_F(LanzadorX11, RunningMainProgramGivesNoSplashAndAnotherInstance) {
    ASSERT_EQ(platform::registry::writeDword(platform::registry::LOCAL_MACHINE,
                                             "Software\\Castamar\\Mirasol\\general", "hwndInicio",
                                             1234),
              platform::registry::OK);
    Programa principal(maquina.instalacion() / "mirasol.exe", "esperar");
    ASSERT_TRUE(prueba::esperarCondicion([&] { return maquina.arranques().size() == 1; }));

    Programa p(lanzador, "esperar");
    ASSERT_TRUE(p.esperar(5000));
    EXPECT_EQ(p.codigo, 0);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    // The further instance runs at once.
    EXPECT_TRUE(prueba::esperarCondicion([&] { return maquina.arranques().size() == 2; }));
    // Both stand-ins' windows are up before they are asked to end.
    EXPECT_TRUE(prueba::esperarCondicion([&] { return suplentes().size() == 2; }));
    cerrarSuplentes();
    EXPECT_TRUE(principal.esperar(5000));
}

TEST(LanzadorX11SinPrincipal, MissingMainProgramShowsTheBoxAndEndsWithOne) {
    prueba::MaquinaLanzador maquina(false);
    Programa p(maquina.instalacion() / "_mirasol.exe", "esperar");
    std::optional<pw::Hwnd> caja;
    ASSERT_TRUE(prueba::esperarCondicion([&] {
        for (pw::Hwnd w : pw::windowsOfProcess(p.pid))
            if (pw::isVisible(w) && pw::title(w) == "Mirasol")
                caja = w;
        return caja.has_value();
    }));
    EXPECT_FALSE(p.esperar(300)); // the box waits for its user
    captura("lanzador_caja");
    ASSERT_TRUE(pw::post(*caja, pw::WM_CLOSE, 0, 0));
    ASSERT_TRUE(p.esperar(5000));
    EXPECT_EQ(p.codigo, 1);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
}

} // namespace
