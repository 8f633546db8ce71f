// The life of mirasol.exe from the process start to the idle main window:
// the command line, the single instance, the library, the configuration of
// the country and the migration, the start-up codes, the logo, the window's
// size and place and the session log; and the silent CPI mode.
#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace cliente {

class FormArranque;

// Process exit codes.
inline constexpr int SALIDA_BIEN = 0;
inline constexpr int SALIDA_FALLO = 1;

// Runs the program with its command line (the arguments after the program's
// name) and gives the process's exit code. The QApplication exists.
int Arrancar(const QStringList& argumentos);

// The start up to the idle main window (without running the event loop):
// false when the program is to end at once, with the exit code in `codigo`.
bool IniciarPrograma(const QStringList& argumentos, int* codigo);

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
// this one's class with this one's caption, which is cleared first so that
// the search cannot find this window.
void TraerOtraInstancia(FormArranque* ventana);

// The normal start of the main window (created, not shown); false when the
// program is to end.
bool ArranqueNormal(FormArranque* ventana);
// The CPI mode (the main window is created and never shown): its exit code.
int ModoCpi(FormArranque* ventana, const OrdenArranque& orden);

} // namespace cliente
