// The system programs with windows on a 640 x 480 screen (an X server of the
// test's own, with and without a window manager): each window, frame and
// all, lies on the screen. A screenshot of the screen with each one goes to
// build/capturas/640x480_<program>.png.
#include "espera.h"
#include "maquina.h"
#include "platform/files.h"
#include "platform/window.h"

#include <QImage>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace pw = platform::window;

struct Rectangulo {
    int x = 0, y = 0, ancho = 0, alto = 0;
};

class Pantalla {
public:
    Pantalla() : c_(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(c_))
            raiz_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    }
    ~Pantalla() { xcb_disconnect(c_); }

    bool lista() const { return raiz_ != nullptr; }
    Rectangulo tamano() const { return {0, 0, raiz_->width_in_pixels, raiz_->height_in_pixels}; }

    // The window with the frame its manager put around it (none yet: the
    // window alone); none when the frame is still to come.
    std::optional<Rectangulo> marco(xcb_window_t ventana) const {
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, ventana), nullptr);
        auto* t = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, ventana, raiz_->root, 0, 0), nullptr);
        std::optional<Rectangulo> r;
        if (g && t)
            r = Rectangulo{t->dst_x, t->dst_y, g->width, g->height};
        std::free(g);
        std::free(t);
        if (!r || !gestor())
            return r;
        // left, right, top, bottom
        auto* atomo =
            xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, 18, "_NET_FRAME_EXTENTS"), nullptr);
        auto* valor =
            atomo ? xcb_get_property_reply(
                        c_, xcb_get_property(c_, 0, ventana, atomo->atom, XCB_ATOM_CARDINAL, 0, 4),
                        nullptr)
                  : nullptr;
        if (valor && xcb_get_property_value_length(valor) == 16) {
            auto* b = static_cast<uint32_t*>(xcb_get_property_value(valor));
            *r = {r->x - static_cast<int>(b[0]), r->y - static_cast<int>(b[2]),
                  r->ancho + static_cast<int>(b[0] + b[1]),
                  r->alto + static_cast<int>(b[2] + b[3])};
        } else {
            r.reset();
        }
        std::free(valor);
        std::free(atomo);
        return r;
    }

    // What the screen shows inside `r` (the whole screen: none given).
    QImage imagen(std::optional<Rectangulo> r = std::nullopt) const {
        Rectangulo t = r.value_or(tamano());
        auto* respuesta = xcb_get_image_reply(
            c_,
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, raiz_->root, static_cast<int16_t>(t.x),
                          static_cast<int16_t>(t.y), static_cast<uint16_t>(t.ancho),
                          static_cast<uint16_t>(t.alto), ~0u),
            nullptr);
        if (!respuesta)
            return {};
        QImage copia =
            QImage(xcb_get_image_data(respuesta), t.ancho, t.alto, QImage::Format_RGB32).copy();
        std::free(respuesta);
        return copia;
    }

    static bool gestor() {
        const char* g = std::getenv("MIRASOL_GESTOR");
        return g && *g;
    }

private:
    xcb_connection_t* c_;
    xcb_screen_t* raiz_ = nullptr;
};

std::string texto(const Rectangulo& r) {
    return std::to_string(r.ancho) + "x" + std::to_string(r.alto) + " en " + std::to_string(r.x) +
           "," + std::to_string(r.y);
}

bool dentro(const Rectangulo& r, const Rectangulo& pantalla) {
    return r.x >= 0 && r.y >= 0 && r.x + r.ancho <= pantalla.ancho && r.y + r.alto <= pantalla.alto;
}

struct Programa {
    const char* nombre;
    std::vector<std::string> argumentos; // the program under C:\WINDOWS, then its arguments
};

TEST(PantallaPequena, CadaVentanaDeLosProgramasDelSistemaCabeEnLaPantalla) {
    Pantalla pantalla;
    ASSERT_TRUE(pantalla.lista());
    ASSERT_EQ(pantalla.tamano().ancho, 640);
    ASSERT_EQ(pantalla.tamano().alto, 480);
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
                    return dentro(pantalla.marco(v).value_or(Rectangulo{-1}), pantalla.tamano());
                },
                3000))
                << pw::title(v) << ": " << texto(pantalla.marco(v).value_or(Rectangulo{}));
        }
        // Once the program has drawn its window (the screen is black where
        // it is not drawn yet).
        auto dibujada = [&](pw::Hwnd v) {
            auto r = pantalla.marco(v);
            if (!r || !dentro(*r, pantalla.tamano()))
                return true; // nothing to wait for
            QImage vista =
                pantalla.imagen(Rectangulo{r->x + r->ancho / 2, r->y + r->alto / 2, 1, 1});
            return !vista.isNull() && (vista.pixel(0, 0) & 0xFFFFFF) != 0;
        };
        EXPECT_TRUE(prueba::esperarCondicion(
            [&] { return std::all_of(ventanas.begin(), ventanas.end(), dibujada); }));
        pantalla.imagen().save(
            QString::fromStdString((capturas / (std::string("640x480_") + p.nombre +
                                                (Pantalla::gestor() ? "_openbox" : "") + ".png"))
                                       .string()));
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
}

} // namespace
