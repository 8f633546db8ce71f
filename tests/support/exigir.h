// The check of the fuzz targets: a failure names the program and what
// failed, and aborts, so that the fuzzer keeps the input that did it.
#pragma once

#include <cerrno> // program_invocation_short_name
#include <cstdio>
#include <cstdlib>

namespace prueba {

inline void exigir(bool bien, const char* que) {
    if (bien)
        return;
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, que);
    std::abort();
}

} // namespace prueba
