// The dial-up environment: the dial-up functions, loaded at initialisation,
// the phonebook entry "---mirasol---" of the library, its device and checks.
#pragma once

#include "platform/ras.h"

#include <cstdint>

namespace mirasol {

inline constexpr const char* ENTRADA_MIRASOL = "---mirasol---";

// ---- dial-up functions (loaded by iniciarAccesoRemoto)
struct FuncionesRas {
    platform::ras::RasDialA dial = nullptr;
    platform::ras::RasGetConnectStatusA estado = nullptr;
    platform::ras::RasGetErrorStringA textoError = nullptr;
    platform::ras::RasHangUpA colgar = nullptr;
    platform::ras::RasEditPhonebookEntryA editarEntrada = nullptr;
    platform::ras::RasGetProjectionInfoA proyeccion = nullptr;
    platform::ras::RasGetEntryPropertiesA leerEntrada = nullptr;
    platform::ras::RasSetEntryPropertiesA escribirEntrada = nullptr;
    platform::ras::RasValidateEntryNameA validarNombre = nullptr;
    platform::ras::RasEnumDevicesA dispositivos = nullptr;
    platform::ras::RasDeleteEntryA borrarEntrada = nullptr;
};
const FuncionesRas& ras();

// ---- entry cache
struct EntradaRas {
    bool leida = false;                      // read from the phonebook into own buffers
    platform::ras::Entry* entrada = nullptr; // always a record of 1768 bytes
    uint8_t* dispositivo = nullptr;          // device bytes, none for the blank record
    uint32_t tamanoEntrada = 1768;
    uint32_t tamanoDispositivo = 0;
};

uint16_t iniciarAccesoRemoto();
void liberarAccesoRemoto();
bool accesoRemotoInstalado();
bool adaptadorConTcp();
// 0, 2, 3 or 5
uint16_t comprobarDispositivo(bool alIniciar);
EntradaRas& obtenerEntrada();
bool guardarEntrada(EntradaRas& entrada);
void valoresEntradaPorDefecto(platform::ras::Entry& entrada);
// The entry's device kind: 1 "modem", 2 "isdn", 3 "x25", 0 any other.
int32_t tipoDispositivoEntrada();

} // namespace mirasol
