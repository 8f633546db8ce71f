// Call waiting and the network answering service: their stored settings
// with the country's default codes, and the switching off before a dial and
// on again after a connection, by service codes that the library dials on
// the modem (nothing on a line that is not a modem).
#pragma once

#include <QLabel>
#include <QWidget>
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
// switched off as its settings say (asking first when they say so). The
// main window is disabled and frmAvisoLlamadaEspera shown while a code is
// dialled.
void DesactivarServicios();
// After a connection has ended or an attempt failed: the same with the
// activation settings.
void ActivarServicios();

// frmAvisoLlamadaEspera: the wait window over the main window while a
// code is dialled.
class FrmAvisoLlamadaEspera : public QWidget {
    Q_OBJECT
public:
    explicit FrmAvisoLlamadaEspera(const QString& texto, QWidget* padre);
    QLabel* MensajeEspera;
};

// The wait window while it is shown (null otherwise), for the tests.
FrmAvisoLlamadaEspera* avisoLlamadaEspera();

} // namespace cliente
