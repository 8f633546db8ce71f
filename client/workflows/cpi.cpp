// STAND-IN: the CPI installation is built by its own change.
#include "cpi.h"

namespace cliente {

bool InstalarFicheroCPI(const std::string& ruta) {
    (void)ruta;
    return false;
}

} // namespace cliente
