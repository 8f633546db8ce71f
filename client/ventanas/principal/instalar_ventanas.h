// The installation of the Qt windows as the program's windows (the core's
// Ventanas, nucleo/ventanas.h).
#pragma once

#include <functional>

namespace cliente {

// Installs the Qt windows (once; again after FijarVentanas(nullptr)), and
// the connection wizard of the CPI installation. The QApplication exists.
void InstalarVentanas();

// The session's end (nucleo/fin_sesion.h) from the windows' side: the event
// loop watches the pipe of the handlers (VigilarFinSesion first); when the
// end comes, the menu and every dialog open count as cancelled, and so does
// any dialog shown afterwards, and then `alFinSesion` runs from the loop.
void VigilarFinEnVentanas();
// What ends the program at the session's end (the connection workflow's);
// without it the windows only cancel what is open.
extern std::function<void()> alFinSesion;

} // namespace cliente
