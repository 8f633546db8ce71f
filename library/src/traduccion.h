// Number translation through the telephony service: the line of the
// library's phonebook entry, the dialling locations and the translated
// number.
#pragma once

#include "platform/telephony.h"

#include <cstdint>

namespace mirasol {

// The application's registration with the service and the line device of
// the library's phonebook entry, for one operation.
struct LineaTapi {
    platform::telephony::App app = 0;
    uint32_t dispositivos = 0; // line devices of the service
    uint32_t dispositivo = 0;  // the entry's
    uint32_t version = 0;      // negotiated for it
};
// Registers as "Mirasol" with vigilarLlamada and finds the line device whose
// name is the entry's device name; false (and nothing left open) otherwise.
bool abrirLineaTapi(LineaTapi* linea);
void cerrarLineaTapi(const LineaTapi& linea);
uint32_t numeroUbicaciones(const LineaTapi& linea);

bool comprobarUbicaciones(bool silenciosoSiHay, const char* pregunta);
// The result stays valid until the next translation.
const char* traducirNumero(const char* numero);
// When the library is unloaded from a running process: frees the
// translation output.
void liberarSalidaTraduccion();

} // namespace mirasol
