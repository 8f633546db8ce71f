// The accounts of the calls: how the log's lines pair into calls (and when
// they do not), lines that are skipped, periods, a wrapped log written by
// the library, the tariff's arithmetic and its registry values, amounts, the
// CSV text, and the budget's question before a call.
#include "apoyo_diario.h"
#include "cuentas.h"
#include "platform/locale.h"
#include "platform/registry.h"
#include "sesion.h"

#include <numeric>
#include <string>
#include <tuple>
#include <vector>

namespace reg = platform::registry;
using prueba::lineaDe;
using prueba::registroDe;

namespace {

// The log's texts are in the machine's single-byte encoding, where \xF3 is an accented o.
const std::string INICIO = "Inicio de conexi\xF3n";
const std::string FIN = "Desconexi\xF3n";
const std::string RECONEXION = "Reconexi\xF3n / Cambio de DNS";
const std::string APERTURA = "Apertura del diario de sesiones";
const std::string CIERRE = "Cierre del diario de sesiones";
const char* const FECHA = "04-ene-2027"; // a Monday

// Finds no tariff for any connection, so the tests of pairing and periods need no registry values
// and their rows carry no cost.
std::optional<sesion::Tarifa> sinTarifa(const std::string&) {
    return std::nullopt;
}

// Feeds the records straight to the accounts, without a log file. The record is a temporary that
// lives until anotar returns. terminar comes after the last line and before any rows are read, so
// that a call still open is settled as one without an end.
sesion::Cuentas sumar(const std::vector<std::string>& lineas,
                      sesion::Cuentas::BuscarTarifa tarifa = sinTarifa) {
    sesion::Cuentas c(std::move(tarifa));
    for (const auto& l : lineas)
        c.anotar(registroDe(l).data());
    c.terminar();
    return c;
}

// A row as compared: connection, period, calls, without an end, seconds,
// longest.
using Resumida = std::tuple<std::string, std::string, uint64_t, uint64_t, uint64_t, uint64_t>;

// Leaves the cost out and keeps the rows' order, so each comparison also checks the sorting by
// connection and then by period.
std::vector<Resumida> resumidas(const std::vector<sesion::Fila>& filas) {
    std::vector<Resumida> r;
    for (const auto& f : filas)
        r.emplace_back(f.conexion, f.textoPeriodo(), f.totales.llamadas, f.totales.sinFin,
                       f.totales.segundos, f.totales.masLarga);
    return r;
}

// Seconds on a calendar without time zones or clock changes: every day has 86400. The day number
// is widened first, since above 24855 days the product no longer fits in 32 bits.
int64_t momento(int anio, int mes, int dia, int h, int m, int s = 0) {
    return int64_t(sesion::numeroDia(anio, mes, dia)) * 86400 + h * 3600 + m * 60 + s;
}

// The month names come from the user's locale: every test has a machine.
class Cuentas : public ::testing::Test {
protected:
    prueba::MaquinaTemporal maquina;
};

// Each case gives the lines, the monthly rows and the number of lines not recognised. The redial
// at 10:00:30 neither ends the call nor starts another: 10:00:00 to 10:05:30 is one call of 330
// seconds. With two starts, at 10:00 and 11:00, and an end at 11:10, the end pairs with the later
// one: two calls, one without an end, 600 seconds.
TEST_F(Cuentas, LlamadasDelDiario) {
    struct Caso {
        const char* que;
        std::vector<std::string> lineas;
        std::vector<Resumida> filas;
        uint64_t noReconocidas;
    } casos[] = {
        {"a call with its redial",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe(FECHA, "10:00:30", RECONEXION, "A"),
          lineaDe(FECHA, "10:05:30", FIN, "A")},
         {{"A", "2027-01", 1, 0, 330, 330}},
         0},
        {"two connections at once",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe(FECHA, "10:01:00", INICIO, "B"),
          lineaDe(FECHA, "10:02:00", FIN, "A"), lineaDe(FECHA, "10:04:00", FIN, "B")},
         {{"A", "2027-01", 1, 0, 120, 120}, {"B", "2027-01", 1, 0, 180, 180}},
         0},
        {"a second start leaves the first without an end",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe(FECHA, "11:00:00", INICIO, "A"),
          lineaDe(FECHA, "11:10:00", FIN, "A")},
         {{"A", "2027-01", 2, 1, 600, 600}},
         0},
        {"never paired across the log's closing and opening",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe(FECHA, "10:30:00", CIERRE, " "),
          lineaDe(FECHA, "11:00:00", APERTURA, " "), lineaDe(FECHA, "11:05:00", FIN, "A")},
         {{"A", "2027-01", 1, 1, 0, 0}},
         1},
        {"an opening alone ends the calls too (the program was killed)",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe(FECHA, "11:00:00", APERTURA, " "),
          lineaDe(FECHA, "11:05:00", FIN, "A")},
         {{"A", "2027-01", 1, 1, 0, 0}},
         1},
        {"a call open when the log ends",
         {lineaDe(FECHA, "10:00:00", INICIO, "A")},
         {{"A", "2027-01", 1, 1, 0, 0}},
         0},
        {"an end without a start (a failed attempt writes one)",
         {lineaDe(FECHA, "10:00:00", FIN, "A")},
         {},
         1},
        {"an end before its start",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe(FECHA, "09:00:00", FIN, "A")},
         {{"A", "2027-01", 1, 1, 0, 0}},
         1},
        {"damaged lines inside a call leave it whole",
         {lineaDe(FECHA, "10:00:00", INICIO, "A"), lineaDe("32-ene-2027", "10:01:00", FIN, "A"),
          lineaDe("29-feb-2027", "10:01:00", FIN, "A"),
          lineaDe("01-xxx-2027", "10:01:00", FIN, "A"), lineaDe("1-ene-27", "10:01:00", FIN, "A"),
          lineaDe(FECHA, "25:00:00", FIN, "A"), lineaDe(FECHA, "10:1:00", FIN, "A"),
          std::string(128, '\xFF'), std::string(), lineaDe(FECHA, "10:02:00", "Otra cosa", "A"),
          lineaDe(FECHA, "10:03:00", INICIO, ""), lineaDe(FECHA, "10:10:00", FIN, "A")},
         {{"A", "2027-01", 1, 0, 600, 600}},
         10},
        {"a call belongs to the day it started",
         {lineaDe("31-dic-2026", "23:50:00", INICIO, "A"),
          lineaDe("01-ene-2027", "00:10:00", FIN, "A")},
         {{"A", "2026-12", 1, 0, 1200, 1200}},
         0},
        {"29 February of a leap year, a day of one digit, month names in any case",
         {lineaDe("29-feb-2028", "10:00:00", INICIO, "A"),
          lineaDe("1-MAR-2028", "10:00:00", FIN, "A")},
         {{"A", "2028-02", 1, 0, 86400, 86400}},
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        auto cuentas = sumar(c.lineas);
        // A call is filed under its start: from 23:50 on 31 December to 00:10 gives 1200 seconds
        // in 2026-12 and no row for January. A call without an end counts as a call but adds no
        // seconds.
        EXPECT_EQ(resumidas(cuentas.filas(sesion::Periodo::MES)), c.filas);
        // Counts lines, not calls. An end that finds no open call, or is earlier than its start,
        // counts here too; redials, openings and closings do not. In the damaged case the ten
        // lines between the start and the last end all count, and the call still gets its 600
        // seconds.
        EXPECT_EQ(cuentas.noReconocidas(), c.noReconocidas);
    }
}

