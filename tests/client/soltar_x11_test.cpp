// A file dropped on the main window by another X client (the XDND protocol
// of the desktop's file managers) reaches the library's hook, and the
// window takes the path from ObtenerDragDrop and hands it on to the CPI
// installation. On an X server of its own, with and without a window
// manager.
#include "maquina.h"
#include "nucleo/libreria.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pi = platform::interaction;

namespace {

// Answers at once in place of the real boxes, so no modal window can hold up the test's event
// loop.
class Aceptador : public pi::Provider {
public:
    int messageBox(platform::window::Hwnd, std::string_view, std::string_view, uint32_t) override {
        return pi::IDOK;
    }
    std::optional<std::string> openFile(const pi::OpenFileRequest&) override { return {}; }
    std::optional<uint32_t> runModal(std::string_view, platform::window::Hwnd) override {
        return 0;
    }
};

TEST(SoltarX11, UnFicheroDeOtroClienteLlegaALaInstalacion) {
    // QApplication keeps references to argc and argv, so they have to outlive it; static storage
    // ensures that.
    static int argc = 1;
    static char nombre[] = "prueba_cliente_soltar_x11";
    static char* argv[] = {nombre, nullptr};
    QApplication app(argc, argv);
    qtadapter::applyClassicLook();
    qtadapter::install();
    // XDND is an X11 protocol, so the test means nothing on another Qt platform.
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    prueba::MaquinaTemporal maquina;
    maquina.instalar();
    Aceptador aceptador;
    // Only the address is handed over; the provider is cleared at the end, before aceptador goes
    // out of scope.
    pi::setProvider(&aceptador);
    ASSERT_TRUE(cliente::cargarBiblioteca());
    cliente::FormArranque ventana;
    cliente::biblioteca().iniciarEx("Mirasol", ventana.hwnd());
    // Done after the library has started, so that a crash from here on ends the process with its
    // signal, whatever handlers were set before.
    for (int senal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(senal, SIG_DFL);
    std::vector<std::string> recibidos;
    // Takes the place of the real installation and only records the path.
    ventana.instalarCPI = [&](const std::string& ruta) {
        recibidos.push_back(ruta);
        return true;
    };
    ventana.PrepararInicio();
    ventana.show();
    QElapsedTimer t;
    t.start();
    // The window has to be on screen before another client can drop on it; the wait ends after 3
    // seconds at most.
    while (!(ventana.windowHandle() && ventana.windowHandle()->isExposed()) && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    std::filesystem::path cpi = maquina.raiz() / "c" / "castamar" / "Compañía nueva.cpi";
    std::ofstream(cpi) << "[CPI]\r\n";
    // The helper lies in "tests" beside the program: /b/mirasol gives /b/tests/soltar_xdnd.
    std::string ayudante =
        (std::filesystem::path(std::getenv("MIRASOL_BIN")).parent_path() / "tests" / "soltar_xdnd")
            .string();
    std::string ventanaId = std::to_string(ventana.hwnd());
    std::string ruta = cpi.string();
    char* args[] = {ayudante.data(), ventanaId.data(), ruta.data(), nullptr};
    pid_t pid = 0;
    // The helper runs alongside, because this process has to go on handling events to answer the
    // drop.
    ASSERT_EQ(posix_spawn(&pid, args[0], nullptr, nullptr, args, environ), 0);
    int estado = -1;
    t.restart();
    while (t.elapsed() < 15000) {
        // Both loops are needed: Qt's for the X events, the platform's for the messages to the
        // window.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::window::pumpOnce();
        // waitpid returns 0 while the helper runs, and -1 stands for that state. Once it has been
        // reaped it is not waited for again.
        if (estado == -1 && waitpid(pid, &estado, WNOHANG) == 0)
            estado = -1;
        // The helper's exit and the path may come in either order, so both are awaited.
        if (estado != -1 && !recibidos.empty())
            break;
    }
    // On a timeout the helper is killed and reaped; its status is then a signal, not an exit, and
    // the check below fails.
    if (estado == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &estado, 0);
    }
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    ASSERT_EQ(recibidos.size(), 1u);
    EXPECT_EQ(recibidos[0], platform::files::toWindows(cpi));
    // Twelve characters are exactly C:\castamar\, so the path arrives in Windows form.
    EXPECT_EQ(recibidos[0].substr(0, 12), "C:\\castamar\\");
    pi::setProvider(nullptr);
}

} // namespace
