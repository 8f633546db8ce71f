// The life of mirasol.exe from the process start to the idle main window.
#pragma once

#include <QStringList>

namespace cliente {

// Runs the program with its command line (the arguments after the program's
// name) and gives the process's exit code. The QApplication exists.
int Arrancar(const QStringList& argumentos);

// The start up to the idle main window (without running the event loop):
// false when the program is to end at once, with the exit code in `codigo`.
bool IniciarPrograma(const QStringList& argumentos, int* codigo);

} // namespace cliente