TEST_F(Cuentas, Periodos) {
    // B comes first in the log but A first in the rows: the order is by name, not by appearance.
    // The last start has no end, so February has a call with no time.
    auto cuentas = sumar({
        lineaDe("30-dic-2026", "10:00:00", INICIO, "B"),
        lineaDe("30-dic-2026", "10:01:00", FIN, "B"),
        lineaDe("04-ene-2027", "10:00:00", INICIO, "A"),
        lineaDe("04-ene-2027", "10:10:00", FIN, "A"),
        lineaDe("04-ene-2027", "20:00:00", INICIO, "A"),
        lineaDe("04-ene-2027", "20:30:00", FIN, "A"),
        lineaDe("06-ene-2027", "09:00:00", INICIO, "B"),
        lineaDe("06-ene-2027", "09:02:00", FIN, "B"),
        lineaDe("02-feb-2027", "09:00:00", INICIO, "A"),
    });
    using P = sesion::Periodo;
    // On 4 January A has calls of 600 and 1800 seconds: 2400 in all, the longest 1800.
    EXPECT_EQ(resumidas(cuentas.filas(P::DIA)),
              (std::vector<Resumida>{{"A", "2027-01-04", 2, 0, 2400, 1800},
                                     {"A", "2027-02-02", 1, 1, 0, 0},
                                     {"B", "2026-12-30", 1, 0, 60, 60},
                                     {"B", "2027-01-06", 1, 0, 120, 120}}));
    EXPECT_EQ(resumidas(cuentas.filas(P::ANIO)),
              (std::vector<Resumida>{{"A", "2027", 3, 1, 2400, 1800},
                                     {"B", "2026", 1, 0, 60, 60},
                                     {"B", "2027", 1, 0, 120, 120}}));
    // Both days included.
    EXPECT_EQ(resumidas(cuentas.filas(P::MES, sesion::numeroDia(2027, 1, 4),
                                      sesion::numeroDia(2027, 1, 6))),
              (std::vector<Resumida>{{"A", "2027-01", 2, 0, 2400, 1800},
                                     {"B", "2027-01", 1, 0, 120, 120}}));
    // The range falls between B's call on 6 January and A's on 2 February. Connections without
    // calls in a range get no row, not a row of zeros.
    EXPECT_TRUE(cuentas.filas(P::MES, sesion::numeroDia(2027, 1, 7), sesion::numeroDia(2027, 2, 1))
                    .empty());

    // What the viewer's page shows: the months, a month's totals, its days.
    std::vector<std::pair<int, int>> meses;
    // January has calls of both connections but is listed once, and the months come in order of
    // date.
    for (auto f : cuentas.meses())
        meses.emplace_back(f.anio, f.mes);
    EXPECT_EQ(meses, (std::vector<std::pair<int, int>>{{2026, 12}, {2027, 1}, {2027, 2}}));
    EXPECT_EQ(cuentas.conexiones(), (std::vector<std::string>{"A", "B"}));
    // Without a connection the month adds up all of them: A's two calls and B's one, 600 + 1800 +
    // 120 = 2520 seconds.
    EXPECT_EQ(cuentas.mes(2027, 1).llamadas, 3u);
    EXPECT_EQ(cuentas.mes(2027, 1).segundos, 2520u);
    std::string b = "B";
    // The optional pointer narrows the totals to one connection.
    EXPECT_EQ(cuentas.mes(2027, 1, &b).segundos, 120u);
    auto dias = cuentas.segundosPorDia(2027, 1);
    // One entry for each day of the month, with day 1 at index 0, so index 3 is the 4th. The size
    // is asserted because the lines below index into it.
    ASSERT_EQ(dias.size(), 31u);
    EXPECT_EQ(dias[3], 2400u);
    EXPECT_EQ(dias[5], 120u);
    EXPECT_EQ(std::accumulate(dias.begin(), dias.end(), uint64_t(0)), 2520u);
    // A month without calls still has its full length, 29 days in a leap February.
    EXPECT_EQ(cuentas.segundosPorDia(2028, 2).size(), 29u);
}

