// Fuzz target of the start-document reader: any bytes the network's server
// may send as a start document.
#include "proveedores.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    mirasol::analizarDocumento(std::string(reinterpret_cast<const char*>(datos), largo));
    return 0;
}
