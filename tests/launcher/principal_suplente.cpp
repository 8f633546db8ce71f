// A stand-in for the main program that the launcher starts, made for the
// launcher's tests (and copied into their machines as mirasol.exe). The
// launcher passes nothing, so it is told what to do by its environment:
//   MIRASOL_SUPLENTE_MARCA  file to which it appends "<pid> <ms since epoch>"
//                           as soon as it runs
//   MIRASOL_SUPLENTE        "salir": ends at once with exit code 0;
//                           "fallar": ends at once with exit code 1, as a
//                           start that gives up does;
//                           "cerrar": shows its window and, once the window is
//                           on the screen, closes the splash as the library
//                           does (WM_QUIT to the window in hwndInicio);
//                           anything else: shows its window and waits.
// It ends on the quit request (SIGTERM) or WM_QUIT, as a program of the
// machine does.
#include "platform/registry.h"
#include "platform/window.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

std::string variable(const char* nombre) {
    const char* valor = std::getenv(nombre);
    return valor ? valor : "";
}

void marcar() {
    std::string fichero = variable("MIRASOL_SUPLENTE_MARCA");
    if (fichero.empty())
        return;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    if (FILE* f = std::fopen(fichero.c_str(), "a")) {
        std::fprintf(f, "%d %lld\n", static_cast<int>(::getpid()), static_cast<long long>(ms));
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    marcar();
    std::string modo = variable("MIRASOL_SUPLENTE");
    if (modo == "salir")
        return 0;
    if (modo == "fallar")
        return 1;
    QApplication app(argc, argv);
    qtadapter::install();
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Suplente de Mirasol"));
    ventana.resize(320, 200);
    new qtadapter::Window(&ventana, true);
    ventana.show();

    QTimer sondeo;
    QObject::connect(&sondeo, &QTimer::timeout, [&] {
        if (!ventana.windowHandle() || !ventana.windowHandle()->isExposed())
            return;
        sondeo.stop();
        uint32_t inicio = 0;
        namespace reg = platform::registry;
        if (reg::readDword(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "hwndInicio",
                           &inicio) &&
            inicio != 0)
            platform::window::post(inicio, platform::window::WM_QUIT, 0, 0);
    });
    if (modo == "cerrar")
        sondeo.start(20);
    return app.exec();
}
