// The connection-status window on a real X display: it appears while the
// line is up, titled with the entry, and goes when the line is released.
#include "acceso_remoto.h"
#include "espera.h"
#include "maquina.h"
#include "modem_falso.h"
#include "platform/window.h"
#include "unidades.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using namespace platform;
using namespace std::chrono;

namespace {

TEST(VentanaDeEstado, AppearsWhileTheLineIsUpAndGoesWithIt) {
    ASSERT_TRUE(window::windowSystem());
    prueba::MaquinaTemporal maquina;
    prueba::crearUnidades(maquina.raiz());
    auto windows = maquina.raiz() / "c" / "WINDOWS";
    std::filesystem::create_symlink(prueba::programa("estadora.exe"), windows / "estadora.exe");
    prueba::ModemFalso modem;
    modem.enlazar(maquina.raiz());
    prueba::instalarModem("Telvox 336 Fax M\xF3"
                          "dem");
    prueba::escribirEntrada("---mirasol---", "modem",
                            "Telvox 336 Fax M\xF3"
                            "dem");
    modem.guion(prueba::ModemFalso::llamadaAceptada("ATD", "demo@cpi", "demo",
                                                    "IP 203.0.113.10 203.0.113.1 127.77.0.1"));

    ras::DialParams p = prueba::parametrosDemo();
    ras::Connection conexion = 0;
    ASSERT_EQ(prueba::accesoRemoto().dial(nullptr, nullptr, &p, 0, nullptr, &conexion), 0u);

    const std::string titulo = "Conectado a ---mirasol---";
    std::optional<window::Hwnd> ventana;
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return (ventana = window::find("", titulo)).has_value(); }, 10000));
    if (const char* captura = std::getenv("MIRASOL_CAPTURA")) {
        // Once it has drawn itself, for a person to look at.
        std::this_thread::sleep_for(milliseconds(1500));
        std::string orden = std::string("import -window root ") + captura;
        EXPECT_EQ(std::system(orden.c_str()), 0);
    }

    ASSERT_TRUE(ventana);
    uint32_t programa = window::processOf(*ventana);
    EXPECT_NE(programa, 0u);

    ASSERT_EQ(prueba::accesoRemoto().colgar(conexion), 0u);
    EXPECT_TRUE(prueba::esperarCondicion([&] { return !window::find("", titulo); }, 5000));
    // The program has ended and been reaped, not merely hidden its window.
    EXPECT_TRUE(prueba::esperarCondicion(
        [&] { return !std::filesystem::exists("/proc/" + std::to_string(programa)); }, 5000));
    EXPECT_TRUE(
        prueba::esperarCondicion([&] { return prueba::estadoDe(conexion).error == 6; }, 5000));
}

} // namespace
