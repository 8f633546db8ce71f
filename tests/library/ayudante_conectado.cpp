// A process that connects through the library (the machine of
// $MIRASOL_MAQUINA, the connection "Prueba") with the modem's extra settings
// changed, writes "conectado" once the connection is up, and stays so until
// it is killed. Exit codes other than by a signal say which step failed.
#include "espera.h"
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
    if (!prueba::esperarCondicion([] { return conexionEstablecida() == CONEXION_ESTABLECIDA; },
                                  30000))
        return 5;
    std::puts("conectado");
    std::fflush(stdout);
    std::this_thread::sleep_for(minutes(2));
    return 6;
}
