// The fault box on a display: the guardian restores, then shows it with the
// box program; the faulting process waits for it to be closed and then ends
// with code 0, and a session started meanwhile keeps what it set.
#include "apoyo_biblioteca.h"
#include "espera.h"
#include "maquina.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "unidades.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace prueba;
namespace reg = platform::registry;
namespace win = platform::window;

namespace {

const char* const TCP = "System\\CurrentControlSet\\Services\\VxD\\MSTCP";
const char* const IP = "Software\\Castamar\\Mirasol\\ip";

std::optional<win::Hwnd> ventanaTitulada(const std::string& titulo) {
    for (win::Hwnd v : win::topLevelWindows())
        if (win::isVisible(v) && win::title(v) == titulo)
            return v;
    return std::nullopt;
}

TEST(FalloEnPantalla, LaCajaEsperaAlUsuarioYLuegoTerminaConCodigo0) {
    ASSERT_TRUE(win::windowSystem());
    MaquinaTemporal maquina;
    // As on an installed machine, drive z: reaches the box program.
    crearUnidades(maquina.raiz());
    escribirTexto(reg::LOCAL_MACHINE, TCP, "EnableDNS", "1");
    escribirTexto(reg::LOCAL_MACHINE, TCP, "NameServer", "192.0.2.1,192.0.2.2");
    ::unsetenv("MIRASOL_GUARDIAN_CAJAS");
    std::string ayudante = std::getenv("AYUDANTE_FALLO");
    std::string dll = std::getenv("MIRASOL_DLL");
    char* argv[] = {ayudante.data(), dll.data(), const_cast<char*>("segv"),
                    const_cast<char*>("Prueba"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);

    std::optional<win::Hwnd> caja;
    prueba::esperarCondicion([&] { return bool(caja = ventanaTitulada("Prueba: error")); }, 30000);
    ASSERT_TRUE(caja) << "no box on the display";
    // Restored before the box; the faulting process waits while it is open.
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, TCP, "NameServer"), "192.0.2.1,192.0.2.2");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int estado = 0;
    EXPECT_EQ(::waitpid(pid, &estado, WNOHANG), 0);
    // A session that sets the name servers while the box is open.
    escribirTexto(reg::LOCAL_MACHINE, TCP, "NameServer", "127.77.0.9,192.0.2.1,192.0.2.2");
    escribirTexto(reg::LOCAL_MACHINE, IP, "dnsGuardado", "192.0.2.1,192.0.2.2");

    win::post(*caja, win::WM_CLOSE, 0, 0);
    pid_t fin = 0;
    prueba::esperarCondicion([&] { return (fin = ::waitpid(pid, &estado, WNOHANG)) != 0; }, 30000);
    if (fin == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &estado, 0);
    }
    ASSERT_EQ(fin, pid);
    ASSERT_TRUE(WIFEXITED(estado));
    EXPECT_EQ(WEXITSTATUS(estado), 0);
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, TCP, "NameServer"), "127.77.0.9,192.0.2.1,192.0.2.2");
    EXPECT_EQ(leerTexto(reg::LOCAL_MACHINE, IP, "dnsGuardado"), "192.0.2.1,192.0.2.2");
}

} // namespace
