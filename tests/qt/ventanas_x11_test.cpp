// Windows of another process on the X display: enumeration by title and
// process, hiding, restoring, minimising, lowering, activation, and the quit
// message that ends the other process. The other process is the Qt helper
// ventana_ayudante; the test itself uses only the platform's calls (and xcb
// to see which window the display says is active).
#include "espera.h"
#include "platform/encoding.h"
#include "platform/window.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace platform::window;

namespace {

// A variable set to the empty string counts as no manager, the same as one that is not set.
bool gestorDeVentanas() {
    const char* gestor = std::getenv("MIRASOL_GESTOR");
    return gestor && *gestor;
}

// The window the display says has the focus: the manager's active window
// when one runs, else the input focus.
Hwnd ventanaActiva() {
    // Asks the server over a connection of its own, so the answer does not depend on what the
    // platform's calls believe.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails; the error is read from it, and it still
    // has to be disconnected.
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return 0;
    }
    Hwnd activa = 0;
    if (gestorDeVentanas()) {
        const char nombre[] = "_NET_ACTIVE_WINDOW";
        // The length leaves out the literal's closing zero, which is not part of the atom's name.
        auto* atomo =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof nombre - 1, nombre), nullptr);
        xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        // Asks for one 32-bit item. If the property is absent its length is 0, not 4, and the
        // result stays 0, meaning no window.
        auto* valor = xcb_get_property_reply(
            c, xcb_get_property(c, 0, raiz, atomo->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (valor && xcb_get_property_value_length(valor) == 4)
            activa = *static_cast<uint32_t*>(xcb_get_property_value(valor));
        // Replies are allocated by xcb and belong to the caller; freeing a null one does nothing.
        std::free(valor);
        std::free(atomo);
    } else {
        auto* foco = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
        activa = foco ? foco->focus : 0;
        std::free(foco);
    }
    xcb_disconnect(c);
    return activa;
}

// Owns one helper process: unless it has been reaped already, the destructor kills and reaps it,
// so a failed assertion leaves no process behind.
struct Ayudante {
    pid_t pid = 0;
    Hwnd ventana = 0;
    // Set once waitpid has collected the process. From then on the pid may belong to another
    // process and must not be signalled.
    bool terminado = false;
    // The raw wait status, not the exit code: read it with WIFEXITED and WEXITSTATUS.
    int estado = 0;

    // Ended (reaped) within the polling bound.
    bool terminar() {
        terminado = prueba::esperarCondicion([&] { return waitpid(pid, &estado, WNOHANG) == pid; });
        return terminado;
    }
    ~Ayudante() {
        // The pid stays 0 when the helper was not started, and kill with pid 0 would signal the
        // test's own process group.
        if (pid > 0 && !terminado) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

class VentanaDeOtroProceso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(windowSystem()) << "DISPLAY=" << (std::getenv("DISPLAY") ?: "");
        // The pid in the name keeps test programs that run at the same time out of each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("mirasol-ventanas-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Starts the helper with a window titled `titulo` (UTF-8) and waits until
    // the window is on the screen.
    void arrancar(Ayudante& a, const std::string& titulo) {
        // Looked up beside the test's own executable, so the working directory does not matter.
        auto programa =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / "ventana_ayudante";
        // A new name for each start: the file left by an earlier helper would end the wait below
        // at once.
        auto fichero = dir_ / ("ayudante-" + std::to_string(++arrancados_));
        std::string p = programa.string(), f = fichero.string();
        char* argv[] = {p.data(), const_cast<char*>(titulo.c_str()), f.data(), nullptr};
        ASSERT_EQ(posix_spawn(&a.pid, p.c_str(), nullptr, nullptr, argv, environ), 0);
        // A Qt program starts slowly on a loaded machine: a generous bound.
        bool muerto = false;
        ASSERT_TRUE(prueba::esperarCondicion(
            [&] {
                // A helper that dies early ends the wait without using up the bound. The file's
                // existence is enough, since the helper renames it into place already complete.
                muerto = waitpid(a.pid, &a.estado, WNOHANG) == a.pid;
                return muerto || std::filesystem::exists(fichero);
            },
            30000))
            << "the helper did not show its window";
        if (muerto) {
            // The status has been collected above, so the destructor must not kill or wait again.
            a.terminado = true;
            FAIL() << "the helper ended with status " << a.estado;
        }
        std::ifstream in(fichero);
        pid_t pid;
        in >> pid >> a.ventana;
        ASSERT_EQ(pid, a.pid);
        ASSERT_NE(a.ventana, 0u);
    }

    static bool listada(Hwnd ventana) {
        auto todas = topLevelWindows();
        return std::find(todas.begin(), todas.end(), ventana) != todas.end();
    }
    // Index in the stacking order, from the bottom up: a lowered window gets the smaller index. A
    // window not in the list gets the list's size, so callers first wait until it is listed.
    static long posicion(Hwnd ventana) {
        auto todas = topLevelWindows();
        return std::find(todas.begin(), todas.end(), ventana) - todas.begin();
    }

    std::filesystem::path dir_;
    int arrancados_ = 0;
};

TEST_F(VentanaDeOtroProceso, EncontrarOcultarRestaurarYActivar) {
    // The accented letter makes the two encodings differ: the helper takes UTF-8, the platform's
    // calls the machine's encoding. The pid keeps find from matching a window of another run.
    const std::string titulo = "Conexión ---mirasol--- " + std::to_string(getpid());
    const std::string enMaquina = platform::encoding::fromUtf8(titulo);
    Ayudante a;
    ASSERT_NO_FATAL_FAILURE(arrancar(a, titulo));

    ASSERT_TRUE(prueba::esperarCondicion([&] { return listada(a.ventana); }));
    EXPECT_TRUE(isWindow(a.ventana));
    EXPECT_EQ(title(a.ventana), enMaquina);
    EXPECT_EQ(processOf(a.ventana), static_cast<uint32_t>(a.pid));
    EXPECT_EQ(windowsOfProcess(a.pid), std::vector<Hwnd>{a.ventana});
    // An empty class matches by title alone; otherwise the class has to match too, and here it is
    // the helper's program name.
    EXPECT_EQ(find("", enMaquina), a.ventana);
    EXPECT_EQ(find("ventana_ayudante", enMaquina), a.ventana);
    EXPECT_EQ(find("OtraClase", enMaquina), std::nullopt);
    EXPECT_TRUE(isVisible(a.ventana));
    EXPECT_FALSE(isMinimized(a.ventana));
    EXPECT_EQ(threadOf(a.ventana), 0u); // not one of this process's

    // Hidden as the library hides the status window: it stays listed.
    ASSERT_TRUE(
        setPosition(a.ventana, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_HIDEWINDOW));
    // The display and the manager act on requests in their own time, so each change of state is
    // polled, not read once after the call.
    EXPECT_TRUE(prueba::esperarCondicion([&] { return !isVisible(a.ventana); }));
    EXPECT_FALSE(isMinimized(a.ventana));
    EXPECT_TRUE(listada(a.ventana));

    ASSERT_TRUE(show(a.ventana, SW_RESTORE));
    EXPECT_TRUE(
        prueba::esperarCondicion([&] { return isVisible(a.ventana) && !isMinimized(a.ventana); }));
    ASSERT_TRUE(setForeground(a.ventana));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return ventanaActiva() == a.ventana; }));

    // A minimised window is still visible, and restoring brings it back.
    ASSERT_TRUE(show(a.ventana, SW_MINIMIZE));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return isMinimized(a.ventana); }));
    EXPECT_TRUE(isVisible(a.ventana));
    ASSERT_TRUE(show(a.ventana, SW_RESTORE));
    EXPECT_TRUE(
        prueba::esperarCondicion([&] { return !isMinimized(a.ventana) && isVisible(a.ventana); }));
}

