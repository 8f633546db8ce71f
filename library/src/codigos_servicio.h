// Service-code calls: a call placed on the entry's line that dials a code
// and hangs up when the line goes idle.
#pragma once

#include <cstdint>

namespace mirasol {

// The callback of the telephony registration: notes when the placed call
// goes idle.
void vigilarLlamada(uint32_t dispositivo, uint32_t mensaje, uintptr_t instancia, uintptr_t p1,
                    uintptr_t p2, uintptr_t p3);

} // namespace mirasol
