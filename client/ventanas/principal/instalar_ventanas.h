// The installation of the Qt windows as the program's windows (the core's
// Ventanas, nucleo/ventanas.h).
#pragma once

namespace cliente {

// Installs the Qt windows (once; again after FijarVentanas(nullptr)), and
// the connection wizard of the CPI installation. The QApplication exists.
void InstalarVentanas();

} // namespace cliente
