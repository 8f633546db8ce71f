// Test fixture support: a fresh machine in a temporary folder.
#pragma once

#include <filesystem>
#include <string>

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

private:
    std::filesystem::path raiz_;
};

// A program of the build (build/bin), from $MIRASOL_BIN.
std::filesystem::path programa(const std::string& nombre);

} // namespace prueba
