// A machine for the launcher's tests: drive C: with the installation
// directory C:\castamar holding _mirasol.exe and, when asked, the stand-in
// main program as mirasol.exe; the platform library in C:\WINDOWS\SYSTEM.
#pragma once

#include "maquina.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace prueba {

class MaquinaLanzador {
public:
    explicit MaquinaLanzador(bool conPrincipal = true);

    const std::filesystem::path& raiz() const { return maquina_.raiz(); }
    std::filesystem::path instalacion() const { return raiz() / "c" / "castamar"; }
    // The stand-in's start marks (see principal_suplente.cpp), one a start:
    // milliseconds since the epoch.
    std::filesystem::path marca() const { return raiz() / "marca"; }
    std::vector<long long> arranques() const;

    // hwndInicio under HKEY_LOCAL_MACHINE; none when it is not there.
    static std::optional<uint32_t> inicio();

private:
    MaquinaTemporal maquina_;
};

// Milliseconds since the epoch (the stand-in's clock).
long long ahoraMs();

// The build's test helper programs (build/tests).
std::filesystem::path programaPrueba(const std::string& nombre);

} // namespace prueba
