/*
 * Lays out a small machine by hand instead of running the installer: folders, the link for drive
 * C:, the platform library and copies of the programs. The path of the mark file is passed on
 * through the environment, which child processes inherit, and arranques later reads the starts
 * from that file.
 */
#include "maquina_lanzador.h"

#include "platform/registry.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace prueba {

namespace fs = std::filesystem;

MaquinaLanzador::MaquinaLanzador(bool conPrincipal) {
    fs::create_directories(instalacion());
    fs::create_directories(raiz() / "c" / "WINDOWS" / "SYSTEM");
    fs::create_directories(raiz() / "unidades");
    // A relative link target is resolved from the link's own folder, so "../c" seen from
    // "unidades" is the machine's "c".
    fs::create_symlink("../c", raiz() / "unidades" / "c:");
    fs::create_symlink(programa("libmirasol-plataforma.so"),
                       raiz() / "c" / "WINDOWS" / "SYSTEM" / "libmirasol-plataforma.so");
    // Copies, not links: a program finds its folder through /proc/self/exe,
    // which follows links, and a running copy is what makes the file busy.
    fs::copy_file(programa("_mirasol.exe"), instalacion() / "_mirasol.exe");
    if (conPrincipal)
        fs::copy_file(programaPrueba("principal_suplente"), instalacion() / "mirasol.exe");
    ::setenv("MIRASOL_SUPLENTE_MARCA", marca().c_str(), 1);
}

// Each mark is a pair of process id and time, and only the time is kept: "412 1000" and "413 2500"
// give {1000, 2500}. A file that does not exist yet gives an empty list.
std::vector<long long> MaquinaLanzador::arranques() const {
    std::vector<long long> ms;
    std::ifstream f(marca());
    long long pid = 0, t = 0;
    while (f >> pid >> t)
        ms.push_back(t);
    return ms;
}

std::optional<uint32_t> MaquinaLanzador::inicio() {
    uint32_t valor = 0;
    namespace reg = platform::registry;
    // A failed read gives none, which keeps it apart from a stored value of 0.
    if (!reg::readDword(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "hwndInicio",
                        &valor))
        return std::nullopt;
    return valor;
}

long long ahoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Goes up from build/bin/_mirasol.exe to build, then down into "tests"; the program's name serves
// only as a starting point.
fs::path programaPrueba(const std::string& nombre) {
    return programa("_mirasol.exe").parent_path().parent_path() / "tests" / nombre;
}

} // namespace prueba
