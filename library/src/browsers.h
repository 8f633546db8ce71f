// The browser records (read only here) and the start-page writer.
#pragma once

#include <cstdint>

#include "frame.h"

namespace mirasol {

// The active browser's name in a library-wide buffer, or null.
const char* leerNavegadorActivo();
// 1 with the active browser's pathExe copied with terminator; 0 after its box.
int ejecutableNavegadorActivo(char* buffer);
int escribirPaginaInicio(const char* pagina, int32_t navegador, int32_t metodo);

} // namespace mirasol
