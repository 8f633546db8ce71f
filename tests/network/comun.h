// Shared set-up of the simulator tests: a fresh machine with the demo
// network running in it at a loopback address of its own.
#pragma once

#include "espera.h"
#include "maquina.h"
#include "red.h"

#include <chrono>
#include <string>
#include <thread>

namespace prueba {

// The demo network with this test's own server address, prompts that wait
// long enough for any test, and `extra` appended (later values win).
inline std::string configuracionPrueba(const std::string& servidor, const std::string& extra = "") {
    return configuracionDemo(servidor) + "espera_login = 10min\n" + extra;
}

struct RedDePrueba {
    explicit RedDePrueba(double escala = 20, const std::string& extra = "")
        : servidor(direccionAleatoria()),
          red(maquina.raiz(), configuracionPrueba(servidor, extra), escala) {}

    MaquinaTemporal maquina;
    std::string servidor;
    RedSimulada red;
};

// The control socket's description of COM1 ("COM1 estado=reposo ...").
inline std::string estadoLinea(RedSimulada& red) {
    auto r = red.orden("linea COM1");
    return r.size() == 2 ? r[1] : "";
}

// Waits (bounded) until COM1 is in `estado` ("reposo", "conectado", ...).
inline bool esperarEstado(RedSimulada& red, const std::string& estado) {
    return prueba::esperarCondicion(
        [&] { return estadoLinea(red).find("estado=" + estado + " ") != std::string::npos; }, 5000);
}

// Milliseconds of the simulator's machine time since `inicio`.
inline double msMaquina(std::chrono::steady_clock::time_point inicio, double escala) {
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - inicio;
    return real.count() * escala;
}

} // namespace prueba
