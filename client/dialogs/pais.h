// The country the program works for: the decision from the machine's
// regional settings, the reconfiguration that switches the user's settings
// to another country, the country dialog frmLocalizacion, and the country
// lookups of the other windows. Countries are calling codes ("34"), texts
// Windows-1252.
#pragma once

#include <string>
#include <vector>

namespace cliente {

// Which of the three countries LeerPaises reads.
enum class QuePais { Regional, Actual, AnteriorRegional };

// The regional country (vbObtenerCodigoPais), the current one
// (paisActualMirasol) or the previous regional one (paisAnteriorW95); a
// missing value reads as empty.
std::string LeerPaises(QuePais cual);

// The installation has a tree for the country.
bool PaisSoportado(const std::string& pais);

// The reconfiguration, at start-up (periodico false) and every 5 s from the
// main window's clock (periodico true). True when it succeeded; in the
// periodic form, true only when the program switched to another country's
// configuration (the caller then reloads the logo and redraws the panel).
bool ActualizarPais(bool periodico);

// ActualizarPais(false), the migration and the connection count: true when
// all three ran.
bool ActualizarConfiguracion();

// The menu item "Paí&s": shows frmLocalizacion modally and, when a country
// was chosen, reconfigures for it. True when it reconfigured (the caller
// then reloads the logo and redraws the icon panel).
bool MostrarLocalizacion();

// The predefined connections of a country (empty: the current one).
std::vector<std::string> ListarPredefinidas(const std::string& pais = {});
bool EsPredefinida(const std::string& nombre, const std::string& pais = {});

// The country offers the international access service (AccInter = 1).
bool AccesoInternacional(const std::string& pais = {});

// The access telephone number of the current country, kept for the run.
const std::string& TelefonoMirasol();

} // namespace cliente
