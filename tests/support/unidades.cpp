/*
 * Lays out a machine's drive links and folders, and writes and reads whole files in binary mode so
 * that their bytes stay unchanged.
 */
#include "unidades.h"

#include <fstream>
#include <sstream>

namespace prueba {

void crearUnidades(const std::filesystem::path& raiz) {
    namespace fs = std::filesystem;
    fs::create_directories(raiz / "unidades");
    // The target is resolved from unidades, so it means raiz/c. An existing link makes this throw.
    fs::create_directory_symlink("../c", raiz / "unidades" / "c:");
    fs::create_directory_symlink("/", raiz / "unidades" / "z:");
    fs::create_directories(raiz / "c" / "WINDOWS" / "SYSTEM");
    fs::create_directories(raiz / "c" / "WINDOWS" / "TEMP");
}

void escribirFichero(const std::filesystem::path& fichero, const std::string& contenido) {
    std::ofstream(fichero, std::ios::binary) << contenido;
}

std::string leerFichero(const std::filesystem::path& fichero) {
    std::ifstream entrada(fichero, std::ios::binary);
    std::stringstream texto;
    texto << entrada.rdbuf();
    return texto.str();
}

} // namespace prueba
