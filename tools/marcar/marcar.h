// mirasol-marcar: a command-line dialler over the exports of mirasol.dll.
// It keeps connections, dials one and follows it as the user interface does
// (the states, the provider's start, the redial after a change of name
// server, the session-log lines), and disconnects on request or on a signal.
#pragma once

#include <iosfwd>

namespace marcar {

// Exit codes.
enum Salida : int {
    HECHO = 0,            // the command, or the whole session, completed
    SIN_CONEXION = 1,     // the connection could not be established (or does not exist)
    USO = 2,              // the command line is wrong, as for every host command
    SIN_PROVEEDOR = 3,    // the provider's page or application could not be started
    CONEXION_PERDIDA = 4, // the line was lost while connected
    SIN_BIBLIOTECA = 5,   // mirasol.dll cannot be used (missing, or the machine is not ready)
    SIN_DESCONEXION = 6,  // the line could not be freed, or no connection to end
    FALLO_REGISTRO = 7,   // a connection could not be defined, read or deleted
};

// Runs the command line (UTF-8 arguments): what it shows goes to `salida`,
// its errors to `errores`, in UTF-8.
int ejecutar(int argc, char** argv, std::ostream& salida, std::ostream& errores);

} // namespace marcar