// The user's locale names the months the log was written with; Spanish
// names are read too (the defaults, a log written before a change).
TEST_F(Cuentas, MesesDelIdiomaDelUsuario) {
    // Only some of these differ from the Spanish names, such as fev for feb and dez for dic; those
    // are what tells the two sets apart below.
    const char* nombres[] = {"jan", "fev", "mar", "abr", "mai", "jun",
                             "jul", "ago", "set", "out", "nov", "dez"};
    // The values are numbered from 1, the array from 0. They have to be in the registry before the
    // first line is read.
    for (int m = 0; m < 12; ++m)
        ASSERT_EQ(reg::writeString(reg::CURRENT_USER, "Control Panel\\International",
                                   "sMonthAbbrev" + std::to_string(m + 1), nombres[m]),
                  reg::OK);
    auto cuentas = sumar({
        lineaDe("03-fev-2027", "10:00:00", INICIO, "A"),
        lineaDe("03-FEV-2027", "10:01:00", FIN, "A"),
        lineaDe("03-dic-2027", "10:00:00", INICIO, "A"),
        lineaDe("03-dez-2027", "10:01:00", FIN, "A"),
        lineaDe("03-feb-2027", "10:00:00", INICIO, "A"),
        lineaDe("03-feb.-2027", "10:01:00", FIN, "A"),
    });
    // The fev call ends under FEV, as case does not matter. The December call starts under the
    // Spanish name and ends under the user's, and still makes 60 seconds. The last start, under
    // feb, is read, but its end is not, so February has two calls, one of them without an end.
    EXPECT_EQ(
        resumidas(cuentas.filas(sesion::Periodo::MES)),
        (std::vector<Resumida>{{"A", "2027-02", 2, 1, 60, 60}, {"A", "2027-12", 1, 0, 60, 60}}));
    // The line with feb. and its full stop: an abbreviation must match whole.
    EXPECT_EQ(cuentas.noReconocidas(), 1u);
}

// Weekdays count from Monday as 0 to Sunday as 6: 4 January 2027 gives 0 and the 10th gives 6. The
// last day of 1969 and the first of 1970 must be neighbours, 2 and 3, and 29 February 2000 must
// exist although the year divides by 100.
TEST(Calendario, Dias) {
    struct Caso {
        int anio, mes, dia, semana;
    } casos[] = {{1970, 1, 1, 3}, {1969, 12, 31, 2}, {2000, 2, 29, 1},
                 {2027, 1, 4, 0}, {2027, 1, 9, 5},   {2027, 1, 10, 6}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(::testing::Message() << c.anio << "-" << c.mes << "-" << c.dia);
        int32_t n = sesion::numeroDia(c.anio, c.mes, c.dia);
        EXPECT_EQ(sesion::diaSemana(n), c.semana);
        // The way back from the day number must give the same date, so the two conversions are
        // checked against each other.
        auto f = sesion::fechaDe(n);
        EXPECT_EQ(std::tie(f.anio, f.mes, f.dia), std::tie(c.anio, c.mes, c.dia));
    }
    EXPECT_EQ(sesion::leerFechaIso("2027-01-04"), sesion::numeroDia(2027, 1, 4));
    // The form is strict, with two digits for month and day and hyphens between, and the date must
    // exist: 2027 has no 29 February.
    for (const char* mala : {"2027-1-04", "2027-02-29", "2027-13-01", "2027/01/04", "", "hoy"})
        EXPECT_FALSE(sesion::leerFechaIso(mala)) << mala;
}

