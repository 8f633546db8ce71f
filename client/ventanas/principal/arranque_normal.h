// The normal start of mirasol.exe, from its windows' side: the main window
// made, the start-up of arranque.h run for it, the logo, the window's size
// and place, the window's commands connected to the windows they open, the
// session log, and the idle window shown.
#pragma once

#include "nucleo/arranque.h"

#include <QStringList>

namespace cliente {

class FormArranque;

// Runs the program with its command line (the arguments after the program's
// name) and gives the process's exit code, also after an end at once
// (TerminarPrograma, which it installs). The QApplication exists.
int Arrancar(const QStringList& argumentos);

// The start up to the idle main window (without running the event loop), or
// the CPI mode: false when the program is to end at once, with the exit code
// in `codigo`: SALIDA_FALLO when the start gave up (its box shown),
// SALIDA_BIEN when another instance was brought forward instead or the
// session ended meanwhile.
bool IniciarPrograma(const QStringList& argumentos, int* codigo);

// The normal start of the main window (created, not shown); false when the
// program is to end, with the exit code in `codigo` (as IniciarPrograma's).
bool ArranqueNormal(FormArranque* ventana, int* codigo);

// TraerOtraInstancia for this process's main window, whose caption is
// cleared first.
void TraerOtraInstancia(FormArranque* ventana);

// Connects the main window to the session-log viewer and the preferences
// dialog: MenuDiario shows and hides the viewer, "&Preferencias" opens the
// dialog with all pages, and the session-log module's paint request reaches
// the viewer.
void ConectarVisorYPreferencias(FormArranque* ventana);

} // namespace cliente
