/*
 * Turns the lines of the session log into totals per connection and day, prices them with tariffs
 * kept in the registry and compares a month's sum with the budget. sumarDiario passes each record
 * to Cuentas::anotar, which pairs starts with ends, and finishes with terminar so that calls still
 * open are counted. Rows, months and budget figures are added up on request from those daily
 * totals. Days are numbers counted from 1970 and a moment is day × 86400 + second, so the calendar
 * work is integer arithmetic.
 */
#include "cuentas.h"

#include "platform/cp1252.h"
#include "platform/encoding.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "sesion.h"

#include <algorithm>
#include <charconv>
#include <ctime>

namespace sesion {

namespace reg = platform::registry;
using namespace platform::encoding::literals;

namespace {

constexpr int64_t SEGUNDOS_DIA = 86400;
const char* const CLAVE_TARIFAS = "Software\\Castamar\\Mirasol\\tarifas";
const char* const CLAVE_PRESUPUESTO = "Software\\Castamar\\Mirasol\\presupuesto";
const char* const ACCION_APERTURA = "Apertura del diario de sesiones";
const char* const ACCION_CIERRE = "Cierre del diario de sesiones";
const char* const MESES_ESPANOL[] = {"ene", "feb", "mar", "abr", "may", "jun",
                                     "jul", "ago", "sep", "oct", "nov", "dic"};
// Sums of money stop at the largest amount instead of wrapping (a call of
// centuries at the dearest rate, many times over).
Importe sumarImportes(Importe a, Importe b) {
    // The test comes before the addition because signed overflow is undefined. It needs b to be
    // zero or more, since INT64_MAX - b would itself overflow for a negative b.
    return a > INT64_MAX - b ? INT64_MAX : a + b;
}

// Rounds towards minus infinity where C++ truncates towards zero: -1 / 86400 is 0, corrected to
// -1, so the second before 1970 falls in day -1.
int64_t dividirAbajo(int64_t a, int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

bool esBisiesto(int anio) {
    return (anio % 4 == 0 && anio % 100 != 0) || anio % 400 == 0;
}

// The month must already be between 1 and 12, as it indexes the table.
int diasDelMes(int anio, int mes) {
    static const int DIAS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return mes == 2 && esBisiesto(anio) ? 29 : DIAS[mes - 1];
}

// A run of decimal digits of exactly `n` characters.
bool digitos(std::string_view t, size_t n, int* valor) {
    // On failure `valor` is left untouched, so callers use it only after a true result.
    if (t.size() != n)
        return false;
    int v = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    *valor = v;
    return true;
}

// "hh:mm:ss" to seconds of the day.
std::optional<int> leerHora(std::string_view t) {
    int h, m, s;
    // The length is tested first, which keeps the fixed positions and substr calls inside the
    // text. "01:02:03" gives 3600 + 120 + 3 = 3723.
    if (t.size() != 8 || t[2] != ':' || t[5] != ':' || !digitos(t.substr(0, 2), 2, &h) ||
        !digitos(t.substr(3, 2), 2, &m) || !digitos(t.substr(6, 2), 2, &s) || h > 23 || m > 59 ||
        s > 59)
        return std::nullopt;
    return h * 3600 + m * 60 + s;
}

// The overlap of [a, b) with [c, d).
int64_t solape(int64_t a, int64_t b, int64_t c, int64_t d) {
    int64_t desde = std::max(a, c), hasta = std::min(b, d);
    // Ranges that only touch share nothing: [10, 20) and [20, 30) give 0, and disjoint ones do not
    // go negative.
    return hasta > desde ? hasta - desde : 0;
}

// Callers get only the text and are not told whether the read succeeded.
std::string leerTexto(const std::string& ruta, const char* valor) {
    std::string t;
    reg::readString(reg::CURRENT_USER, ruta, valor, &t);
    return t;
}

// A key that exists but cannot be opened also counts as absent.
bool claveExiste(const std::string& ruta) {
    reg::UniqueKey k;
    return reg::openKey(reg::CURRENT_USER, ruta, k.out()) == reg::OK;
}

// The tariff's key: one per connection under "tarifas". A name with "\"
// would name a key further down, so it has none.
std::optional<std::string> claveTarifa(const std::string& conexion) {
    // An empty name would leave the path at the parent key, which holds the tariffs of the other
    // connections.
    if (conexion.empty() || conexion.find('\\') != std::string::npos)
        return std::nullopt;
    return std::string(CLAVE_TARIFAS) + "\\" + conexion;
}

} // namespace

// ---- days

int32_t numeroDia(int anio, int mes, int dia) {
    // Days from the civil calendar (proleptic Gregorian), eras of 400 years.
    int y = anio - (mes <= 2);
    int era = static_cast<int>(dividirAbajo(y, 400));
    int ano = y - era * 400;
    // Months count from March, so January and February are months 10 and 11 of the year before and
    // a leap day comes last. (153 × m + 2) / 5 is the number of days before month m: 0 for March,
    // 31 for April, 61 for May.
    int dya = (153 * (mes + (mes > 2 ? -3 : 9)) + 2) / 5 + dia - 1;
    int dye = ano * 365 + ano / 4 - ano / 100 + dya;
    // An era has 146097 days, and 719468 days separate 0000-03-01 from 1970-01-01. For 1970-01-01
    // the era is 4 and dye is 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + dye - 719468;
}

Fecha fechaDe(int32_t numero) {
    // The inverse of numeroDia, in 64 bits because adding the offset to a large day number would
    // overflow 32.
    int64_t z = int64_t(numero) + 719468;
    int64_t era = dividirAbajo(z, 146097);
    int64_t dye = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on day 146096 of the
    // era, the final leap day, which would otherwise give year 400 instead of 399.
    int64_t ano = (dye - dye / 1460 + dye / 36524 - dye / 146096) / 365;
    int64_t dya = dye - (365 * ano + ano / 4 - ano / 100);
    int64_t mp = (5 * dya + 2) / 153;
    Fecha f;
    f.dia = static_cast<int>(dya - (153 * mp + 2) / 5 + 1);
    f.mes = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February were counted in the year before, so they get it back here.
    f.anio = static_cast<int>(ano + era * 400 + (f.mes <= 2));
    return f;
}

// Day 0 gives 3, Thursday with Monday as 0. Adding 7 before the second remainder keeps days before
// 1970 in range: -4 gives -1 and then 6, a Sunday.
int diaSemana(int32_t numero) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((int64_t(numero) + 3) % 7 + 7) % 7);
}