// Amounts are whole numbers of ten-thousandths, so 0.15 is 1500 and no floating point is involved.
// Reading takes a point or a comma, up to four decimals and up to six digits before them; a
// separator must have digits after it, though none are needed before it. The largest, 999999.9999,
// is 9999999999 and needs more than 32 bits.
TEST(Importes, LeerYEscribir) {
    struct Leido {
        const char* texto;
        std::optional<sesion::Importe> importe;
    } leidos[] = {
        {"12", 120000},
        {"0.15", 1500},
        {"0,0125", 125},
        {" 3 ", 30000},
        {".5", 5000},
        {"1.", {}},
        {"-1", {}},
        {"1.23456", {}},
        {"1000000", {}},
        {"", {}},
        {"abc", {}},
        {"1,2,3", {}},
        {"999999.9999", 9999999999},
    };
    for (const Leido& l : leidos)
        EXPECT_EQ(sesion::leerImporte(l.texto), l.importe) << l.texto;
    // decimales is an upper limit and two decimals are the least written: with 4, 1500 gives 0,15
    // and 125 gives 0.0125. Dropped digits round half up, 1.2345 to 1.23 and 1.2350 to 1.24, and
    // the carry may lengthen the number, as in the last case.
    struct Escrito {
        sesion::Importe importe;
        int decimales;
        char separador;
        const char* texto;
    } escritos[] = {
        {1500, 2, '.', "0.15"},    {12345, 2, '.', "1.23"},
        {12350, 2, '.', "1.24"},   {125, 4, '.', "0.0125"},
        {120000, 4, '.', "12.00"}, {1500, 4, ',', "0,15"},
        {0, 2, ',', "0,00"},       {9999999999, 2, '.', "1000000.00"},
    };
    for (const Escrito& e : escritos)
        EXPECT_EQ(sesion::textoImporte(e.importe, e.decimales, e.separador), e.texto) << e.texto;
}

