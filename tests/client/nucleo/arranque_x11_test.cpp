// Two real mirasol.exe processes on one machine and one display: the first
// started as the launcher starts it (by its Windows path), the second by
// the host path or the Windows path, normally or in the CPI mode. However
// it was started, the second brings the first one's window forward (from
// minimised) and ends without a window of its own; in the CPI mode after
// its box, with exit code 1. And the exit code of one program whose start
// gives up, or whose user closes it.
#include "espera.h"
#include "maquina_cliente.h"
#include "platform/window.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/xcb.h>

extern char** environ;

using namespace prueba;
namespace win = platform::window;

namespace {

// The main windows of mirasol.exe on the display, with their processes.
std::vector<win::Hwnd> ventanasMirasol() {
    std::vector<win::Hwnd> r;
    for (win::Hwnd v : win::topLevelWindows())
        if (win::title(v) == "Mirasol" && win::isVisible(v))
            r.push_back(v);
    return r;
}

// The windows of that caption on the display.
std::vector<win::Hwnd> ventanasTituladas(const std::string& titulo) {
    std::vector<win::Hwnd> r;
    for (win::Hwnd v : win::topLevelWindows())
        if (win::title(v) == titulo && win::isVisible(v))
            r.push_back(v);
    return r;
}

// Closes a window of another program as its close box does (the
// manager's WM_DELETE_WINDOW).
void cerrar(win::Hwnd ventana) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    auto atomo = [c](const char* nombre) {
        auto* r = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(nombre)), nombre), nullptr);
        xcb_atom_t a = r ? r->atom : 0;
        std::free(r);
        return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = ventana;
    e.type = atomo("WM_PROTOCOLS");
    e.data.data32[0] = atomo("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, ventana, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
    xcb_flush(c);
    xcb_disconnect(c);
}

