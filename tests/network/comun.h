// Shared set-up of the simulator tests: a fresh machine with the demo
// network running in it at a loopback address of its own.
#pragma once

#include "maquina.h"
#include "red.h"

#include <chrono>
#include <string>

namespace prueba {

// The demo network with this test's own server address, prompts that wait
// long enough for any test, and `extra` appended (later values win).
inline std::string configuracionPrueba(const std::string& servidor, const std::string& extra = "") {
    return configuracionDemo() + "\n[red]\nservidor = " + servidor + "\nespera_login = 10min\n" +
           extra;
}

struct RedDePrueba {
    explicit RedDePrueba(double escala = 20, const std::string& extra = "")
        : servidor(direccionAleatoria()),
          red(maquina.raiz(), configuracionPrueba(servidor, extra), escala) {}

    MaquinaTemporal maquina;
    std::string servidor;
    RedSimulada red;
};

// Milliseconds of the simulator's machine time since `inicio`.
inline double msMaquina(std::chrono::steady_clock::time_point inicio, double escala) {
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - inicio;
    return real.count() * escala;
}

} // namespace prueba
