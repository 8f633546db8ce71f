// The countries of the world with their international telephone calling
// codes: the countries the regional settings offer. Several countries share
// a code (1, 7, 39 ...). Names are Spanish, in UTF-8, in alphabetical order.
#pragma once

#include <cstdint>
#include <span>

namespace regional {

struct PaisMundo {
    const char* nombre;
    uint32_t codigo;
};

std::span<const PaisMundo> paisesMundo();

} // namespace regional