// mirasol.exe started with `argv0` as the name it was started by, and these
// arguments.
class Programa {
public:
    Programa(const std::string& argv0, std::vector<std::string> argumentos) {
        std::string ruta = rutaAnfitrion("C:\\castamar\\mirasol.exe");
        argumentos.insert(argumentos.begin(), argv0);
        std::vector<char*> argv;
        for (std::string& a : argumentos)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Its windows on the X server, not on the tests' offscreen platform.
        std::vector<std::string> variables;
        std::vector<char*> envp;
        for (char** e = environ; *e; ++e)
            if (std::strncmp(*e, "QT_QPA_PLATFORM=", 16) != 0)
                variables.push_back(*e);
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        if (::posix_spawn(&pid_, ruta.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            pid_ = -1;
    }
    ~Programa() {
        if (pid_ > 0 && !salida_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    uint32_t id() const { return static_cast<uint32_t>(pid_); }
    bool arrancado() const { return pid_ > 0; }
    // The exit code once it has ended within `ms`; none while it runs.
    std::optional<int> salida(int ms) {
        if (!salida_) {
            esperarCondicion(
                [&] {
                    int estado = 0;
                    if (::waitpid(pid_, &estado, WNOHANG) != pid_)
                        return false;
                    salida_ = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
                    return true;
                },
                ms);
        }
        return salida_;
    }

private:
    pid_t pid_ = -1;
    std::optional<int> salida_;
};

using SegundaInstancia = MaquinaCliente;

TEST_F(SegundaInstancia, TraeLaPrimeraAlFrenteYTermina) {
    ASSERT_TRUE(win::windowSystem());
    // The machine's first start of the library asks for the phonebook
    // entry; done here, so that the programs start without a box.
    primerAcceso();
    ASSERT_EQ(cliente::biblioteca().iniciarEx("Mirasol", 0), 0);
    senalesPorDefecto();
    const std::string anfitrion = rutaAnfitrion("C:\\castamar\\mirasol.exe");
    const std::string deLaMaquina = "C:\\castamar\\mirasol.exe"; // as the launcher starts it

    Programa primera(deLaMaquina, {});
    ASSERT_TRUE(primera.arrancado());
    ASSERT_TRUE(esperarCondicion([] { return ventanasMirasol().size() == 1; }, 30000));
    win::Hwnd ventana = ventanasMirasol().front();
    EXPECT_EQ(win::processOf(ventana), primera.id());

    struct Caso {
        std::string argv0;
        std::vector<std::string> argumentos;
        bool caja; // the CPI mode's "Finalice antes su sesión con Mirasol."
        int salida;
    } casos[] = {
        {anfitrion, {}, false, 0},
        {deLaMaquina, {}, false, 0},
        {anfitrion, {"CPI", "C:\\", "nada.cpi"}, true, 1},
        {deLaMaquina, {"cpi", "C:\\", "nada.cpi"}, true, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argv0 + (c.argumentos.empty() ? "" : " " + c.argumentos[0]));
        ASSERT_TRUE(win::show(ventana, win::SW_MINIMIZE));
        ASSERT_TRUE(esperarCondicion([&] { return win::isMinimized(ventana); }, 5000));

        Programa segunda(c.argv0, c.argumentos);
        ASSERT_TRUE(segunda.arrancado());
        if (c.caja) {
            std::vector<win::Hwnd> cajas;
            ASSERT_TRUE(esperarCondicion(
                [&] { return !(cajas = ventanasTituladas("Mirasol: error")).empty(); }, 30000));
            EXPECT_EQ(win::processOf(cajas.front()), segunda.id());
            // Closed as the user closes it, again until it goes: just shown
            // it may not take the request yet.
            EXPECT_TRUE(esperarCondicion(
                [&] {
                    for (win::Hwnd v : ventanasTituladas("Mirasol: error"))
                        cerrar(v);
                    return ventanasTituladas("Mirasol: error").empty();
                },
                30000));
        }
        EXPECT_EQ(segunda.salida(30000), c.salida);
        EXPECT_TRUE(esperarCondicion([&] { return !win::isMinimized(ventana); }, 5000))
            << "the first window came back";
        EXPECT_EQ(ventanasMirasol(), std::vector<win::Hwnd>{ventana});
        EXPECT_FALSE(primera.salida(0));
    }

    ::kill(static_cast<pid_t>(primera.id()), SIGTERM);
    EXPECT_EQ(primera.salida(10000), 0);
}

using Salida = MaquinaCliente;

// The exit code of a normal start: 1 when the start gives up after its box
// (closed as the user closes it), through every way the program has of
// ending then; 0 when the user leaves the idle window by its close box.
TEST_F(Salida, ElArranqueQueFallaTerminaConUnoYElCierreConCero) {
    ASSERT_TRUE(win::windowSystem());
    struct Caso {
        const char* que;
        std::function<void()> preparar;
        const char* caja; // the caption of the box that ends the start, none: the window
        int salida;
    } casos[] = {
        // The start's own end.
        {"sin mirasol.dll",
         [] { std::filesystem::remove(rutaAnfitrion("C:\\castamar\\mirasol.dll")); },
         "Mirasol: error", 1},
        // The country's, which ends the process at once.
        {"sin país regional",
         [] {
             borrarValor(cliente::HKEY_CURRENT_USER, "Control Panel\\International", "iCountry");
         },
         "Mirasol: error", 1},
        {"cerrada por su usuario", [] {}, nullptr, 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        MaquinaTemporal otra;
        otra.instalar();
        arranqueDirecto();
        c.preparar();
        Programa programa("C:\\castamar\\mirasol.exe", {});
        ASSERT_TRUE(programa.arrancado());
        const std::string titulo = c.caja ? c.caja : "Mirasol";
        std::vector<win::Hwnd> ventanas;
        ASSERT_TRUE(esperarCondicion(
            [&] { return !(ventanas = ventanasTituladas(titulo)).empty(); }, 30000));
        EXPECT_EQ(win::processOf(ventanas.front()), programa.id());
        // Closed again until it goes: just shown it may not take the request.
        EXPECT_TRUE(esperarCondicion(
            [&] {
                for (win::Hwnd v : ventanasTituladas(titulo))
                    cerrar(v);
                return ventanasTituladas(titulo).empty();
            },
            30000));
        EXPECT_EQ(programa.salida(30000), c.salida);
    }
}

} // namespace
