// The dial state and the dial thread: the state machine that follows a
// connection, the status window, the connection in use.
#pragma once

#include "mirasol.h"

#include <cstdint>
#include <string>

namespace mirasol {

int32_t estadoConexion();
MirasolVentana ventanaEstado();
// Name of the connection in use (kept after it ends, for a redial).
std::string nombreConexionActual();
// When the library is unloaded from a running process, after the unload
// sequence: frees the dial state.
void liberarEstadoMarcado();

} // namespace mirasol