// establecimiento + (Sn × minuto + Sr × minutoReducido) / 60, Sr the seconds
// in the band of their day or (with finDeSemana) on a Saturday or Sunday.
TEST(Tarifa, Aritmetica) {
    // The band is given in minutes of the day. Here the start, 1320, is greater than the end, 480,
    // which means that it runs over midnight.
    sesion::Tarifa noche; // 0.15 a call, 0.02 a minute, 0.01 from 22:00 to 08:00 and at weekends
    noche.establecimiento = 1500;
    noche.minuto = 200;
    noche.minutoReducido = 100;
    noche.franjaInicio = 22 * 60;
    noche.franjaFin = 8 * 60;
    noche.finDeSemana = true;
    // The tariffs below are copies of one another, so a change to the amounts here reaches the
    // expected costs of nearly all the cases.
    sesion::Tarifa findes = noche; // weekends only
    findes.franjaInicio.reset();
    findes.franjaFin.reset();
    // Copied after the band was removed, and then given its own; without the weekend rule, a
    // Saturday is charged like any other day.
    sesion::Tarifa tarde = findes; // 14:00 to 16:00, weekdays alike
    tarde.franjaInicio = 14 * 60;
    tarde.franjaFin = 16 * 60;
    tarde.finDeSemana = false;
    // Equal ends mean no reduced time, not a whole day of it.
    sesion::Tarifa vacia = tarde; // equal ends: no band
    vacia.franjaFin = 14 * 60;
    // 1440 is a valid end and stands for the end of the day, so from 23:00 to 01:00 only the first
    // hour is reduced.
    sesion::Tarifa medianoche = tarde; // 22:00 to 24:00
    medianoche.franjaInicio = 22 * 60;
    medianoche.franjaFin = 24 * 60;
    // The smallest price there is, to show the rounding: 30 seconds cost half a unit and give 1,
    // while 29 give 0.
    sesion::Tarifa diezmilesima; // 0.0001 a minute, nothing else
    diezmilesima.minuto = 1;

    struct Caso {
        const char* que;
        // A reference: the tariffs above must outlive the table.
        const sesion::Tarifa& tarifa;
        int64_t inicio, fin;
        int64_t reducidos;
        sesion::Importe coste;
    } casos[] = {
        {"90 s on a Monday morning", noche, momento(2027, 1, 4, 10, 0),
         momento(2027, 1, 4, 10, 1, 30), 0, 1500 + 300},
        {"into the night band", noche, momento(2027, 1, 4, 21, 58), momento(2027, 1, 4, 22, 1), 60,
         1500 + (120 * 200 + 60 * 100) / 60},
        {"out of it in the morning", noche, momento(2027, 1, 5, 7, 59, 30),
         momento(2027, 1, 5, 8, 0, 30), 30, 1500 + (30 * 200 + 30 * 100) / 60},
        {"Friday night into Saturday, weekends only", findes, momento(2027, 1, 8, 23, 59, 30),
         momento(2027, 1, 9, 0, 0, 30), 30, 1500 + (30 * 200 + 30 * 100) / 60},
        {"a whole week", noche, momento(2027, 1, 4, 0, 0), momento(2027, 1, 11, 0, 0),
         (5 * 10 + 2 * 24) * 3600, 1500 + ((7 * 24 - 98) * 3600 * 200 + 98 * 3600 * 100) / 60},
        {"a week and three days", noche, momento(2027, 1, 4, 0, 0), momento(2027, 1, 14, 0, 0),
         (8 * 10 + 2 * 24) * 3600, 1500 + ((10 * 24 - 128) * 3600 * 200 + 128 * 3600 * 100) / 60},
        {"an afternoon band", tarde, momento(2027, 1, 9, 13, 0), momento(2027, 1, 9, 17, 0), 7200,
         1500 + (7200 * 200 + 7200 * 100) / 60},
        {"a band of no length", vacia, momento(2027, 1, 4, 13, 0), momento(2027, 1, 4, 17, 0), 0,
         1500 + 4 * 60 * 200},
        {"a band up to 24:00", medianoche, momento(2027, 1, 4, 23, 0), momento(2027, 1, 5, 1, 0),
         3600, 1500 + (3600 * 200 + 3600 * 100) / 60},
        {"no time, the set-up only", noche, momento(2027, 1, 4, 10, 0), momento(2027, 1, 4, 10, 0),
         0, 1500},
        {"half a ten-thousandth rounds up", diezmilesima, 0, 30, 0, 1},
        {"less than half rounds down", diezmilesima, 0, 29, 0, 0},
    };
    // From 21:58 to 22:01, 120 seconds are at the full rate and 60 at the reduced one: 1500 +
    // (24000 + 6000) / 60 = 2000, or 0.20. Time is charged by the second: 90 seconds at 200 a
    // minute cost 300, not two whole minutes. In a week the reduced hours are 5 × 10 on weekdays
    // and 2 × 24 at the weekend, 98 in all; weekend hours inside the night band are not counted
    // twice.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        EXPECT_EQ(c.tarifa.segundosReducidos(c.inicio, c.fin), c.reducidos);
        EXPECT_EQ(c.tarifa.coste(c.inicio, c.fin), c.coste);
    }
}

class TarifaGuardada : public prueba::MaquinaDiario {};

