// Installation of CPI files: the connections that providers hand out. The
// menu reads the short four-field form and opens the connection wizard;
// dropped files and the command line read the keyed form (or a list of
// further files) and create the connection with its icon at once.
//
// A CPI file is outside input: it is read only up to MAXIMO_BYTES_CPI,
// lines of more than MAXIMO_LINEA_CPI bytes make it invalid, lists nest at
// most MAXIMA_PROFUNDIDAD_LISTA deep, and the icon must be a bare file name
// (no folder part), so it never names a file outside the two folders.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cliente {

inline constexpr size_t MAXIMO_BYTES_CPI = 64 * 1024;
inline constexpr size_t MAXIMO_LINEA_CPI = 1024;
inline constexpr int MAXIMA_PROFUNDIDAD_LISTA = 8;

// The keyed form's five values.
struct FicheroCPI {
    std::string nombreConexion, cpi, nombreUsuario, clave, icono;
};

// The keyed form of a file's text; none when it is invalid (a line without
// "=", an unknown key, a key twice or missing, an empty value other than
// NombreUsuario, an over-long line or file, a zero byte, an icon name with a
// folder part).
std::optional<FicheroCPI> LeerFicheroCPI(const std::string& texto);

// The icon name completed with ".ico" (compared without regard to case, as
// the keyed form wants; `exacto` compares exactly, as the four-field form).
std::string CompletarIcono(const std::string& icono, bool exacto = false);

// Installs one file (Windows path): a list's files in turn, or the keyed
// form's connection with its icon. True when everything was installed.
bool InstalarFicheroCPI(const std::string& ruta);

// The menu command: file dialog, four-field form, icon copy and the wizard.
void MenuInstalarCPI();

// What the menu hands to the connection wizard (purpose 2): connection
// name, identity, password and the icon file's full path in iconos\.
struct ValoresAsistente {
    std::string nombre, identidad, clave, icono;
};
// The wizard in purpose 2, modal (set by the windows, InstalarVentanas;
// replaceable, for the tests).
extern std::function<void(const ValoresAsistente&)> mostrarAsistenteCPI;

// The password of anonymous access: HKCU Software\Castamar\Mirasol\general
// "ClaveAnonima", "tamarin" when not set.
std::string ClaveAnonima();

} // namespace cliente
