// A file dropped on the main window by another X client (the XDND protocol
// of the desktop's file managers) reaches the library's hook, and the
// window takes the path from ObtenerDragDrop and hands it on to the CPI
// installation. On an X server of its own, with and without a window
// manager.
#include "aceptador.h"
#include "maquina_cliente.h"
#include "platform/files.h"
#include "platform/interaction.h"
#include "platform/window.h"
#include "principal/form_arranque.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace pi = platform::interaction;
using prueba::mundo;

namespace {

const auto* const entorno =
    ::testing::AddGlobalTestEnvironment(new prueba::EntornoCliente(prueba::CON_VENTANA, "34"));

TEST(SoltarX11, UnFicheroDeOtroClienteLlegaALaInstalacion) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    prueba::Aceptador aceptador;
    pi::setProvider(&aceptador);
    cliente::FormArranque& ventana = *mundo.ventana;
    std::vector<std::string> recibidos;
    ventana.instalarCPI = [&](const std::string& ruta) {
        recibidos.push_back(ruta);
        return true;
    };
    QElapsedTimer t;
    t.start();
    while (!(ventana.windowHandle() && ventana.windowHandle()->isExposed()) && t.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    std::filesystem::path cpi = mundo.maquina->raiz() / "c" / "castamar" / "Compañía nueva.cpi";
    std::ofstream(cpi) << "[CPI]\r\n";
    std::string ayudante =
        (std::filesystem::path(std::getenv("MIRASOL_BIN")).parent_path() / "tests" / "soltar_xdnd")
            .string();
    std::string ventanaId = std::to_string(ventana.hwnd());
    std::string ruta = cpi.string();
    char* args[] = {ayudante.data(), ventanaId.data(), ruta.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, args[0], nullptr, nullptr, args, environ), 0);
    int estado = -1;
    t.restart();
    while (t.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        platform::window::pumpOnce();
        if (estado == -1 && waitpid(pid, &estado, WNOHANG) == 0)
            estado = -1;
        if (estado != -1 && !recibidos.empty())
            break;
    }
    if (estado == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, &estado, 0);
    }
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
    ASSERT_EQ(recibidos.size(), 1u);
    EXPECT_EQ(recibidos[0], platform::files::toWindows(cpi));
    EXPECT_EQ(recibidos[0].substr(0, 12), "C:\\castamar\\");
    pi::setProvider(nullptr);
}

} // namespace