std::optional<int32_t> leerFechaIso(std::string_view t) {
    int a, m, d;
    // The order matters: the month is known to be 1 to 12 before diasDelMes uses it as an index.
    if (t.size() != 10 || t[4] != '-' || t[7] != '-' || !digitos(t.substr(0, 4), 4, &a) ||
        !digitos(t.substr(5, 2), 2, &m) || !digitos(t.substr(8, 2), 2, &d) || m < 1 || m > 12 ||
        d < 1 || d > diasDelMes(a, m))
        return std::nullopt;
    return numeroDia(a, m, d);
}

int32_t hoy() {
    std::time_t ahora = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&ahora, &t);
    // tm_year counts from 1900 and tm_mon from 0. Local time is used because the log's dates are
    // local too.
    return numeroDia(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

// ---- amounts

std::optional<Importe> leerImporte(std::string_view t) {
    t = platform::encoding::trimBlanks(t);
    size_t coma = t.find_first_of(".,");
    // Without a separator `coma` is npos and substr takes the whole text.
    std::string_view entera = t.substr(0, coma);
    std::string_view decimales = coma == std::string_view::npos ? "" : t.substr(coma + 1);
    if (entera.empty() && decimales.empty())
        return std::nullopt;
    // Six whole digits and four decimals cap the amount at 9999999999, so the arithmetic below
    // cannot overflow. "12." is refused, but ".5" is accepted as 5000.
    if (entera.size() > 6 || decimales.size() > 4 ||
        (coma != std::string_view::npos && decimales.empty()))
        return std::nullopt;
    Importe v = 0;
    for (char c : entera) {
        // Signs and inner blanks fail here. A second separator lands among the decimals and fails
        // in the loop below.
        if (c < '0' || c > '9')
            return std::nullopt;
        v = v * 10 + (c - '0');
    }
    Importe fraccion = 0;
    for (size_t i = 0; i < 4; ++i) {
        // Missing decimals read as zeros, so "0,15" gives 1500 ten-thousandths.
        char c = i < decimales.size() ? decimales[i] : '0';
        if (c < '0' || c > '9')
            return std::nullopt;
        fraccion = fraccion * 10 + (c - '0');
    }
    return v * 10000 + fraccion;
}

std::string textoImporte(Importe importe, int decimales, char separador) {
    bool negativo = importe < 0;
    // Negating the smallest int64_t would overflow, so one is added before the change of sign and
    // restored in unsigned arithmetic.
    uint64_t v = negativo ? uint64_t(-(importe + 1)) + 1 : uint64_t(importe);
    if (decimales == 2)
        v = (v + 50) / 100;
    uint64_t unidad = decimales == 2 ? 100 : 10000;
    std::string fraccion = std::to_string(v % unidad);
    // Restores leading zeros: 5 ten-thousandths become "0005". `decimales` must be 2 or 4, or the
    // subtraction could wrap around.
    fraccion.insert(0, size_t(decimales) - fraccion.size(), '0');
    // Only digits past the second are trimmed: 150 goes from "0150" to "015", shown as 0.015.
    while (fraccion.size() > 2 && fraccion.back() == '0')
        fraccion.pop_back();
    return (negativo ? "-" : "") + std::to_string(v / unidad) + separador + fraccion;
}

// ---- tariffs

bool leerFranja(std::string_view t, int* inicio, int* fin) {
    int h1, m1, h2, m2;
    if (t.size() != 11 || t[2] != ':' || t[5] != '-' || t[8] != ':' ||
        !digitos(t.substr(0, 2), 2, &h1) || !digitos(t.substr(3, 2), 2, &m1) ||
        !digitos(t.substr(6, 2), 2, &h2) || !digitos(t.substr(9, 2), 2, &m2))
        return false;
    // 24:00 closes a band at midnight.
    auto valida = [](int h, int m) { return (h < 24 && m < 60) || (h == 24 && m == 0); };
    // A start later than the end is accepted and means a band over midnight: "22:00-08:00" gives
    // 1320 and 480. The outputs are written only once both ends are valid.
    if (!valida(h1, m1) || !valida(h2, m2))
        return false;
    *inicio = h1 * 60 + m1;
    *fin = h2 * 60 + m2;
    return true;
}

std::string textoFranja(int inicio, int fin) {
    char t[32];
    // Writes what leerFranja reads, including 1440 as "24:00".
    std::snprintf(t, sizeof t, "%02d:%02d-%02d:%02d", inicio / 60, inicio % 60, fin / 60, fin % 60);
    return t;
}

int64_t Tarifa::segundosReducidos(int64_t inicio, int64_t fin) const {
    if (fin <= inicio)
        return 0;
    // The band is stored in minutes and the call is measured in seconds. Missing ends become 0
    // here, and conBanda then rules the band out.
    int64_t bandaDesde = franjaInicio.value_or(0) * 60, bandaHasta = franjaFin.value_or(0) * 60;
    bool conBanda = franjaInicio && franjaFin && bandaDesde != bandaHasta;
    // The reduced seconds of [a, b), seconds of the day `dia`.
    auto enDia = [&](int64_t dia, int64_t a, int64_t b) -> int64_t {
        // A weekend day is reduced in full, so the band is not added on top and no second counts
        // twice.
        if (finDeSemana && diaSemana(static_cast<int32_t>(dia)) >= 5)
            return b - a;
        if (!conBanda)
            return 0;
        if (bandaDesde < bandaHasta)
            return solape(a, b, bandaDesde, bandaHasta);
        // Within one calendar day a band over midnight is two pieces: 22:00-08:00 covers seconds 0
        // to 28800 and 79200 to 86400.
        return solape(a, b, 0, bandaHasta) + solape(a, b, bandaDesde, SEGUNDOS_DIA);
    };
    // `fin` is exclusive, so the last second is fin - 1: a call that ends exactly at midnight does
    // not reach into the next day.
    int64_t primero = dividirAbajo(inicio, SEGUNDOS_DIA),
            ultimo = dividirAbajo(fin - 1, SEGUNDOS_DIA);
    if (primero == ultimo)
        return enDia(primero, inicio - primero * SEGUNDOS_DIA, fin - primero * SEGUNDOS_DIA);
    // The first and last days are partial and are measured against the band. The days between need
    // only a count, so a very long call costs no more work than a short one.
    int64_t total = enDia(primero, inicio - primero * SEGUNDOS_DIA, SEGUNDOS_DIA) +
                    enDia(ultimo, 0, fin - ultimo * SEGUNDOS_DIA);
    // The whole days between: whole weeks, then the days left over.
    int64_t enteros = ultimo - primero - 1;
    // The reduced seconds of a full day; for 22:00-08:00 they are 86400 - 79200 + 28800 = 36000.
    int64_t banda = !conBanda                 ? 0
                    : bandaDesde < bandaHasta ? bandaHasta - bandaDesde
                                              : SEGUNDOS_DIA - bandaDesde + bandaHasta;
    // Seven days in a row hold two weekend days wherever they start, so only the remainder, at
    // most six days, is looked at one by one. Of 10 whole days, 7 give 2 and the last 3 are
    // tested.
    int64_t findes = enteros / 7 * 2;
    for (int64_t d = primero + 1 + enteros / 7 * 7; d < ultimo; ++d)
        findes += diaSemana(static_cast<int32_t>(d)) >= 5;
    // Without the weekend rate a Saturday counts like any other day, and the split into `findes`
    // changes nothing.
    int64_t finde = finDeSemana ? SEGUNDOS_DIA : banda;
    return total + (enteros - findes) * banda + findes * finde;
}

Importe Tarifa::coste(int64_t inicio, int64_t fin) const {
    // An end before the start leaves no time to charge, only the fee per call.
    if (fin < inicio)
        return establecimiento;
    int64_t reducidos = segundosReducidos(inicio, fin);
    // Sixty times the cost of the time, in ten-thousandths.
    __int128 sesenta =
        (__int128(fin - inicio - reducidos) * minuto + __int128(reducidos) * minutoReducido);
    // Adding 30 before dividing by 60 rounds halves up. 61 seconds at 100 per minute make 6100,
    // and 6130 / 60 gives 102. The 128-bit type holds products of seconds and rate that would not
    // fit in 64 bits.
    __int128 coste = establecimiento + (sesenta + 30) / 60;
    return coste > INT64_MAX ? INT64_MAX : static_cast<Importe>(coste);
}

std::optional<Tarifa> Tarifa::leer(const std::string& conexion) {
    auto ruta = claveTarifa(conexion);
    // The key's existence is what makes a tariff. One without readable amounts is still a tariff
    // that costs 0, which differs from having none.
    if (!ruta || !claveExiste(*ruta))
        return std::nullopt;
    Tarifa t;
    auto importe = [&](const char* valor) {
        return leerImporte(leerTexto(*ruta, valor)).value_or(0);
    };
    t.establecimiento = importe("establecimiento");
    t.minuto = importe("minuto");
    t.minutoReducido = importe("minutoReducido");
    int inicio, fin;
    // A band that does not parse leaves both ends unset, which segundosReducidos takes as no band.
    if (leerFranja(leerTexto(*ruta, "franja"), &inicio, &fin)) {
        t.franjaInicio = inicio;
        t.franjaFin = fin;
    }
    uint32_t finde = 0;
    t.finDeSemana = reg::readDword(reg::CURRENT_USER, *ruta, "finDeSemana", &finde) && finde == 1;
    t.moneda = leerTexto(*ruta, "moneda");
    return t;
}

bool Tarifa::guardar(const std::string& conexion) const {
    auto ruta = claveTarifa(conexion);
    if (!ruta)
        return false;
    // The whole tariff at once: a reader never sees half of it.
    return reg::atomically([&] {
               // Deleting first keeps an old "franja" from surviving when the new tariff has no
               // band. The result is ignored because there may be no key yet.
               reg::deleteKey(reg::CURRENT_USER, *ruta);
               reg::Status s = reg::OK;
               auto escribir = [&](const char* valor, const std::string& texto) {
                   // The first failed write stops the later ones, and its status becomes the
                   // result of the whole block.
                   if (s == reg::OK)
                       s = reg::writeString(reg::CURRENT_USER, *ruta, valor, texto);
               };
               // Four decimals keep the amount exact, where two would round it on each save.
               escribir("establecimiento", textoImporte(establecimiento, 4));
               escribir("minuto", textoImporte(minuto, 4));
               escribir("minutoReducido", textoImporte(minutoReducido, 4));
               if (franjaInicio && franjaFin)
                   escribir("franja", textoFranja(*franjaInicio, *franjaFin));
               if (s == reg::OK)
                   s = reg::writeDword(reg::CURRENT_USER, *ruta, "finDeSemana", finDeSemana);
               escribir("moneda", moneda);
               return s;
           }) == reg::OK;
}

bool Tarifa::quitar(const std::string& conexion) {
    auto ruta = claveTarifa(conexion);
    // Removing a tariff that does not exist gives false, the same as a failed deletion.
    return ruta && claveExiste(*ruta) && reg::deleteKey(reg::CURRENT_USER, *ruta) == reg::OK;
}

// ---- the budget

Presupuesto Presupuesto::leer() {
    Presupuesto p;
    uint32_t minutos = 0;
    if (reg::readDword(reg::CURRENT_USER, CLAVE_PRESUPUESTO, "minutos", &minutos))
        p.minutos = minutos;
    std::string coste;
    // A text that is not an amount leaves the cost unset, so it does not act as a budget of 0.
    if (reg::readString(reg::CURRENT_USER, CLAVE_PRESUPUESTO, "coste", &coste))
        p.coste = leerImporte(coste);
    return p;
}

bool Presupuesto::guardar() const {
    return reg::atomically([&] {
               reg::deleteKey(reg::CURRENT_USER, CLAVE_PRESUPUESTO);
               // Minutes take precedence: when both are set, the cost is not stored. With neither,
               // the block just removes the old budget and reports success.
               if (minutos)
                   return reg::writeDword(reg::CURRENT_USER, CLAVE_PRESUPUESTO, "minutos",
                                          *minutos);
               if (coste)
                   return reg::writeString(reg::CURRENT_USER, CLAVE_PRESUPUESTO, "coste",
                                           textoImporte(*coste, 4));
               return reg::OK;
           }) == reg::OK;
}

bool Presupuesto::quitar() {
    return claveExiste(CLAVE_PRESUPUESTO) &&
           reg::deleteKey(reg::CURRENT_USER, CLAVE_PRESUPUESTO) == reg::OK;
}

// ---- totals

void Totales::sumar(const Totales& otros) {
    llamadas += otros.llamadas;
    sinFin += otros.sinFin;
    segundos += otros.segundos;
    masLarga = std::max(masLarga, otros.masLarga);
    // The cost stays unset until some part has one, which keeps "no tariff" apart from a cost of
    // 0.
    if (otros.coste)
        coste = sumarImportes(coste.value_or(0), *otros.coste);
}

std::string Fila::textoPeriodo() const {
    char t[32];
    switch (periodo) {
    case Periodo::DIA:
        std::snprintf(t, sizeof t, "%04d-%02d-%02d", inicio.anio, inicio.mes, inicio.dia);
        break;
    case Periodo::MES:
        std::snprintf(t, sizeof t, "%04d-%02d", inicio.anio, inicio.mes);
        break;
    case Periodo::ANIO:
        std::snprintf(t, sizeof t, "%04d", inicio.anio);
        break;
    }
    return t;
}

Cuentas::Cuentas(BuscarTarifa tarifa) : buscarTarifa_(std::move(tarifa)) {
    // leerFecha takes the month from the index modulo 12, so each set must hold twelve names in
    // calendar order.
    for (int m = 1; m <= 12; ++m)
        meses_.push_back(platform::locale::abbreviatedMonth(m));
    for (const char* m : MESES_ESPANOL)
        meses_.push_back(m);
}

Cuentas::DatosConexion& Cuentas::conexion(std::string_view nombre) {
    // Consecutive lines often name the same connection, and this spares them the search in the
    // map.
    if (ultima_ && nombre == ultimoNombre_)
        return *ultima_;
    auto it = conexiones_.find(nombre);
    if (it == conexiones_.end()) {
        it = conexiones_.emplace(std::string(nombre), DatosConexion{}).first;
        // Asked only when the connection is first entered, so a later change of tariff does not
        // affect these accounts. An empty function means no tariffs.
        if (buscarTarifa_)
            it->second.tarifa = buscarTarifa_(it->first);
    }
    // The pointer stays good because inserting into a std::map does not move its elements and
    // nothing here erases them. The name is viewed in the map's key, as the caller's text may not
    // last.
    ultima_ = &it->second;
    ultimoNombre_ = it->first;
    return it->second;
}

// "dd-mmm-yyyy", the month by the names of the user's locale or Spanish.
std::optional<int32_t> Cuentas::leerFecha(std::string_view t) {
    // The test for empty matters before the first date is read: an empty text would otherwise
    // match and give day 0.
    if (!ultimaFecha_.empty() && t == ultimaFecha_)
        return ultimoDia_;
    // The first and last hyphens bound the month, so a month name may contain hyphens itself.
    size_t guion = t.find('-'), ultimo = t.rfind('-');
    if (guion == std::string_view::npos || ultimo == guion)
        return std::nullopt;
    int dia, anio;
    std::string_view textoDia = t.substr(0, guion);
    // The day may have one or two digits. An empty one is checked against two and fails.
    if (!digitos(textoDia, textoDia.size() == 1 ? 1 : 2, &dia) ||
        !digitos(t.substr(ultimo + 1), 4, &anio))
        return std::nullopt;
    std::string_view nombre = t.substr(guion + 1, ultimo - guion - 1);
    int mes = 0;
    for (size_t i = 0; i < meses_.size() && mes == 0; ++i)
        if (!meses_[i].empty() && platform::encoding::equalNoCase(nombre, meses_[i]))
            mes = static_cast<int>(i % 12) + 1;
    if (mes == 0 || dia < 1 || dia > diasDelMes(anio, mes))
        return std::nullopt;
    // Only a date that parsed is remembered, so a bad one is rejected afresh each time.
    ultimaFecha_.assign(t);
    ultimoDia_ = numeroDia(anio, mes, dia);
    return ultimoDia_;
}

// Needs a call in progress, as it reads `abierta` unchecked. The call goes to the day it started.
void Cuentas::sinFin(DatosConexion& c) {
    Totales& t = c.dias[static_cast<int32_t>(dividirAbajo(*c.abierta, SEGUNDOS_DIA))];
    ++t.llamadas;
    ++t.sinFin;
    // With a tariff the day shows a cost of 0 instead of none, though nothing is charged for this
    // call.
    if (c.tarifa && !t.coste)
        t.coste = 0;
    c.abierta.reset();
}

void Cuentas::cerrarTodas() {
    for (auto& [nombre, c] : conexiones_)
        if (c.abierta)
            sinFin(c);
}

void Cuentas::anotar(const char* registro) {
    CamposLinea campos = camposDe(registro);
    auto dia = leerFecha(campos.fecha);
    auto segundo = leerHora(campos.hora);
    if (!dia || !segundo) {
        ++noReconocidas_;
        return;
    }
    int64_t momento = int64_t(*dia) * SEGUNDOS_DIA + *segundo;
    std::string_view accion = campos.accion, nombre = campos.informacion;
    // These marks end whatever was in progress. They are understood lines, so they do not add to
    // the skipped count.
    if (accion == ACCION_APERTURA || accion == ACCION_CIERRE) {
        cerrarTodas();
        return;
    }
    bool inicio = accion == ACCION_INICIO, fin = accion == ACCION_DESCONEXION;
    if ((!inicio && !fin && accion != ACCION_RECONEXION) || nombre.empty()) {
        ++noReconocidas_;
        return;
    }
    if (inicio) {
        DatosConexion& c = conexion(nombre);
        // A second start means the first call's end was never logged, so that call is closed
        // before its start is overwritten.
        if (c.abierta)
            sinFin(c);
        c.abierta = momento;
        return;
    }
    if (!fin)
        return; // a redial belongs to the call in progress
    // An end without a start names no connection with calls: it makes none.
    DatosConexion* c = ultima_ && nombre == ultimoNombre_ ? ultima_ : nullptr;
    if (!c) {
        auto it = conexiones_.find(nombre);
        c = it == conexiones_.end() ? nullptr : &it->second;
    }
    if (!c || !c->abierta) {
        ++noReconocidas_;
        return;
    }
    int64_t desde = *c->abierta;
    // The clock or the log went backwards. Without this exit the difference would turn into a huge
    // unsigned number.
    if (momento < desde) {
        sinFin(*c);
        ++noReconocidas_;
        return;
    }
    // The whole call goes to its starting day: from 23:59:50 to 00:00:20 adds 30 seconds to the
    // first day and none to the second.
    Totales& t = c->dias[static_cast<int32_t>(dividirAbajo(desde, SEGUNDOS_DIA))];
    uint64_t segundos = static_cast<uint64_t>(momento - desde);
    ++t.llamadas;
    t.segundos += segundos;
    t.masLarga = std::max(t.masLarga, segundos);
    if (c->tarifa)
        t.coste = sumarImportes(t.coste.value_or(0), c->tarifa->coste(desde, momento));
    c->abierta.reset();
}

void Cuentas::terminar() {
    // Calling it again is harmless, since closed calls are no longer open.
    cerrarTodas();
}

std::vector<Fila> Cuentas::filas(Periodo periodo, std::optional<int32_t> desde,
                                 std::optional<int32_t> hasta) const {
    std::vector<Fila> resultado;
    for (const auto& [nombre, c] : conexiones_) {
        std::map<int32_t, Totales> periodos;
        // The limits apply to days, not to periods: a month cut by `desde` or `hasta` gives a row
        // with only the days inside.
        for (auto it = desde ? c.dias.lower_bound(*desde) : c.dias.begin();
             it != c.dias.end() && (!hasta || it->first <= *hasta); ++it) {
            Fecha f = fechaDe(it->first);
            // Each period is keyed by its first day, so 2024-05-17 goes to 2024-05-01 or
            // 2024-01-01, and the map's order is the order in time.
            int32_t clave = periodo == Periodo::DIA   ? it->first
                            : periodo == Periodo::MES ? numeroDia(f.anio, f.mes, 1)
                                                      : numeroDia(f.anio, 1, 1);
            periodos[clave].sumar(it->second);
        }
        for (const auto& [clave, totales] : periodos)
            resultado.push_back({nombre, fechaDe(clave), periodo, totales});
    }
    return resultado;
}

std::vector<std::string> Cuentas::conexiones() const {
    std::vector<std::string> nombres;
    for (const auto& [nombre, c] : conexiones_)
        if (!c.dias.empty())
            nombres.push_back(nombre);
    return nombres;
}

std::vector<Fecha> Cuentas::meses() const {
    std::vector<int32_t> primeros;
    for (const auto& [nombre, c] : conexiones_)
        for (const auto& [dia, t] : c.dias) {
            Fecha f = fechaDe(dia);
            primeros.push_back(numeroDia(f.anio, f.mes, 1));
        }
    // Connections may share months, and std::unique removes only neighbours, so the sort must come
    // first.
    std::sort(primeros.begin(), primeros.end());
    primeros.erase(std::unique(primeros.begin(), primeros.end()), primeros.end());
    std::vector<Fecha> resultado;
    for (int32_t p : primeros)
        resultado.push_back(fechaDe(p));
    return resultado;
}

Totales Cuentas::mes(int anio, int mes, const std::string* conexion) const {
    Totales total;
    // `hasta` is the first day of the next month and is excluded; adding the length avoids a
    // special case for December.
    int32_t desde = numeroDia(anio, mes, 1), hasta = desde + diasDelMes(anio, mes);
    for (const auto& [nombre, c] : conexiones_) {
        if (conexion && nombre != *conexion)
            continue;
        for (auto it = c.dias.lower_bound(desde); it != c.dias.end() && it->first < hasta; ++it)
            total.sumar(it->second);
    }
    return total;
}

std::vector<uint64_t> Cuentas::segundosPorDia(int anio, int mes,
                                              const std::string* conexion) const {
    std::vector<uint64_t> dias(static_cast<size_t>(diasDelMes(anio, mes)), 0);
    int32_t desde = numeroDia(anio, mes, 1);
    for (const auto& [nombre, c] : conexiones_) {
        if (conexion && nombre != *conexion)
            continue;
        for (auto it = c.dias.lower_bound(desde);
             it != c.dias.end() && it->first < desde + int32_t(dias.size()); ++it)
            dias[static_cast<size_t>(it->first - desde)] += it->second.segundos;
    }
    return dias;
}

std::string Cuentas::moneda(const std::string& conexion) const {
    auto it = conexiones_.find(conexion);
    return it != conexiones_.end() && it->second.tarifa ? it->second.tarifa->moneda : "";
}

std::string Cuentas::monedaComun() const {
    for (const auto& [nombre, c] : conexiones_)
        if (c.tarifa && !c.tarifa->moneda.empty())
            return c.tarifa->moneda;
    return {};
}

bool sumarDiario(const std::string& ruta, Cuentas& cuentas, std::string* error) {
    LectorDiario lector;
    switch (lector.abrir(ruta)) {
    case LectorDiario::Apertura::ABIERTO:
        break;
    case LectorDiario::Apertura::NO_EXISTE:
        // Calls left open in `cuentas` by earlier lines are still closed when there is no log to
        // add.
        cuentas.terminar();
        return true;
    case LectorDiario::Apertura::NO_SE_ABRE:
        if (error)
            *error = "No se puede abrir el diario de sesiones " + ruta + ".";
        return false;
    case LectorDiario::Apertura::CABECERA:
        if (error)
            *error =
                "El diario de sesiones " + ruta + " está dañado (su cabecera no es válida)."_cp1252;
        return false;
    }
    // A null record means either the end or a read error, and fallo() below tells them apart.
    // After an error `cuentas` keeps the totals read so far.
    while (const char* registro = lector.siguiente())
        cuentas.anotar(registro);
    cuentas.terminar();
    if (lector.fallo()) {
        if (error)
            *error = "No se puede leer el diario de sesiones " + ruta + ".";
        return false;
    }
    return true;
}

std::optional<Mensaje> avisoPresupuesto(const std::string& ruta) {
    Presupuesto p = Presupuesto::leer();
    // Without a budget the log is not read at all.
    if (!p.definido())
        return std::nullopt;
    Cuentas cuentas;
    if (!sumarDiario(ruta, cuentas))
        return std::nullopt;
    Fecha f = fechaDe(hoy());
    Totales mes = cuentas.mes(f.anio, f.mes);
    if (p.minutos) {
        // Minutes begun: 600 minutes and a second are 601.
        uint64_t minutos = (mes.segundos + 59) / 60;
        // Compared in seconds, so the rounding above affects only the text: with 600 minutes,
        // 36000 seconds pass and 36001 give the message. The product is widened because it may not
        // fit in 32 bits.
        if (mes.segundos <= uint64_t(*p.minutos) * 60)
            return std::nullopt;
        auto enMinutos = [](uint64_t n) {
            return std::to_string(n) + (n == 1 ? " minuto" : " minutos");
        };
        return mensaje(Clave::PRESUPUESTO_SUPERADO, enMinutos(minutos) + " de conexión"_cp1252,
                       enMinutos(*p.minutos));
    }
    // A budget without minutes has a cost, so it can be read here. Stored amounts are not
    // negative, so going past one means that the month has a cost too, and it can be read below.
    if (mes.coste.value_or(0) <= *p.coste)
        return std::nullopt;
    std::string moneda = cuentas.monedaComun();
    std::string unidad = moneda.empty() ? "" : " " + moneda;
    return mensaje(Clave::PRESUPUESTO_SUPERADO,
                   textoImporte(*mes.coste, 2, ',') + unidad + " en llamadas",
                   textoImporte(*p.coste, 2, ',') + unidad);
}

namespace {

// A field as RFC 4180 writes it: in double quotes, with its quotes doubled,
// when it holds a comma, a quote or a line break.
std::string campoCsv(const std::string& t) {
    // Returned as it is when nothing needs quoting; otherwise a"b becomes "a""b".
    if (t.find_first_of(",\"\r\n") == std::string::npos)
        return t;
    std::string q = "\"";
    for (char c : t) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + '"';
}

} // namespace

std::string csv(const std::vector<Fila>& filas) {
    std::string t = "conexion,periodo,llamadas,sin_fin,segundos,coste\r\n";
    for (const Fila& f : filas) {
        // Only the name can need quoting, as the other columns are made of digits, hyphens and a
        // point.
        t += campoCsv(platform::encoding::toUtf8(f.conexion));
        t += ',' + f.textoPeriodo();
        t += ',' + std::to_string(f.totales.llamadas);
        t += ',' + std::to_string(f.totales.sinFin);
        t += ',' + std::to_string(f.totales.segundos);
        t += ',';
        // No tariff leaves the column empty, while a tariff with no finished calls gives 0.00.
        if (f.totales.coste)
            t += textoImporte(*f.totales.coste);
        t += "\r\n";
    }
    return t;
}

} // namespace sesion
