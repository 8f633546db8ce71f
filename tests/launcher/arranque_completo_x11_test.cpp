// The whole start as a user makes it, on an X server of the test's own, with
// and without a window manager: the desktop command `mirasol` starts the
// launcher of an installed machine, its splash shows, then the real
// mirasol.exe's main window (of the same WM_CLASS, so that a dock groups
// them), whose first activation closes the splash; the launcher ends, and the
// main program ends when its window is closed.
#include "acceso_remoto.h"
#include "espera.h"
#include "maquina.h"
#include "platform/encoding.h"
#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/window.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char** environ;

namespace pw = platform::window;
namespace reg = platform::registry;

namespace {

std::optional<uint32_t> inicio() {
    uint32_t h = 0;
    if (!reg::readDword(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "hwndInicio",
                        &h))
        return std::nullopt;
    return h;
}

// The window's WM_CLASS as another client reads it ("" when it cannot).
std::string claseVentana(pw::Hwnd ventana) {
    std::string salida;
    int codigo = prueba::ejecutarPrograma(
        {"/usr/bin/xprop", "-id", std::to_string(ventana), "WM_CLASS"}, &salida);
    return codigo == 0 && salida.starts_with("WM_CLASS(STRING) = ") ? salida : "";
}

// The visible main window of mirasol.exe: captioned "Mirasol", not the splash.
std::optional<pw::Hwnd> ventanaPrincipal(pw::Hwnd splash) {
    for (pw::Hwnd w : pw::topLevelWindows())
        if (w != splash && pw::isVisible(w) && pw::title(w) == "Mirasol")
            return w;
    return std::nullopt;
}

TEST(ArranqueCompleto, ElInicialYLuegoLaVentanaPrincipal) {
    prueba::MaquinaTemporal maquina;
    maquina.instalar();
    ::setenv("MIRASOL_MAQUINA", maquina.raiz().c_str(), 1);
    // The library's phonebook entry is in place, so that the first start
    // asks nothing (the entry editor would wait for a user).
    prueba::escribirEntrada("---mirasol---", "modem",
                            platform::encoding::fromUtf8("Telvox 336 Fax Módem"));

    std::string orden = prueba::programa("mirasol").string();
    char* argv[] = {orden.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, orden.c_str(), nullptr, nullptr, argv, environ), 0);

    // The splash first, with its handle published.
    pw::Hwnd splash = 0;
    ASSERT_TRUE(prueba::esperarCondicion(
        [&] {
            splash = inicio().value_or(0);
            return splash != 0 && pw::isVisible(splash);
        },
        20000));
    std::string claseSplash = claseVentana(splash);
    // Then the main window; its activation closes the splash.
    std::optional<pw::Hwnd> principal;
    ASSERT_TRUE(prueba::esperarCondicion(
        [&] { return (principal = ventanaPrincipal(splash)).has_value(); }, 30000));
    // One class for both, not the launcher's path (the main window's is the
    // desktop entry's StartupWMClass: tests/tools/escritorio_test.cpp).
    EXPECT_NE(claseSplash, "");
    EXPECT_EQ(claseSplash, claseVentana(*principal));
    pw::setForeground(*principal);
    EXPECT_TRUE(prueba::esperarCondicion([&] { return inicio().value_or(1) == 0; }, 10000));
    // The launcher clears the value, then hides the splash: the window goes a
    // moment later.
    EXPECT_TRUE(prueba::esperarCondicion([&] { return !pw::isVisible(splash); }, 10000));

    // Leaving the idle program ends it; the launcher, which ended with its
    // splash or ends with the main program, is gone too.
    ASSERT_TRUE(pw::post(*principal, pw::WM_CLOSE, 0, 0));
    EXPECT_TRUE(prueba::esperarCondicion([&] { return !ventanaPrincipal(splash); }, 15000));
    int estado = 0;
    bool terminado =
        prueba::esperarCondicion([&] { return ::waitpid(pid, &estado, WNOHANG) == pid; }, 15000);
    if (!terminado) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(terminado);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
}

} // namespace
