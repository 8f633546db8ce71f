#include "unidades.h"

namespace prueba {

void crearUnidades(const std::filesystem::path& raiz) {
    namespace fs = std::filesystem;
    fs::create_directories(raiz / "unidades");
    fs::create_directory_symlink("../c", raiz / "unidades" / "c:");
    fs::create_directory_symlink("/", raiz / "unidades" / "z:");
    fs::create_directories(raiz / "c" / "WINDOWS" / "SYSTEM");
    fs::create_directories(raiz / "c" / "WINDOWS" / "TEMP");
}

} // namespace prueba