TEST_F(TarifaGuardada, RegistroYCoste) {
    // Each connection's tariff has a key of its own, with the connection's name as the last part
    // of the path.
    const std::string clave = "Software\\Castamar\\Mirasol\\tarifas\\Mi CPI";
    sesion::Tarifa t;
    t.establecimiento = 1500;
    // 0.0125 a minute, an amount that would be lost if it were saved with two decimals.
    t.minuto = 125;
    t.minutoReducido = 100;
    t.franjaInicio = 22 * 60;
    t.franjaFin = 8 * 60;
    t.finDeSemana = true;
    t.moneda = "EUR";
    ASSERT_TRUE(t.guardar("Mi CPI"));
    // Reports a missing value by name and returns an empty text, so the comparison that uses it
    // fails as well.
    auto texto = [&](const char* valor) {
        std::string v;
        EXPECT_TRUE(reg::readString(reg::CURRENT_USER, clave, valor, &v)) << valor;
        return v;
    };
    EXPECT_EQ(texto("establecimiento"), "0.15");
    EXPECT_EQ(texto("minuto"), "0.0125");
    EXPECT_EQ(texto("minutoReducido"), "0.01");
    // Both ends of the band share one value, so there is no half-stored band.
    EXPECT_EQ(texto("franja"), "22:00-08:00");
    EXPECT_EQ(texto("moneda"), "EUR");
    uint32_t finde = 0;
    EXPECT_TRUE(reg::readDword(reg::CURRENT_USER, clave, "finDeSemana", &finde));
    EXPECT_EQ(finde, 1u);

    auto leida = sesion::Tarifa::leer("Mi CPI");
    ASSERT_TRUE(leida);
    // Second 0 is a midnight, so these ten minutes lie in the night band: the comparison covers
    // the set-up and the reduced rate, 1500 + 600 × 100 / 60 = 2500.
    EXPECT_EQ(leida->coste(0, 600), t.coste(0, 600));
    EXPECT_EQ(leida->franjaInicio, t.franjaInicio);
    EXPECT_EQ(leida->moneda, "EUR");

    // A tariff saved again without a band has none.
    t.franjaInicio.reset();
    t.franjaFin.reset();
    ASSERT_TRUE(t.guardar("Mi CPI"));
    // Saving has to remove the stored band, not just leave it unwritten, or the old 22:00-08:00
    // would come back here.
    EXPECT_FALSE(sesion::Tarifa::leer("Mi CPI")->franjaInicio);

    // The accounts cost the calls of the connection with a tariff only.
    escribir({lineaDe(FECHA, "10:00:00", INICIO, "Mi CPI"),
              lineaDe(FECHA, "10:10:00", FIN, "Mi CPI"), lineaDe(FECHA, "11:00:00", INICIO, "Otra"),
              lineaDe(FECHA, "11:10:00", FIN, "Otra"),
              lineaDe(FECHA, "12:00:00", INICIO, "Mi CPI")});
    // Made without a lookup function, the accounts use the tariffs saved in the registry.
    sesion::Cuentas cuentas;
    ASSERT_TRUE(sesion::sumarDiario(ruta, cuentas));
    auto filas = cuentas.filas(sesion::Periodo::MES);
    ASSERT_EQ(filas.size(), 2u);
    // Ten minutes on a Monday morning at the full rate: 1500 + 1250 = 2750. The call at 12:00 has
    // no end and does not add even its set-up price.
    EXPECT_EQ(filas[0].totales.coste, 1500 + 10 * 125) << "the call without an end costs nothing";
    // No cost at all, which is not the same as a cost of zero.
    EXPECT_FALSE(filas[1].totales.coste);

    EXPECT_TRUE(sesion::Tarifa::quitar("Mi CPI"));
    EXPECT_FALSE(sesion::Tarifa::leer("Mi CPI"));
    // False because the first call left nothing to remove.
    EXPECT_FALSE(sesion::Tarifa::quitar("Mi CPI"));
    // A backslash separates keys in a registry path, so such a name would land in a key below
    // another connection's.
    EXPECT_FALSE(t.guardar("Con\\barra"));
    EXPECT_FALSE(sesion::Tarifa::leer("Con\\barra"));
}

// The library keeps the newest seven lines of a 1 kB log: the ring begins
// with the end of a call whose start was overwritten.
TEST_F(TarifaGuardada, DiarioDadoLaVuelta) {
    // Ten lines go in and seven stay, so the first three are lost: A's call at 10:00 and the start
    // of the one at 11:00.
    escribir(
        {
            lineaDe(FECHA, "10:00:00", INICIO, "A"),
            lineaDe(FECHA, "10:01:00", FIN, "A"),
            lineaDe(FECHA, "11:00:00", INICIO, "A"),
            lineaDe(FECHA, "11:02:00", FIN, "A"),
            lineaDe(FECHA, "12:00:00", INICIO, "B"),
            lineaDe(FECHA, "12:00:30", RECONEXION, "B"),
            lineaDe(FECHA, "12:03:00", FIN, "B"),
            lineaDe(FECHA, "13:00:00", INICIO, "A"),
            lineaDe(FECHA, "13:04:00", FIN, "A"),
            lineaDe(FECHA, "14:00:00", INICIO, "A"),
        },
        1);
    sesion::Cuentas cuentas(sinTarifa);
    ASSERT_TRUE(sesion::sumarDiario(ruta, cuentas));
    // What is left of A is 13:00 to 13:04, 240 seconds, and the open call at 14:00. B's call keeps
    // its 180 seconds across the redial.
    EXPECT_EQ(resumidas(cuentas.filas(sesion::Periodo::DIA)),
              (std::vector<Resumida>{{"A", "2027-01-04", 2, 1, 240, 240},
                                     {"B", "2027-01-04", 1, 0, 180, 180}}));
    // The end at 11:02, whose start is gone.
    EXPECT_EQ(cuentas.noReconocidas(), 1u);

    // A log that cannot be read adds nothing and says why.
    prueba::escribirFichero(fichero(), std::string(64, '\0'));
    // The file is now 64 zero bytes, less than one record and without a valid header. Fresh
    // accounts show that nothing was added.
    sesion::Cuentas otras(sinTarifa);
    std::string error;
    EXPECT_FALSE(sesion::sumarDiario(ruta, otras, &error));
    EXPECT_NE(error.find("cabecera"), std::string::npos) << error;
    EXPECT_TRUE(otras.filas(sesion::Periodo::MES).empty());
}

