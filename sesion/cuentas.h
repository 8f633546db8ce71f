// The accounts of the calls: what the session log's lines add up to, per
// connection and per day, month and year, with the cost of a tariff, and
// the monthly budget that is checked before a call (sesion.h). Shared by
// mirasol-marcar ("resumen", "tarifa", "presupuesto") and mirasol.exe.
//
// A call is an "Inicio de conexión" paired with the next "Desconexión" of
// the same connection in the log's ring order; its line time runs from the
// one to the other as the log records them (local dates and times, so a
// call over a change of the clock counts the time the clock showed). A
// "Reconexión / Cambio de DNS" belongs to the call in progress. A call
// without its end (a second start of the same connection, an "Apertura" or
// "Cierre del diario de sesiones", or the end of the log come first) is
// counted and marked as without an end, with no line time and no cost. A
// call belongs to the day, month and year in which it started.
//
// A line that is not understood is skipped and counted: a damaged record, a
// date or time that does not parse, an action the program does not write,
// a "Desconexión" without a start (as a failed attempt writes one), an end
// dated before its start (its start then counts as without an end).
//
// Texts of the machine (connection names, currencies) are Windows-1252;
// the CSV text is UTF-8.
#pragma once

#include "diario.h"
#include "sesion.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sesion {

// ---- days

// A civil day as a number: 0 is 1970-01-01. Negative before.
int32_t numeroDia(int anio, int mes, int dia);
struct Fecha {
    int anio = 0, mes = 0, dia = 0;
};
Fecha fechaDe(int32_t numero);
// 0 Monday ... 5 Saturday, 6 Sunday.
int diaSemana(int32_t numero);
// "AAAA-MM-DD" to a day; none when it is not a date.
std::optional<int32_t> leerFechaIso(std::string_view texto);
// Today on the machine's clock (local time).
int32_t hoy();

// ---- amounts

// Money in ten-thousandths of the currency's unit.
using Importe = int64_t;
// "12", "0.15", "0,0125": at most four decimals, not negative, below
// a million; none otherwise.
std::optional<Importe> leerImporte(std::string_view texto);
// With `decimales` (2 or 4) decimals, rounded half away from zero; four
// decimals lose their final zeros down to two ("0.015", "12.00").
std::string textoImporte(Importe importe, int decimales = 2, char separador = '.');

// ---- a connection's tariff
//
// Stored beside the connection, in the key "tarifas\<connection>" of HKCU
// Software\Castamar\Mirasol: "establecimiento", "minuto", "minutoReducido" (REG_SZ
// amounts with a point, as leerImporte reads them), "franja" (REG_SZ
// "HH:MM-HH:MM", absent: no band), "finDeSemana" (REG_DWORD 1: Saturdays
// and Sundays at the reduced rate), "moneda" (REG_SZ).
//
// The cost of a call of S seconds is
//     establecimiento + (Sn × minuto + Sr × minutoReducido) / 60
// rounded to the nearest ten-thousandth (halves up), where Sr counts the
// seconds that fall in the band of their day ([start, end); a band whose
// end comes before its start runs over midnight; equal ends: no band) or,
// with finDeSemana, on a Saturday or Sunday, and Sn = S − Sr. A total's cost
// is the sum of its calls' costs, rounded to cents only when it is shown.
struct Tarifa {
    Importe establecimiento = 0; // per call
    Importe minuto = 0;          // per minute at the normal rate
    Importe minutoReducido = 0;  // per minute in the band and at weekends
    // The band, in minutes of the day.
    std::optional<int> franjaInicio, franjaFin;
    bool finDeSemana = false;
    std::string moneda;

    // The cost of a call between two moments (seconds from 1970-01-01
    // 00:00:00 of the log's clock).
    Importe coste(int64_t inicio, int64_t fin) const;
    // The seconds of that call at the reduced rate.
    int64_t segundosReducidos(int64_t inicio, int64_t fin) const;

    static std::optional<Tarifa> leer(const std::string& conexion);
    bool guardar(const std::string& conexion) const;
    static bool quitar(const std::string& conexion);
};

// "HH:MM-HH:MM" to the band's ends in minutes of the day.
bool leerFranja(std::string_view texto, int* inicio, int* fin);
std::string textoFranja(int inicio, int fin);

// ---- the monthly budget
//
// HKCU Software\Castamar\Mirasol\presupuesto: "minutos" (REG_DWORD) or
// "coste" (REG_SZ amount), one of them. The month's line time, or the
// month's cost of the connections with a tariff, of every connection
// together.
struct Presupuesto {
    std::optional<uint32_t> minutos;
    std::optional<Importe> coste;

