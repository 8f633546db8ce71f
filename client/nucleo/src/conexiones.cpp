// The count of stored connections.
#include "nucleo/conexiones.h"

#include "nucleo/registro.h"

namespace cliente {
namespace {

const char* const CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";

} // namespace

int ContarConexiones() {
    if (!CrearClave(HKEY_CURRENT_USER, CLAVE_CONEXIONES))
        return 0;
    return static_cast<int>(ListarSubclaves(HKEY_CURRENT_USER, CLAVE_CONEXIONES).size());
}

} // namespace cliente
