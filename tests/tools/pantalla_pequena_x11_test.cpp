// The system programs with windows on a 640 x 480 screen (an X server of the
// test's own, with and without a window manager): each window, frame and
// all, lies on the screen. A screenshot of the screen with each one goes to
// build/capturas/640x480_<program>.png.
#include "espera.h"
#include "maquina.h"
#include "pantalla_x11.h"
#include "platform/files.h"
#include "platform/window.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace pw = platform::window;

struct Programa {
    const char* nombre;
    std::vector<std::string> argumentos; // the program under C:\WINDOWS, then its arguments
};

TEST(PantallaPequena, CadaVentanaDeLosProgramasDelSistemaCabeEnLaPantalla) {
    prueba::PantallaX11 pantalla;
    ASSERT_TRUE(pantalla.lista());
    ASSERT_EQ(pantalla.tamano().size(), QSize(640, 480));
    prueba::MaquinaTemporal maquina;
    maquina.instalar({"--demo"});
    // The help set as the country configuration puts it in place.
    for (const char* f : {"mirasol.hlp", "mirasol.cnt"})
        ASSERT_TRUE(platform::files::expandCopy(std::string("C:\\castamar\\ayuda\\es\\") + f,
                                                std::string("C:\\castamar\\") + f));
    const auto capturas = fs::path(std::getenv("MIRASOL_BIN")).parent_path() / "capturas";
    fs::create_directories(capturas);

    const Programa programas[] = {
        {"ayuda", {"winhlp32.exe", "C:\\castamar\\mirasol.hlp"}},
        {"modems", {"rundll32.exe", "shell32.dll,Control_RunDLL", "modem.cpl"}},
        {"regional", {"control.exe", "intl.cpl"}},
        {"propmarc", {"propmarc.exe"}},
        {"editent", {"editent.exe", "---mirasol---"}},
        {"estadora", {"estadora.exe", "--velocidad", "28800", "---mirasol---"}},
        {"navegador", {"navdemo.exe", "C:\\castamar\\html\\dir.htm"}},
    };
    for (const Programa& p : programas) {
        SCOPED_TRACE(p.nombre);
        std::vector<std::string> argumentos = p.argumentos;
        argumentos[0] = (maquina.raiz() / "c" / "WINDOWS" / argumentos[0]).string();
        std::vector<char*> argv;
        for (auto& a : argumentos)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);

        std::vector<pw::Hwnd> ventanas;
        EXPECT_TRUE(prueba::esperarCondicion([&] {
            ventanas.clear();
            for (pw::Hwnd v : pw::windowsOfProcess(static_cast<uint32_t>(pid)))
                if (pw::isVisible(v) && pantalla.marco(v))
                    ventanas.push_back(v);
            return !ventanas.empty();
        })) << "no se vio ninguna ventana";
        // Where the window manager leaves it, once it has placed it.
        for (pw::Hwnd v : ventanas) {
            EXPECT_TRUE(prueba::esperarCondicion(
                [&] {
                    auto r = pantalla.marco(v);
                    return r && prueba::dentro(*r, pantalla.tamano());
                },
                3000))
                << pw::title(v) << ": " << prueba::texto(pantalla.marco(v));
        }
        // Once the program has drawn its window (the screen is black where
        // it is not drawn yet).
        auto dibujada = [&](pw::Hwnd v) {
            auto r = pantalla.marco(v);
            if (!r || !prueba::dentro(*r, pantalla.tamano()))
                return true; // nothing to wait for
            QImage vista = pantalla.imagen(QRect(r->center(), QSize(1, 1)));
            return !vista.isNull() && (vista.pixel(0, 0) & 0xFFFFFF) != 0;
        };
        EXPECT_TRUE(prueba::esperarCondicion(
            [&] { return std::all_of(ventanas.begin(), ventanas.end(), dibujada); }));
        pantalla.imagen().save(
            QString::fromStdString((capturas / (std::string("640x480_") + p.nombre +
                                                prueba::PantallaX11::sufijoGestor() + ".png"))
                                       .string()));
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace
