#include "maquina.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/machine.h"

namespace prueba {

MaquinaTemporal::MaquinaTemporal() {
    std::string plantilla = (std::filesystem::temp_directory_path() / "mirasol-prueba-XXXXXX");
    if (!::mkdtemp(plantilla.data()))
        throw std::runtime_error("mkdtemp");
    raiz_ = plantilla;
    platform::machine::setRoot(raiz_);
}

MaquinaTemporal::~MaquinaTemporal() {
    std::error_code ignorado;
    std::filesystem::remove_all(raiz_, ignorado);
}

std::filesystem::path programa(const std::string& nombre) {
    const char* bin = std::getenv("MIRASOL_BIN");
    return std::filesystem::path(bin ? bin : "build/bin") / nombre;
}

} // namespace prueba
