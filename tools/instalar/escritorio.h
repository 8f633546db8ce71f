// The desktop entry of the host: a freedesktop .desktop file that starts the
// host command `mirasol` (the launcher in the machine), and its icon in the
// hicolor theme, under the user's XDG data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace instalar {

inline constexpr const char* NOMBRE_ENTRADA = "mirasol.desktop";
inline constexpr const char* NOMBRE_ICONO = "mirasol";
// The icon's sizes, as the artwork holds them: escritorio/mirasol-<n>.png.
inline constexpr int TAMANOS_ICONO[] = {16, 32, 48};

// One argument of an Exec line, quoted as the freedesktop desktop-entry rules
// asks when it holds a reserved character, and written with the escapes of
// a string value (a backslash twice, then twice again inside quotes).
std::string argumentoExec(std::string_view argumento);

// The entry's text. `orden`: the host command; `maquina`: the machine it is
// to start, when it is not the default one.
std::string entradaEscritorio(const std::filesystem::path& orden,
                              const std::optional<std::filesystem::path>& maquina);

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path carpetaDatosUsuario();

struct OpcionesEscritorio {
    std::filesystem::path orden;                  // the host command mirasol
    std::filesystem::path dibujos;                // the rendered artwork
    std::optional<std::filesystem::path> maquina; // none: the default machine
    std::filesystem::path destino;                // the XDG data folder
};

// Writes <destino>/applications/mirasol.desktop and the icon in each size
// under <destino>/icons/hicolor/<n>x<n>/apps/. False, with the reason in
// `errores`, when something could not be written.
bool instalarEscritorio(const OpcionesEscritorio& opciones, std::ostream& errores);

} // namespace instalar