TEST_F(Cuentas, CsvConComillasYUtf8) {
    sesion::Tarifa t;
    // Only a price by the minute, so 90 seconds cost 300, written as 0.03.
    t.minuto = 200;
    auto cuentas = sumar(
        {
            lineaDe(FECHA, "10:00:00", INICIO, "Mi, \"CPI\""),
            lineaDe(FECHA, "10:01:30", FIN, "Mi, \"CPI\""),
            lineaDe(FECHA, "11:00:00", INICIO,
                    "Espa\xF1"
                    "a"),
            lineaDe(FECHA, "11:01:30", FIN,
                    "Espa\xF1"
                    "a"),
            lineaDe(FECHA, "12:00:00", INICIO, "dos\nl\xEDneas"),
        },
        [&](const std::string& n) {
            // The literal is split because a is a hexadecimal digit and would be taken into the
            // escape. The lookup receives the name in the machine's encoding, not in the UTF-8 of
            // the CSV text.
            return n == "Espa\xF1"
                        "a"
                       ? std::optional(t)
                       : std::nullopt;
        });
    // Names with a comma, a quote or a line break are quoted, with inner quotes doubled. A
    // connection without a tariff has an empty last field, not a zero. The order is by bytes, so
    // the capitals come before dos.
    EXPECT_EQ(sesion::csv(cuentas.filas(sesion::Periodo::DIA)),
              "conexion,periodo,llamadas,sin_fin,segundos,coste\r\n"
              "Espa\xC3\xB1"
              "a,2027-01-04,1,0,90,0.03\r\n"
              "\"Mi, \"\"CPI\"\"\",2027-01-04,1,0,90,\r\n"
              "\"dos\nl\xC3\xAD"
              "neas\",2027-01-04,1,1,0,\r\n");
    // The heading is written even when there are no rows.
    EXPECT_EQ(sesion::csv({}), "conexion,periodo,llamadas,sin_fin,segundos,coste\r\n");
}

// ---- the budget's question before a call

class Presupuesto : public prueba::MaquinaDiario {
protected:
    // A date of this month, and of the month before, as the log writes them.
    static std::string fecha(sesion::Fecha f) {
        // The month name comes from the locale, the same source that the accounts read it with.
        char t[32];
        std::snprintf(t, sizeof t, "%02d-%s-%04d", f.dia,
                      platform::locale::abbreviatedMonth(f.mes).c_str(), f.anio);
        return t;
    }
    std::string esteMes() const {
        // Day 1 has come whatever day the test runs on, so the call is in this month and not in
        // the future.
        auto f = sesion::fechaDe(sesion::hoy());
        f.dia = 1;
        return fecha(f);
    }
    std::string mesAnterior() const {
        auto f = sesion::fechaDe(sesion::hoy());
        // The day before the 1st is the last of the month before; going through the day number
        // also gets from January to December of the previous year.
        return fecha(sesion::fechaDe(sesion::numeroDia(f.anio, f.mes, 1) - 1));
    }
    // A call of `segundos` (below a day) on `dia`.
    static std::vector<std::string> llamada(const std::string& dia, int segundos,
                                            const std::string& conexion = "Mi CPI") {
        // The call starts at midnight, so its length is also its time of ending: 36000 seconds
        // give 10:00:00. A day or more would give an hour that the log does not have.
        char fin[16];
        std::snprintf(fin, sizeof fin, "%02d:%02d:%02d", segundos / 3600, segundos / 60 % 60,
                      segundos % 60);
        return {lineaDe(dia, "00:00:00", INICIO, conexion), lineaDe(dia, fin, FIN, conexion)};
    }
    std::optional<std::vector<std::string>> aviso() {
        // No message means that nothing has to be asked. When there is one, its key is checked
        // here for all the callers.
        auto m = sesion::avisoPresupuesto(ruta);
        if (!m)
            return std::nullopt;
        EXPECT_EQ(m->clave, sesion::Clave::PRESUPUESTO_SUPERADO);
        return m->lineas;
    }
};

