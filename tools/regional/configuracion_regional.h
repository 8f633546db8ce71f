// The user's regional settings as the regional-settings program edits them
// (HKEY_CURRENT_USER "Control Panel\International": the country's calling
// code and name, the abbreviated month names, the time format), the
// countries for which the client has a configuration tree, and the month
// names and time formats offered. Registry texts are Windows-1252; the
// tables are UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace regional {

inline constexpr const char* CLAVE_INTERNACIONAL = "Control Panel\\International";

struct Regional {
    std::string pais;                  // iCountry: the calling code in digits ("34")
    std::string nombrePais;            // sCountry: which of the countries sharing it
    std::array<std::string, 12> meses; // sMonthAbbrev1..12
    std::string formatoHora;           // sTimeFormat ("HH:mm:ss")
};

// The settings as their readers see them: a missing value reads as its
// default (no country, Spanish months, "HH:mm:ss").
Regional leerRegional();

// Writes every value; false at the first write the registry refuses.
bool guardarRegional(const Regional& r);

// A country with a configuration tree of the client (HKLM
// Software\Castamar\Mirasol\Paises\<code>).
struct PaisInstalado {
    std::string codigo;  // the subkey's name
    std::string nombre;  // its general\Pais, "Desconocido" when missing
    std::string bandera; // host path of its flag icon; empty when it has none
};
std::vector<PaisInstalado> paisesInstalados();

struct Idioma {
    const char* nombre;
    std::array<const char*, 12> meses;
};
std::span<const Idioma> idiomas();

// The language whose month names these are (index into idiomas()); -1 for
// none.
int idiomaDeMeses(const std::array<std::string, 12>& meses);

// The language usually written in the country of a calling code; -1 when the
// table does not say.
int idiomaDePais(uint32_t codigo);

// The time formats offered, 24-hour ones first.
std::span<const char* const> formatosHora();

} // namespace regional

namespace regional {

// Whether a control panel applet name ("intl.cpl", "INTL.CPL,,0") names the
// regional settings.
bool esAppletRegional(std::string_view applet);

} // namespace regional
