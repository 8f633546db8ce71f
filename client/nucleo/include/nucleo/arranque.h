// The start of mirasol.exe up to its user interface: the command line, the
// single instance, the library, the configuration of the country with the
// migration, the start-up codes; and the silent CPI mode, which shows no
// window but its boxes. The normal start to the idle main window is
// arranque_normal.h.
#pragma once

#include "platform/window.h"

#include <string>
#include <vector>

namespace cliente {

// Process exit codes.
inline constexpr int SALIDA_BIEN = 0;
inline constexpr int SALIDA_FALLO = 1;

// The command line: nothing (a normal start) or "CPI" (any case) followed by
// a directory and the CPI files to install from it.
struct OrdenArranque {
    bool cpi = false;
    std::string directorio;
    std::vector<std::string> ficheros;
};
OrdenArranque LeerOrden(const std::string& lineaOrden);

// Whether another mirasol.exe holds the program's single-instance object;
// otherwise this process takes it and keeps it until it ends.
bool OtraInstancia();
// Gives the object back (a new run, for the tests).
void SoltarInstancia();
// Brings the main window of the other instance to the front: the window of
// the program's class with the caption `titulo`, other than `propia` (this
// process's own window, if any, whose caption the caller has cleared so
// that the search cannot find it).
void TraerOtraInstancia(const std::string& titulo, platform::window::Hwnd propia);

// The box of a library that cannot be loaded.
void ErrorBiblioteca();
// The configuration brought up to date for the country, with the migration
// and the connection count (ActualizarConfiguracion), and the box of its
// failure; false when the program is to end.
bool Configurar();
// Acts on the start-up code of iniciarEx; false when the program is to end.
bool ReaccionarCodigo(int codigo);

// The CPI mode: the files of the command line installed, and the exit code.
int ModoCpi(const OrdenArranque& orden);

} // namespace cliente
