// The user's regional settings and the tables behind them (see
// configuracion_regional.h).
#include "configuracion_regional.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/locale.h"
#include "platform/registry.h"

#include <algorithm>

namespace reg = platform::registry;

namespace regional {
namespace {

constexpr const char* CLAVE_PAISES = "Software\\Castamar\\Mirasol\\Paises";

// A language's position here is the number idiomaDeMeses() and idiomaDePais() return and the
// dialog uses as its list index, so this order and the enum below must change together. The
// spellings matter too: stored months are recognised only when all twelve equal a row.
constexpr Idioma IDIOMAS[] = {
    {"Español",
     {"ene", "feb", "mar", "abr", "may", "jun", "jul", "ago", "sep", "oct", "nov", "dic"}},
    {"Português",
     {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"}},
    {"English",
     {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    {"Français",
     {"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août", "sept.", "oct.", "nov.",
      "déc."}},
    {"Deutsch",
     {"Jan", "Feb", "Mrz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}},
    {"Italiano",
     {"gen", "feb", "mar", "apr", "mag", "giu", "lug", "ago", "set", "ott", "nov", "dic"}},
};
enum { ESPANOL, PORTUGUES, INGLES, FRANCES, ALEMAN, ITALIANO };

// Each calling code gets one language, even where a country writes several: 41 gives ALEMAN and 32
// gives FRANCES. The lookup goes by code alone, so countries that share a code share the answer.
constexpr std::pair<uint32_t, int> IDIOMA_DE_PAIS[] = {
    {34, ESPANOL},    {54, ESPANOL},    {52, ESPANOL},    {56, ESPANOL},    {57, ESPANOL},
    {58, ESPANOL},    {51, ESPANOL},    {53, ESPANOL},    {591, ESPANOL},   {593, ESPANOL},
    {595, ESPANOL},   {598, ESPANOL},   {502, ESPANOL},   {503, ESPANOL},   {504, ESPANOL},
    {505, ESPANOL},   {506, ESPANOL},   {507, ESPANOL},   {240, ESPANOL},   {351, PORTUGUES},
    {55, PORTUGUES},  {244, PORTUGUES}, {258, PORTUGUES}, {238, PORTUGUES}, {245, PORTUGUES},
    {239, PORTUGUES}, {670, PORTUGUES}, {1, INGLES},      {44, INGLES},     {353, INGLES},
    {61, INGLES},     {64, INGLES},     {27, INGLES},     {33, FRANCES},    {32, FRANCES},
    {352, FRANCES},   {377, FRANCES},   {49, ALEMAN},     {43, ALEMAN},     {423, ALEMAN},
    {41, ALEMAN},     {39, ITALIANO},   {378, ITALIANO},
};

constexpr const char* FORMATOS_HORA[] = {"HH:mm:ss", "H:mm:ss", "hh:mm:ss tt", "h:mm:ss tt"};

// A value that cannot be read comes back empty, so callers cannot tell it from one stored empty.
std::string leer(const char* nombre) {
    std::string valor;
    if (!reg::readString(reg::CURRENT_USER, CLAVE_INTERNACIONAL, nombre, &valor))
        return {};
    return valor;
}

} // namespace

Regional leerRegional() {
    Regional r;
    r.pais = platform::locale::countryCode().value_or("");
    r.nombrePais = leer("sCountry");
    // abbreviatedMonth() counts from 1 and the array from 0: December, 12, lands in meses[11].
    for (int m = 1; m <= 12; ++m)
        r.meses[size_t(m - 1)] = platform::locale::abbreviatedMonth(m);
    r.formatoHora = platform::locale::timeFormat();
    return r;
}

// The texts must already be in Windows-1252, since nothing is converted here. Country, time format
// and months are written in that order, and a refusal leaves the values before it already stored.
bool guardarRegional(const Regional& r) {
    auto escribir = [](const std::string& nombre, const std::string& valor) {
        return reg::writeString(reg::CURRENT_USER, CLAVE_INTERNACIONAL, nombre, valor) == reg::OK;
    };
    if (!escribir("iCountry", r.pais) || !escribir("sCountry", r.nombrePais) ||
        !escribir("sTimeFormat", r.formatoHora))
        return false;
    for (size_t m = 0; m < 12; ++m)
        if (!escribir("sMonthAbbrev" + std::to_string(m + 1), r.meses[m]))
            return false;
    return true;
}

// Works in two passes: it collects the subkey names and closes the key, then reads each country's
// own settings by their full path. When the key cannot be opened the list is empty.
std::vector<PaisInstalado> paisesInstalados() {
    std::vector<PaisInstalado> lista;
    reg::Key paises = 0;
    if (reg::openKey(reg::LOCAL_MACHINE, CLAVE_PAISES, &paises) != reg::OK)
        return lista;
    std::string codigo;
    for (uint32_t i = 0; reg::enumKey(paises, i, &codigo) == reg::OK; ++i)
        lista.push_back({codigo, "", ""});
    reg::closeKey(paises);

    std::string instalacion;
    reg::readString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "mirasol",
                    &instalacion);
    for (auto& p : lista) {
        std::string general = std::string(CLAVE_PAISES) + "\\" + p.codigo + "\\general";
        if (!reg::readString(reg::LOCAL_MACHINE, general, "Pais", &p.nombre) || p.nombre.empty())
            p.nombre = "Desconocido";
        // The flag is only looked up when the installation path is known. If its path has no host
        // equivalent, bandera stays empty and the dialog shows the country without an icon.
        std::string bandera;
        if (!instalacion.empty() &&
            reg::readString(reg::LOCAL_MACHINE, general, "bandera", &bandera) && !bandera.empty())
            if (auto ruta = platform::files::toHost(instalacion + "\\iconos\\" + bandera))
                p.bandera = ruta->string();
    }
    return lista;
}

std::span<const Idioma> idiomas() {
    return IDIOMAS;
}

// The table is converted to Windows-1252 before comparing, because the stored months are in that
// encoding. Case counts and one different month rules a language out: English and German agree on
// "Jan" and "Feb" and part at "Mar" against "Mrz".
int idiomaDeMeses(const std::array<std::string, 12>& meses) {
    for (size_t i = 0; i < std::size(IDIOMAS); ++i) {
        bool igual = true;
        for (size_t m = 0; m < 12 && igual; ++m)
            igual = platform::encoding::fromUtf8(IDIOMAS[i].meses[m]) == meses[m];
        if (igual)
            return int(i);
    }
    return -1;
}

int idiomaDePais(uint32_t codigo) {
    for (const auto& [c, idioma] : IDIOMA_DE_PAIS)
        if (c == codigo)
            return idioma;
    return -1;
}

std::span<const char* const> formatosHora() {
    return FORMATOS_HORA;
}

} // namespace regional

namespace regional {

bool esAppletRegional(std::string_view applet) {
    // Folding makes case irrelevant. The comma in the prefix lets "intl.cpl,,0" through but keeps
    // out a longer name such as "intl.cplx".
    std::string a = platform::encoding::fold(applet);
    return a == "INTL.CPL" || a.starts_with("INTL.CPL,");
}

} // namespace regional
