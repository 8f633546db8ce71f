// A machine of a benchmark's own: a temporary folder with drive c: and the
// installation directory C:\castamar, removed when the program ends.
#pragma once

#include "platform/machine.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace banco {

inline void comprobar(bool bien, const char* que) {
    if (!bien) {
        std::fprintf(stderr, "bench: %s\n", que);
        std::exit(1);
    }
}

inline const std::filesystem::path& maquina() {
    namespace fs = std::filesystem;
    static fs::path raiz = [] {
        std::string carpeta = fs::temp_directory_path() / "mirasol-bench-XXXXXX";
        comprobar(::mkdtemp(carpeta.data()), "mkdtemp");
        fs::path r = carpeta;
        fs::create_directories(r / "unidades");
        fs::create_directories(r / "c/castamar");
        fs::create_symlink("../c", r / "unidades/c:");
        platform::machine::setRoot(r);
        namespace reg = platform::registry;
        comprobar(reg::writeString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general",
                                   "mirasol", "C:\\castamar") == reg::OK,
                  "registry");
        std::atexit([] { fs::remove_all(raiz); });
        return r;
    }();
    return raiz;
}

} // namespace banco