    bool definido() const { return minutos || coste; }
    static Presupuesto leer();
    bool guardar() const;
    static bool quitar();
};

// ---- totals

struct Totales {
    uint64_t llamadas = 0; // calls started, with or without an end
    uint64_t sinFin = 0;   // of them, without an end
    uint64_t segundos = 0; // line time of the calls with an end
    uint64_t masLarga = 0; // the longest of them, in seconds
    // The cost of the calls with an end; none without a tariff.
    std::optional<Importe> coste;

    void sumar(const Totales& otros);
};

enum class Periodo { DIA, MES, ANIO };

// One connection's totals in one period.
struct Fila {
    std::string conexion;
    Fecha inicio; // the period's first day (month 1 for a year, day 1 for a month)
    Periodo periodo = Periodo::MES;
    Totales totales;

    // "AAAA-MM-DD", "AAAA-MM" or "AAAA".
    std::string textoPeriodo() const;
};

class Cuentas {
public:
    // `tarifa` gives a connection's tariff (asked once per connection);
    // by default the one stored in the registry.
    using BuscarTarifa = std::function<std::optional<Tarifa>(const std::string& conexion)>;
    explicit Cuentas(BuscarTarifa tarifa = Tarifa::leer);
    // Moved, never copied: it keeps a pointer into its own table.
    Cuentas(Cuentas&&) = default;
    Cuentas& operator=(Cuentas&&) = default;
    Cuentas(const Cuentas&) = delete;
    Cuentas& operator=(const Cuentas&) = delete;

    // One line of the log, in ring order.
    void anotar(const char* registro);
    // The log ended: the calls still open are counted as without an end.
    void terminar();

    // Lines skipped ("líneas no reconocidas").
    uint64_t noReconocidas() const { return noReconocidas_; }

    // One row per connection (in name order) and period (in time order)
    // with calls, from the day `desde` to the day `hasta` (both included).
    std::vector<Fila> filas(Periodo periodo, std::optional<int32_t> desde = std::nullopt,
                            std::optional<int32_t> hasta = std::nullopt) const;
    // The connections with calls, in name order.
    std::vector<std::string> conexiones() const;
    // The months with calls (their first days), in time order.
    std::vector<Fecha> meses() const;
    // A connection's totals in a month; every connection's when null.
    Totales mes(int anio, int mes, const std::string* conexion = nullptr) const;
    // The line time of each day of a month (index 0 is day 1), of one
    // connection or of all of them.
    std::vector<uint64_t> segundosPorDia(int anio, int mes,
                                         const std::string* conexion = nullptr) const;
    // A connection's tariff's currency ("" without one).
    std::string moneda(const std::string& conexion) const;
    // The currency of the first connection whose tariff names one: the
    // budget's, every tariff's currency being taken as the same.
    std::string monedaComun() const;

private:
    struct DatosConexion {
        std::optional<Tarifa> tarifa;
        std::optional<int64_t> abierta; // start of the call in progress
        std::map<int32_t, Totales> dias;
    };
    BuscarTarifa buscarTarifa_;
    std::map<std::string, DatosConexion, std::less<>> conexiones_;
    DatosConexion* ultima_ = nullptr; // the last connection looked up
    std::string_view ultimoNombre_;
    uint64_t noReconocidas_ = 0;
    // Month names the dates may use: the user's locale's, then Spanish.
    std::vector<std::string> meses_;
    // The last date read and its day, so that a run of lines of one day
    // parses its date once.
    std::string ultimaFecha_;
    int32_t ultimoDia_ = 0;

    DatosConexion& conexion(std::string_view nombre);
    std::optional<int32_t> leerFecha(std::string_view texto);
    void sinFin(DatosConexion& c);
    void cerrarTodas();
};

// Reads the log at `ruta` into `cuentas`, with terminar(). False when the
// log cannot be read (a missing log is an empty one), with the reason in
// `error` (Windows-1252).
bool sumarDiario(const std::string& ruta, Cuentas& cuentas, std::string* error = nullptr);

// The budget's question before a call: when a budget is set and this
// month's total in the log at `ruta` has passed it, the message that says
// so and asks whether to dial all the same; none otherwise (also when the
// log cannot be read).
std::optional<Mensaje> avisoPresupuesto(const std::string& ruta);

// The rows as CSV (RFC 4180, UTF-8, CRLF): a header row
// "conexion,periodo,llamadas,sin_fin,segundos,coste" and one row per Fila;
// the cost with two decimals and a point, empty without a tariff.
std::string csv(const std::vector<Fila>& filas);

} // namespace sesion
