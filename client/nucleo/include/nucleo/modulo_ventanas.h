// mirasol.exe keeps its windows in the module mslvent.dll beside it: loaded
// at once for a normal start, and in the silent CPI mode only when the mode
// has something to show (a box, the country dialog, the wait window), so
// that an installation that shows nothing starts no user interface.
#pragma once

namespace cliente {

// The normal start: the module's windows run the program with its command
// line; the process's exit code. When the module cannot be loaded, the box
// of a missing library (without a display: on the standard error) and 1.
int EjecutarVentanas(int* argc, char** argv);

// The CPI mode's windows, on demand: the program has none until it needs
// one; then the module is loaded, when there is a display to show it on,
// and its windows and message boxes take over. Without a display (or the
// module) the boxes go to the standard error and dialogs count as
// cancelled. argc and argv must outlive the program.
void VentanasBajoDemanda(int* argc, char** argv);

} // namespace cliente
