// The normal start of mirasol.exe, from its windows' side: the main window
// made, the start-up of arranque.h run for it, the logo, the window's size
// and place, the session log, and the idle window shown.
#pragma once

#include "nucleo/arranque.h"

#include <QStringList>

namespace cliente {

class FormArranque;

// Runs the program with its command line (the arguments after the program's
// name) and gives the process's exit code. The QApplication exists.
int Arrancar(const QStringList& argumentos);

// The start up to the idle main window (without running the event loop), or
// the CPI mode: false when the program is to end at once, with the exit code
// in `codigo`.
bool IniciarPrograma(const QStringList& argumentos, int* codigo);

// The normal start of the main window (created, not shown); false when the
// program is to end.
bool ArranqueNormal(FormArranque* ventana);

// TraerOtraInstancia for this process's main window, whose caption is
// cleared first.
void TraerOtraInstancia(FormArranque* ventana);

} // namespace cliente
