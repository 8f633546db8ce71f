// mslcaja.exe: one message box for a program without windows of its own
// (the library's guardian), shown by the Qt provider as the client's boxes
// are. Caption and text (Windows-1252), style and owner come in the
// environment (MIRASOL_CAJA_TITULO, _TEXTO, _ESTILO, _PROPIETARIO); the exit
// code is the button pressed.
#include "platform/interaction.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <cstdlib>
#include <string>

namespace {

std::string variable(const char* nombre) {
    const char* valor = std::getenv(nombre);
    return valor ? valor : "";
}

uint32_t numero(const char* nombre) {
    return static_cast<uint32_t>(std::strtoul(variable(nombre).c_str(), nullptr, 10));
}

} // namespace

int main(int argc, char** argv) {
    QApplication aplicacion(argc, argv);
    qtadapter::applyClassicLook();
    qtadapter::install();
    return platform::interaction::messageBox(
        numero("MIRASOL_CAJA_PROPIETARIO"), variable("MIRASOL_CAJA_TEXTO"),
        variable("MIRASOL_CAJA_TITULO"), numero("MIRASOL_CAJA_ESTILO"));
}
