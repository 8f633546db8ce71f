// The country the program works for: the decision from the machine's
// regional settings, the reconfiguration that switches the user's settings
// between countries (keeping one copy per country) and installs the
// country's fixed data and files, and the country lookups of the other
// forms. Countries are calling codes in decimal digits ("34").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cliente {

// Which of the three countries LeerPaises reads.
enum class QuePais {
    Regional,        // the regional settings' country (the library's vbObtenerCodigoPais)
    Actual,          // paisActualMirasol: the one the user's settings are configured for
    AnteriorRegional // paisAnteriorW95: the regional country seen at the last check
};
std::string LeerPaises(QuePais cual);

// The country's tree exists in the installation; false for the empty text.
bool PaisSoportado(const std::string& pais);

// The country to work for, given the current one; asks and informs as the
// situation needs, and may end the program (see TerminarPrograma).
std::string DecidirPais(const std::string& actual);

// The reconfiguration: decides the country, switches the per-country copies
// when it changed, installs the country's files, loads the icon store,
// creates the missing predefined connections with their icons and refreshes
// the country's keys. `periodico`: the clock's check, which does nothing
// when the country stays.
bool ActualizarPais(bool periodico);

// ActualizarPais(false), then the migration, then the connection count;
// true when all three ran.
bool ActualizarConfiguracion();

// The reconfiguration for the country chosen in the country dialog
// (PaisElegido), as the menu item "Paí&s" asks it.
void ConfigurarPaisElegido();

// The predefined connections of a country (empty: the current one).
std::vector<std::string> ListarPredefinidas(const std::string& pais = {});
bool EsPredefinida(const std::string& nombre, const std::string& pais = {});
struct Predefinida {
    std::string identidad, clave, telefono, icono;
    uint32_t dns = 0;
};
bool LeerPredefinida(const std::string& pais, const std::string& nombre, Predefinida* p);

// International access is offered in the country (AccInter = 1).
bool AccesoInternacional(const std::string& pais = {});

// The current country's bitmaps and help files; `cambiado` installs them
// all again.
bool InstalarFicherosPais(bool cambiado);

// The access telephone number of the current country, read by the last
// reconfiguration.
const std::string& TelefonoMirasol();

// The country chosen in the country dialog (empty when it was cancelled).
const std::string& PaisElegido();
void FijarPaisElegido(const std::string& pais);

// Colour depth of the display in bits per pixel (Ventanas::profundidad); a
// test sets it (0 goes back to the display's own).
int ProfundidadPantalla();
void FijarProfundidadPantalla(int bits);

// Ending the program at once with an exit code. Its callers (a country that
// cannot be decided, none chosen, the choice left to the regional settings)
// pass SALIDA_FALLO: the program cannot work, and only the exit procedure
// ends a run with SALIDA_BIEN. The default ends the process; a test installs one that records the
// code and returns, and the callers then unwind without doing anything more (ProgramaTerminado).
void TerminarPrograma(int codigo);
bool ProgramaTerminado();
// Gives the ending installed before.
void (*FijarTerminacion(void (*terminar)(int codigo)))(int);
void OlvidarTerminacion(); // a new run for the tests

} // namespace cliente
