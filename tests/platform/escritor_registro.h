// What the registry tests' writer process stores, so that the tests can check it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace prueba {

// The bytes of value <prefix><i> of an endless writer: longer than a
// database page, so that a kill can fall inside one value.
inline std::vector<uint8_t> contenidoEscritor(uint32_t i) {
    std::vector<uint8_t> datos(5000);
    for (size_t k = 0; k < datos.size(); ++k)
        datos[k] = static_cast<uint8_t>(i * 31 + k);
    return datos;
}

} // namespace prueba
