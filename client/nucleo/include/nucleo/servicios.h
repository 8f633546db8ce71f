// Call waiting and the network answering service: their stored settings
// with the country's default codes, and the switching off before a dial and
// on again after a connection, by service codes that the library dials on
// the modem (nothing on a line that is not a modem).
#pragma once

#include <cstdint>
#include <string>

namespace cliente {

enum class Servicio { LlamadaEspera, ContestadorRed };

// Options of a direction (what to do at the start or the end of a
// connection): dial the code, never, ask first.
inline constexpr uint32_t SERVICIO_SIEMPRE = 0;
inline constexpr uint32_t SERVICIO_NUNCA = 1;
inline constexpr uint32_t SERVICIO_PREGUNTAR = 2;

struct AjustesServicio {
    uint32_t opcionActivar = SERVICIO_NUNCA;
    uint32_t opcionDesactivar = SERVICIO_NUNCA;
    std::string codigoActivar; // Windows-1252
    std::string codigoDesactivar;
    bool noContratado = true;
};

// HKCU ...\LineaMultiservicio\LlamadaEspera or ...\ContestadorRed.
std::string ClaveServicio(Servicio servicio);
// The settings, a missing value taking its default (an empty or missing
// code the current country's).
AjustesServicio LeerServicio(Servicio servicio);
bool GuardarServicio(Servicio servicio, const AjustesServicio& ajustes);

// Before every dial: call waiting, then the answering service, each
// switched off as its settings say (asking first when they say so). A code
// is dialled by the windows (Ventanas::marcarCodigo), which show their wait
// window meanwhile.
void DesactivarServicios();
// After a connection has ended or an attempt failed: the same with the
// activation settings.
void ActivarServicios();

} // namespace cliente
