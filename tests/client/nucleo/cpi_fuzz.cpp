// Fuzz target of the readers of a provider's files: any bytes, read as a
// keyed CPI file, as the menu's four-field form and as a program or icon
// file for its first icon, must be read or refused without a fault.
#include "comun/iconos.h"
#include "nucleo/cpi.h"
#include "nucleo/migracion.h"

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char nombre[] = "cpi_fuzz";
    static char* argv[] = {nombre, nullptr};
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    cliente::LeerFicheroCPI(bytes);
    auto campos = cliente::LectorCampos::deTexto(bytes);
    std::string campo;
    while (campos.campo(&campo)) {
    }
    QPixmap icono;
    cliente::IconoDeBytes(bytes, &icono);
    // The same bytes behind a program's headers reach the resource walk.
    cliente::IconoDeBytes(
        "MZ" + std::string(0x3A, '\0') + std::string("\x40\0\0\0PE\0\0", 8) + bytes, &icono);
    return 0;
}
