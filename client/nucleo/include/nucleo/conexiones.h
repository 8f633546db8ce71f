// The stored connections as the program counts them. The records
// themselves are the library's (HKCU Software\Castamar\Mirasol\conexiones).
#pragma once

namespace cliente {

// Stored connections (subkeys of HKCU ...\conexiones; the key is created
// when missing).
int ContarConexiones();

} // namespace cliente
