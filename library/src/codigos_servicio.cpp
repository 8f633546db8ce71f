// Service codes of the telephone line: a voice call to a short code on the
// modem of the library's phonebook entry, with the modem told to wait only
// a second for a carrier, held until the network releases it (at most 20 s)
// and dropped; and the kind of device the entry uses.
#include "codigos_servicio.h"

#include "acceso_remoto.h"
#include "marco.h"
#include "modem.h"
#include "platform/clock.h"
#include "traduccion.h"

#include <atomic>
#include <cstring>

namespace mirasol {

namespace tapi = platform::telephony;

namespace {

constexpr int32_t DISPOSITIVO_MODEM = 1;
constexpr const char* ESPERA_PORTADORA_CORTA = "S7=1";
// Machine milliseconds.
constexpr uint32_t LIMITE_LLAMADA_MS = 20000;
// The call parameters are declared with the size of the record of a later
// interface version; the fields past the 112 bytes stay 0.
constexpr uint32_t TAMANO_PARAMETROS = 176;

// Set by vigilarLlamada, which runs on this thread from inside the pump.
std::atomic<bool> llamadaInactiva{false};

// Places the call to `codigo` on the open line, waits for the network to
// release it and drops it.
void llamar(tapi::Line linea, const char* codigo) {
    alignas(tapi::CallParams) uint8_t registro[TAMANO_PARAMETROS] = {};
    auto* p = reinterpret_cast<tapi::CallParams*>(registro);
    p->totalSize = TAMANO_PARAMETROS;
    p->bearerMode = tapi::BEARERMODE_VOICE;
    p->minRate = 0;
    p->maxRate = 0;
    p->mediaMode = tapi::MEDIAMODE_DATAMODEM;
    p->callParamFlags = tapi::CALLPARAMFLAGS_IDLE;
    p->addressMode = tapi::ADDRESSMODE_ADDRESSID;
    p->addressId = 0;
    tapi::Call llamada = 0;
    if (tapi::makeCall(linea, &llamada, codigo, 0, p) < 0)
        return;
    llamadaInactiva = false;
    esperarBombeando([] { return llamadaInactiva.load(); }, LIMITE_LLAMADA_MS);
    tapi::drop(llamada);
}

} // namespace

void vigilarLlamada(uint32_t, uint32_t mensaje, uintptr_t, uintptr_t p1, uintptr_t, uintptr_t) {
    if (mensaje == tapi::LINE_CALLSTATE && p1 == tapi::CALLSTATE_IDLE)
        llamadaInactiva = true;
}

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API void vbMarcarDigitos(const char* codigo) {
    // The modem's settings end as they were before the call, also when the
    // call comes inside another change (an international call's settings).
    IniciacionPrevia previa = anotarIniciacionModem();
    LineaTapi linea;
    if (tipoDispositivoEntrada() == DISPOSITIVO_MODEM && abrirLineaTapi(&linea)) {
        // The modem gives up one second after dialling instead of waiting
        // for a data answer.
        vbModificarIniciacionModem(ESPERA_PORTADORA_CORTA);
        tapi::Line abierta = 0;
        if (tapi::open(linea.app, linea.dispositivo, &abierta, linea.version,
                       tapi::CALLPRIVILEGE_NONE, 0) == 0) {
            llamar(abierta, codigo);
            tapi::close(abierta);
        }
        cerrarLineaTapi(linea);
    }
    devolverIniciacionModem(previa);
}

MIRASOL_API int32_t vbObtenerTipoProveedorTapi(void) {
    return tipoDispositivoEntrada();
}

} // extern "C"
