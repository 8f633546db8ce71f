// A process that connects through the library (the machine of
// $MIRASOL_MAQUINA, the connection "Prueba") with the modem's extra settings
// changed, writes "conectado" once the connection is up, and stays so until
// it is killed. Exit codes other than by a signal say which step failed.
#include "mirasol.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main() {
    using namespace std::chrono;
    if (iniciar("", 0) != 0)
        return 2;
    if (vbModificarIniciacionModem("S7=60") != 1)
        return 3;
    if (conectar("Prueba") != 1)
        return 4;
    auto limite = steady_clock::now() + seconds(30);
    while (conexionEstablecida() != CONEXION_ESTABLECIDA) {
        if (steady_clock::now() > limite)
            return 5;
        std::this_thread::sleep_for(milliseconds(5));
    }
    std::puts("conectado");
    std::fflush(stdout);
    std::this_thread::sleep_for(minutes(2));
    return 6;
}
