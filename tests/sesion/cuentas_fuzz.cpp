// Fuzz target (libFuzzer) of the accounts: any bytes, read as the session
// log's 128-byte records, must be summed or skipped without a fault, and
// what is summed must add up: the days of a connection make its months and
// its years, no call has more seconds than the calls' total, and no more
// calls are without an end than there are calls.
#include "cuentas.h"
#include "maquina.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Calls of every length at every hour cost something under this tariff.
std::optional<sesion::Tarifa> tarifa(const std::string&) {
    sesion::Tarifa t;
    t.establecimiento = 1500;
    t.minuto = 200;
    t.minutoReducido = 100;
    t.franjaInicio = 22 * 60;
    t.franjaFin = 8 * 60;
    t.finDeSemana = true;
    return t;
}

void comprobar(bool bien) {
    if (!bien)
        std::abort();
}

sesion::Totales sumaDe(const std::vector<sesion::Fila>& filas) {
    sesion::Totales total;
    for (const auto& f : filas) {
        comprobar(f.totales.sinFin <= f.totales.llamadas);
        comprobar(f.totales.masLarga <= f.totales.segundos);
        total.sumar(f.totales);
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The month names come from a machine's registry: one of its own.
    static prueba::MaquinaTemporal maquina;
    sesion::Cuentas cuentas(tarifa);
    char registro[sesion::REGISTRO_DIARIO];
    for (size_t i = 0; i < size; i += sizeof registro) {
        size_t n = std::min(sizeof registro, size - i);
        std::memset(registro, 0, sizeof registro);
        std::memcpy(registro, data + i, n);
        cuentas.anotar(registro);
    }
    cuentas.terminar();
    auto dias = sumaDe(cuentas.filas(sesion::Periodo::DIA));
    for (auto periodo : {sesion::Periodo::MES, sesion::Periodo::ANIO}) {
        auto t = sumaDe(cuentas.filas(periodo));
        comprobar(t.llamadas == dias.llamadas && t.sinFin == dias.sinFin &&
                  t.segundos == dias.segundos && t.coste == dias.coste);
    }
    sesion::csv(cuentas.filas(sesion::Periodo::MES));
    for (auto f : cuentas.meses())
        cuentas.segundosPorDia(f.anio, f.mes);
    return 0;
}
