// Installation of CPI files (connections offered by providers).
#pragma once

#include <string>

namespace cliente {

// Installs one CPI file (Windows path). For now it does nothing: the
// installation comes with its own change. True when installed.
bool InstalarFicheroCPI(const std::string& ruta);

} // namespace cliente
