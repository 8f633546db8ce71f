// Dialling and line control: the dial state and dial thread, name servers,
// number translation, service-code calls, the modem's extra settings.
#pragma once

#include "marco.h"
#include "platform/telephony.h"

#include <cstdint>
#include <string>

namespace mirasol {

// ---- connection state machine
int32_t estadoConexion();
MirasolVentana ventanaEstado();
// Name of the connection in use (kept after it ends, for a redial).
std::string nombreConexionActual();
// When the library is unloaded from a running process, after the unload
// sequence: frees the dial state and the translation output.
void liberarEstadoMarcado();
void liberarSalidaTraduccion();

// ---- name servers
bool prepararDns(uint32_t dns);
void restaurarDns();
bool leerDnsSistema(std::string* lista);
void escribirDnsSistema(const char* lista);

// ---- telephony: the application's registration with the service and the
// line device of the library's phonebook entry, for one operation.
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
// The callback of the registration: notes when the placed call goes idle.
void vigilarLlamada(uint32_t dispositivo, uint32_t mensaje, uintptr_t instancia, uintptr_t p1,
                    uintptr_t p2, uintptr_t p3);

// ---- translation; the result stays valid until the next translation
bool comprobarUbicaciones(bool silenciosoSiHay, const char* pregunta);
const char* traducirNumero(const char* numero);

// ---- modem initialisation is exported (vbModificarIniciacionModem,
// vbRestaurarIniciacionModem); buscarClaveModem returns an open key or 0.
Clave buscarClaveModem(const char* nombre);

} // namespace mirasol
