// Dialling and line control: the dial state and dial thread, name servers,
// number translation, service-code calls, the modem's extra settings.
#pragma once

#include <cstdint>
#include <string>

#include "frame.h"

namespace mirasol {

// ---- connection state machine
int32_t estadoConexion();
MirasolVentana ventanaEstado();
// Name of the connection in use (kept after it ends, for a redial).
std::string nombreConexionActual();

// ---- name servers
bool prepararDns(uint32_t dns);
void restaurarDns();
bool leerDnsSistema(std::string* lista);
void escribirDnsSistema(const char* lista);

// ---- translation; the result stays valid until the next translation
bool comprobarUbicaciones(bool silenciosoSiHay, const char* pregunta);
const char* traducirNumero(const char* numero);

// ---- modem initialisation is exported (vbModificarIniciacionModem,
// vbRestaurarIniciacionModem); buscarClaveModem returns an open key or 0.
Clave buscarClaveModem(const char* nombre);

} // namespace mirasol
