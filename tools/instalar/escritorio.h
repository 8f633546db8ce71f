// The desktop entry of the host: the freedesktop .desktop file that starts
// the host command `mirasol` (the launcher in the machine), and its icon in
// the hicolor theme. The installed tree carries the entry and the icons
// (installation/escritorio, installation/CMakeLists.txt); `mirasol-instalar
// --escritorio` writes the same entry for the user, running the command of
// a build or of an installation, and copies the icons beside it.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace instalar {

// The desktop entry's file name (its desktop id, the AppStream component's
// launchable) and the icon's name in the theme.
inline constexpr const char* NOMBRE_ENTRADA = "es.castamar.Mirasol.desktop";
inline constexpr const char* NOMBRE_ICONO = "mirasol";
// The entry that earlier installers wrote for the user, which the user's
// entry replaces.
inline constexpr const char* NOMBRE_ENTRADA_ANTERIOR = "mirasol.desktop";
// The icon's sizes in the theme: hicolor/<n>x<n>/apps/mirasol.png, and the
// scalable hicolor/scalable/apps/mirasol.svg.
inline constexpr int TAMANOS_ICONO[] = {16, 22, 24, 32, 48, 64, 128, 256};

// One argument of an Exec line, quoted as the freedesktop desktop-entry rules
// asks when it holds a reserved character, and written with the escapes of
// a string value (a backslash twice, then twice again inside quotes).
std::string argumentoExec(std::string_view argumento);

// The user's entry: the installed entry `modelo` with its Exec and TryExec
// running `orden` (the host command), through env when `maquina` names a
// machine that is not the default one.
std::string entradaEscritorio(std::string_view modelo, const std::filesystem::path& orden,
                              const std::optional<std::filesystem::path>& maquina);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path carpetaDatosUsuario();

struct OpcionesEscritorio {
    std::filesystem::path orden;                  // the host command mirasol
    std::filesystem::path modelo;                 // the installed desktop entry
    std::filesystem::path iconos;                 // the folder holding hicolor/
    std::optional<std::filesystem::path> maquina; // none: the default machine
    std::filesystem::path destino;                // the XDG data folder
};

// Writes <destino>/applications/es.castamar.Mirasol.desktop and the icons
// under <destino>/icons/hicolor/, and takes away the entry of an earlier
// installer. False, with the reason in `errores`, when something could not
// be written.
bool instalarEscritorio(const OpcionesEscritorio& opciones, std::ostream& errores);

} // namespace instalar
