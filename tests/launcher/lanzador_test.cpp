// The launcher in process (offscreen, boxes scripted, the tick by hand): the
// main program's path and command line, the failure box, the main program
// held until the first tick, and the end through the quit message.
#include "aplicacion_qt.h"
#include "dialogos_guionizados.h"
#include "espera.h"
#include "lanzador.h"
#include "maquina_lanzador.h"
#include "platform/interaction.h"
#include "platform/registry.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

namespace {

namespace pi = platform::interaction;
namespace reg = platform::registry;
using lanzador::Lanzador;

TEST(RutaPrograma, BesideTheLauncherAndQuotedWithBlanks) {
    struct Caso {
        const char* propia;
        const char* ruta;
        const char* linea;
    };
    const Caso casos[] = {
        {"C:\\castamar\\_mirasol.exe", "C:\\castamar\\mirasol.exe", "C:\\castamar\\mirasol.exe"},
        {"C:\\Archivos de programa\\Mirasol\\_MIRASOL.EXE",
         "C:\\Archivos de programa\\Mirasol\\mirasol.exe",
         "\"C:\\Archivos de programa\\Mirasol\\mirasol.exe\""},
        {"_mirasol.exe", "\\mirasol.exe", "\\mirasol.exe"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.propia);
        EXPECT_EQ(lanzador::rutaPrograma(c.propia), c.ruta);
        EXPECT_EQ(lanzador::lineaOrden(c.ruta), c.linea);
    }
}

const char* const PROPIA = "C:\\castamar\\_mirasol.exe";

TEST(Lanzador, MissingMainProgramShowsCodeOneAndEndsWithOne) {
    aplicacionQt();
    prueba::MaquinaLanzador maquina(false);
    ASSERT_EQ(reg::writeDword(reg::LOCAL_MACHINE, lanzador::CLAVE_GENERAL, "hwndInicio", 77),
              reg::OK);
    prueba::ProveedorGuionizado cajas;
    cajas.esperar("Mirasol", "Error iniciando Mirasol.\nRevise su instalaci\xF3n. (1)",
                  pi::MB_OK | pi::MB_ICONHAND, pi::IDOK);
    Lanzador l({.rutaPropia = PROPIA, .profundidad = 24, .temporizador = false});
    EXPECT_EQ(l.iniciar(), 1);
    EXPECT_EQ(l.ventana(), nullptr);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    EXPECT_EQ(cajas.pendientes(), 0u);
}

TEST(Lanzador, MainProgramHeldUntilTheFirstTickThenQuitEnds) {
    aplicacionQt();
    prueba::MaquinaLanzador maquina;
    prueba::ProveedorGuionizado cajas; // no box at all
    ::setenv("MIRASOL_SUPLENTE", "esperar", 1);
    Lanzador l({.rutaPropia = PROPIA, .profundidad = 24, .temporizador = false});
    ASSERT_EQ(l.iniciar(), std::nullopt);
    ASSERT_NE(l.ventana(), nullptr);
    EXPECT_TRUE(l.ventana()->isVisible());
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), l.handle());
    EXPECT_NE(l.handle(), 0u);
    ASSERT_TRUE(l.principal());
    uint32_t pid = l.principal()->id();

    // Held: it has not run a line of its own in a second.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_TRUE(maquina.arranques().empty());
    EXPECT_TRUE(l.retenido());

    l.tic();
    EXPECT_FALSE(l.retenido());
    EXPECT_TRUE(prueba::esperarCondicion([&] { return maquina.arranques().size() == 1; }));
    EXPECT_EQ(l.ventana()->celda(0), QColor(255, 0, 0));

    // The library's quit message, through the window's queue.
    platform::window::post(l.handle(), platform::window::WM_QUIT, 0, 0);
    EXPECT_TRUE(prueba::bombearHasta([&] { return l.terminado(); }));
    EXPECT_EQ(l.codigoFinal(), 0);
    EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    EXPECT_FALSE(l.ventana()->isVisible());
    platform::process::requestQuit(pid);
}

// The main program's end, seen on the next tick: the launcher ends as the
// main program's start did, failed (its own box told why) or not.
TEST(Lanzador, EndsOnTheTickAfterTheMainProgramEnded) {
    aplicacionQt();
    for (auto [modo, codigo] : {std::pair{"salir", 0}, std::pair{"fallar", 1}}) {
        SCOPED_TRACE(modo);
        prueba::MaquinaLanzador maquina;
        prueba::ProveedorGuionizado cajas; // no box of the launcher's own
        ::setenv("MIRASOL_SUPLENTE", modo, 1);
        Lanzador l({.rutaPropia = PROPIA, .profundidad = 24, .temporizador = false});
        ASSERT_EQ(l.iniciar(), std::nullopt);
        l.tic();
        ASSERT_TRUE(prueba::esperarCondicion(
            [&] { return l.principal()->exitStatus() != platform::process::STILL_ACTIVE; }));
        EXPECT_FALSE(l.terminado());
        l.tic();
        EXPECT_EQ(l.codigoFinal(), codigo);
        EXPECT_EQ(prueba::MaquinaLanzador::inicio(), 0u);
    }
}

TEST(Lanzador, StartsAMainProgramWhosePathHasBlanks) {
    aplicacionQt();
    prueba::MaquinaLanzador maquina;
    std::filesystem::path carpeta = maquina.raiz() / "c" / "Archivos de programa" / "Mirasol";
    std::filesystem::create_directories(carpeta);
    std::filesystem::copy_file(maquina.instalacion() / "mirasol.exe", carpeta / "mirasol.exe");
    prueba::ProveedorGuionizado cajas; // no box: it starts
    ::setenv("MIRASOL_SUPLENTE", "salir", 1);
    Lanzador l({.rutaPropia = "C:\\Archivos de programa\\Mirasol\\_mirasol.exe",
                .profundidad = 24,
                .temporizador = false});
    ASSERT_EQ(l.iniciar(), std::nullopt);
    l.tic();
    EXPECT_TRUE(prueba::esperarCondicion([&] { return maquina.arranques().size() == 1; }));
    l.terminar(0);
}

} // namespace
