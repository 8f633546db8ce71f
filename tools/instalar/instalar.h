// The installer: creates or updates a machine with the client's installation
// (folders, drive and serial-port links, the registry from the installation's
// .reg files, program files and data files).
//
// The installation's part is refreshed on every run: HKEY_LOCAL_MACHINE is
// written from the data (the country trees are replaced whole, so that a
// country taken out of the data disappears), program and data files are
// copied again when they changed. The user's part is kept: HKEY_CURRENT_USER
// only receives the values it lacks, and nothing the programs write at run
// time (the phonebook, the saved name servers and modem settings, the session
// log) is touched.
#pragma once

#include <filesystem>
#include <ostream>

namespace instalar {

struct Opciones {
    std::filesystem::path maquina; // the machine's folder
    std::filesystem::path bin;     // built programs (build/bin)
    std::filesystem::path datos;   // the installation data (installation/)
    std::filesystem::path dibujos; // the rendered artwork (build/dibujos)
    // The help sets as the installation keeps them, compressed (the build's
    // build/ayuda); empty: the data's own ayuda/ folder.
    std::filesystem::path ayuda;
    std::filesystem::path editor; // the registry editor that loads the .reg files
    bool demo = false;            // also the demo user's settings
};

// The country whose settings the demo user has, as after the client's first
// start with Spain as regional country.
inline constexpr const char* PAIS_DEMO = "34";

// Where the installer takes what it installs from unless its options name
// other folders. Beside a mirasol-instalar installed in <prefix>/bin: the
// programs in <prefix>/lib/mirasol, the data, pictures and help sets in
// <prefix>/share/mirasol, the desktop entry and icons in <prefix>/share.
// Beside the build's (build/bin): the build's programs, pictures and help
// sets, and the sources' installation/ folder.
struct Origenes {
    std::filesystem::path bin, datos, dibujos, ayuda, editor; // as in Opciones
    std::filesystem::path entrada; // the desktop entry, the model of the user's
    std::filesystem::path iconos;  // the folder of the icon theme hicolor/
    std::filesystem::path orden;   // the host command mirasol
};
Origenes origenesPorDefecto(const std::filesystem::path& carpetaPropia);

// Installs or updates the machine. Returns true on success, having said on
// `salida` which machine it made or updated and where; otherwise what failed
// has been written to `errores`.
bool instalarMaquina(const Opciones& opciones, std::ostream& salida, std::ostream& errores);

} // namespace instalar