TEST_F(Presupuesto, AvisoCuandoSeHaPasado) {
    auto lineas = llamada(esteMes(), 36000); // 600 minutes
    auto anterior = llamada(mesAnterior(), 80000);
    // Last month's call goes in front to keep the log in order of time. Its 80000 seconds would
    // pass the budget by themselves if they were counted.
    lineas.insert(lineas.begin(), anterior.begin(), anterior.end());
    escribir(lineas);
    EXPECT_FALSE(aviso()) << "no budget";

    sesion::Presupuesto p;
    p.minutos = 600;
    ASSERT_TRUE(p.guardar());
    uint32_t minutos = 0;
    EXPECT_TRUE(reg::readDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\presupuesto",
                               "minutos", &minutos));
    EXPECT_EQ(minutos, 600u);
    // 36000 seconds are exactly 600 minutes, and the budget has to be exceeded.
    EXPECT_FALSE(aviso()) << "reached, not passed; last month's calls do not count";

    // Adds to the same log: the month now has 36001 seconds.
    escribir(llamada(esteMes(), 1));
    // The minutes are rounded up, so one second over reads as 601 and not as 600 against 600.
    EXPECT_EQ(aviso(),
              (std::vector<std::string>{"Este mes lleva 601 minutos de conexi\xF3n, m\xE1s de",
                                        "los 600 minutos de su presupuesto mensual.",
                                        "\xBF"
                                        "Desea establecer la conexi\xF3n de todas formas?"}));

    // A budget of cost counts the connections with a tariff: 600 minutes
    // and a second at 0.02 are 12.0003.
    sesion::Tarifa t;
    t.minuto = 200;
    t.moneda = "EUR";
    ASSERT_TRUE(t.guardar("Mi CPI"));
    // Clears the minutes, so that only the cost is saved.
    p = {};
    p.coste = 120000;
    ASSERT_TRUE(p.guardar());
    EXPECT_FALSE(reg::readDword(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\presupuesto",
                                "minutos", &minutos))
        << "one budget at a time";
    // The comparison uses ten-thousandths: the calls cost 120000 and 3, and 120003 is over 120000.
    // Both amounts read 12,00 because the text has two decimals.
    EXPECT_EQ(aviso(),
              (std::vector<std::string>{"Este mes lleva 12,00 EUR en llamadas, m\xE1s de",
                                        "los 12,00 EUR de su presupuesto mensual.",
                                        "\xBF"
                                        "Desea establecer la conexi\xF3n de todas formas?"}));
    // One unit above what was spent, so there is nothing to ask.
    p.coste = 120004;
    ASSERT_TRUE(p.guardar());
    EXPECT_FALSE(aviso());

    // Never from a log that cannot be read, nor without a budget.
    prueba::escribirFichero(fichero(), std::string(64, '\0'));
    // With a budget of zero any cost read from the log would bring the question, so its absence
    // shows that the unreadable log counted for nothing.
    p.coste = 0;
    ASSERT_TRUE(p.guardar());
    EXPECT_FALSE(aviso());
    EXPECT_TRUE(sesion::Presupuesto::quitar());
    EXPECT_FALSE(sesion::Presupuesto::leer().definido());
}

// The session core asks before the call; No ends the attempt with nothing
// logged and no error; Yes goes on.
TEST_F(Presupuesto, LaConexionPreguntaAntesDeMarcar) {
    // Stands in for the user: keeps the first line of what it is asked or told, and answers No
    // until respuesta is changed.
    struct Observador : sesion::Observador {
        std::vector<std::string> preguntas, errores;
        bool respuesta = false;
        bool pregunta(const sesion::Mensaje& m) override {
            preguntas.push_back(m.lineas.front());
            return respuesta;
        }
        void error(const sesion::Mensaje& m) override { errores.push_back(m.lineas.front()); }
    } o;
    ASSERT_EQ(b.definirConexion("Mi CPI", "900555010", "demo@cpi", "demo", 0), 1);
    // One minute in this month, in two lines; the count further down relies on both numbers.
    escribir(llamada(esteMes(), 60));
    sesion::Conexion conexion(b, o);
    conexion.anotarEnDiario(true);
    // The log is open and logging is on, so an attempt that did write a line would show in the
    // count.
    ASSERT_EQ(b.vbAbrirDiarioSesiones(0), 0);

    EXPECT_TRUE(conexion.elegir("Mi CPI")) << "no budget";
    sesion::Presupuesto p;
    p.minutos = 1;
    ASSERT_TRUE(p.guardar());
    EXPECT_TRUE(conexion.elegir("Mi CPI")) << "not passed";
    EXPECT_TRUE(o.preguntas.empty());

    // Zero minutes is a budget like any other, and the logged minute passes it; having no budget
    // is a different state.
    p.minutos = 0;
    ASSERT_TRUE(p.guardar());
    EXPECT_FALSE(conexion.elegir("Mi CPI"));
    EXPECT_EQ(conexion.motivo(), sesion::Motivo::RENUNCIA);
    // What follows an attempt that did not start. After a refusal it must add no line and report
    // no error.
    conexion.falloAlIniciar();
    uint32_t lineas = 0;
    b.vbLineasDiarioSesiones(&lineas);
    // The two lines written by the test itself.
    EXPECT_EQ(lineas, 2u) << "nothing logged";
    EXPECT_TRUE(o.errores.empty());
    ASSERT_EQ(o.preguntas.size(), 1u);
    // The singular has its own wording, 1 minuto.
    EXPECT_EQ(o.preguntas[0], "Este mes lleva 1 minuto de conexi\xF3n, m\xE1s de");

    o.respuesta = true;
    // The refusal is not remembered: the same connection is asked about again, and this time the
    // call's data come back.
    auto datos = conexion.elegir("Mi CPI");
    ASSERT_TRUE(datos);
    EXPECT_EQ(datos->identidad, "demo@cpi");
    // One question for the No and one for the Yes.
    EXPECT_EQ(o.preguntas.size(), 2u);
}

} // namespace