TEST_F(VentanaDeOtroProceso, LaVentanaBajadaQuedaDebajo) {
    Ayudante a, b;
    ASSERT_NO_FATAL_FAILURE(arrancar(a, "Primera"));
    ASSERT_NO_FATAL_FAILURE(arrancar(b, "Segunda"));
    ASSERT_TRUE(prueba::esperarCondicion([&] { return listada(a.ventana) && listada(b.ventana); }));
    // Only the order changes: the flags make the zero position and size ignored and leave the
    // focus alone.
    const uint32_t soloOrden = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE;

    ASSERT_TRUE(setPosition(b.ventana, HWND_BOTTOM, 0, 0, 0, 0, soloOrden));
    EXPECT_TRUE(
        prueba::esperarCondicion([&] { return posicion(b.ventana) < posicion(a.ventana); }));
    // Lowering the other window must reverse the order just reached, so this check cannot pass on
    // the order the windows started in.
    ASSERT_TRUE(setPosition(a.ventana, HWND_BOTTOM, 0, 0, 0, 0, soloOrden));
    EXPECT_TRUE(
        prueba::esperarCondicion([&] { return posicion(a.ventana) < posicion(b.ventana); }));
    EXPECT_TRUE(isVisible(a.ventana));
}

// Exit code 5 shows that wParam reaches the other process, which 0 alone would not. The pid serves
// as thread id because on Linux a process's main thread has the same number.
TEST_F(VentanaDeOtroProceso, ElMensajeDeSalidaTerminaElOtroProceso) {
    struct Caso {
        const char* como;
        std::function<bool(const Ayudante&)> enviar;
        int codigo;
    } casos[] = {
        {"WM_QUIT a la ventana", [](const Ayudante& a) { return post(a.ventana, WM_QUIT, 5, 0); },
         5},
        {"WM_QUIT al hilo", [](const Ayudante& a) { return postToThread(a.pid, WM_QUIT, 0, 0); },
         0},
        {"WM_CLOSE a la ventana", [](const Ayudante& a) { return post(a.ventana, WM_CLOSE, 0, 0); },
         0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.como);
        Ayudante a;
        ASSERT_NO_FATAL_FAILURE(arrancar(a, caso.como));
        // Sent while the helper is running, so the refusal comes from the message and not from a
        // missing window.
        EXPECT_FALSE(post(a.ventana, WM_USER, 0, 0)); // only quit and close travel
        ASSERT_TRUE(caso.enviar(a));
        ASSERT_TRUE(a.terminar());
        // A process ended by a signal has no exit code to compare.
        ASSERT_TRUE(WIFEXITED(a.estado)) << a.estado;
        EXPECT_EQ(WEXITSTATUS(a.estado), caso.codigo);
    }
}

} // namespace
