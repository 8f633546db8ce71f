// Test fixture support: a fresh machine in a temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace prueba {

// A machine folder under the system's temporary directory, removed on
// destruction. The process is pointed at it (machine::setRoot).
class MaquinaTemporal {
public:
    MaquinaTemporal();
    ~MaquinaTemporal();
    MaquinaTemporal(const MaquinaTemporal&) = delete;
    MaquinaTemporal& operator=(const MaquinaTemporal&) = delete;

    const std::filesystem::path& raiz() const { return raiz_; }

    // Installs the client's installation into this machine with the build's
    // mirasol-instalar (folders, links, registry, programs, data files);
    // `opciones` are passed on (for instance "--demo"). Throws
    // std::runtime_error, with the installer's output, when it fails.
    void instalar(const std::vector<std::string>& opciones = {}) const;

private:
    std::filesystem::path raiz_;
};

// A program of the build (build/bin), from $MIRASOL_BIN.
std::filesystem::path programa(const std::string& nombre);

// The program files of a machine: the .exe, .dll and .so of C:\WINDOWS,
// C:\WINDOWS\SYSTEM and C:\castamar, in name order.
std::vector<std::filesystem::path> programasDe(const std::filesystem::path& raiz);

// Runs a program (argv[0] is its path) and waits for it, at most two
// minutes. Gives its exit code, or -1 when it could not be started, was
// killed or took too long; its standard output and error go to `salida`
// when given.
int ejecutarPrograma(const std::vector<std::string>& argv, std::string* salida = nullptr);
// The same with its standard output in `salida` and its standard error in
// `errores`, each when given.
int ejecutarPrograma(const std::vector<std::string>& argv, std::string* salida,
                     std::string* errores);

} // namespace prueba
