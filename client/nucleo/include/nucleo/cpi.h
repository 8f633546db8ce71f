// Installation of CPI files: the connections that providers hand out. The
// menu reads the short four-field form and opens the connection wizard;
// dropped files and the command line read the keyed form (or a list of
// further files) and create the connection with its icon at once.
//
// A CPI file is outside input: it is read only when it is a regular file of
// at most MAXIMO_BYTES_CPI bytes, lines of more than MAXIMO_LINEA_CPI bytes
// or values with control characters make it invalid, and the icon must be a
// bare file name (no folder part), so it never names a file outside the two
// folders. One installation (a file with every list it names) reads each
// file once and at most MAXIMO_FICHEROS_CPI files, nests lists at most
// MAXIMA_PROFUNDIDAD_LISTA deep and shows at most MAXIMO_ERRORES_CPI errors:
// the first excess ends it with one box.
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
inline constexpr int MAXIMO_FICHEROS_CPI = 50;
inline constexpr int MAXIMO_ERRORES_CPI = 5;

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

// Whether somebody is there to answer a question: the user who dropped the
// files, or nobody (the silent mode of the command line).
enum class Usuario { Presente, Ausente };

// Installs one file (Windows path): a list's files in turn, or the keyed
// form's connection with its icon. True when everything was installed.
// A predefined connection is never replaced; a connection of the user whose
// identity or password would change only when the user agrees (without a
// user, it is left as it is, with an error).
bool InstalarFicheroCPI(const std::string& ruta, Usuario usuario = Usuario::Presente);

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
