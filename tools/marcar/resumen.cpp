/*
 * Prints the session log, sums its calls into a table or CSV, and shows or changes a connection's
 * tariff and the monthly budget. Options are checked before anything is saved or summed; results
 * go to `salida`, complaints to `errores`, and the return value is one of the Salida codes. The
 * summary and the budget both work their figures out from the log on each run, through a Cuentas
 * filled by sumarDiario. Arguments arrive in UTF-8 and go through fromUtf8 before they serve as a
 * stored name or currency, while stored texts go through legible on their way to the terminal.
 */
#include "resumen.h"

#include "cuentas.h"
#include "diario.h"
#include "marcar.h"
#include "platform/encoding.h"

#include <array>
#include <ostream>
#include <vector>

namespace marcar {

namespace {

using platform::encoding::fromUtf8;
using sesion::Importe;

// ---- the log's lines

// The UTF-8 form of each Windows-1252 byte for the terminal (a control
// character as \xHH), worked out once.
const std::array<std::string, 256>& utf8DeByte() {
    static const std::array<std::string, 256> tabla = [] {
        std::array<std::string, 256> t;
        for (int c = 0; c < 256; ++c) {
            // The view is given its length, so byte 0 is converted like the others instead of
            // ending the text.
            char byte = static_cast<char>(c);
            t[c] = platform::encoding::toPrintableUtf8(std::string_view(&byte, 1));
        }
        return t;
    }();
    return tabla;
}

// A text of the machine for the terminal.
std::string legible(const std::string& texto) {
    return platform::encoding::toPrintableUtf8(texto);
}

// ---- the table

// Columns of a terminal that a UTF-8 text takes (one a character).
size_t anchura(const std::string& t) {
    size_t n = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "Conexión" is 9 bytes
    // but 8 columns. Padding by size() would shift every column after an accented letter.
    for (unsigned char c : t)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Hours are not wrapped into days and take no leading zero: 3725 seconds give "1:02:05" and 90000
// give "25:00:00".
std::string duracion(uint64_t segundos) {
    char t[32];
    std::snprintf(t, sizeof t, "%llu:%02u:%02u", static_cast<unsigned long long>(segundos / 3600),
                  unsigned(segundos / 60 % 60), unsigned(segundos % 60));
    return t;
}

// An empty currency leaves the bare number, with no trailing space.
std::string conMoneda(Importe importe, int decimales, const std::string& moneda) {
    std::string t = sesion::textoImporte(importe, decimales, ',');
    return moneda.empty() ? t : t + " " + legible(moneda);
}

// Rows of cells printed in aligned columns: the first two to the left, the
// numbers to the right.
void imprimirTabla(const std::vector<std::vector<std::string>>& filas, std::ostream& salida) {
    std::vector<size_t> anchos;
    for (const auto& f : filas)
        for (size_t i = 0; i < f.size(); ++i) {
            // Rows may differ in length; the list of widths grows to the longest one.
            if (anchos.size() <= i)
                anchos.push_back(0);
            anchos[i] = std::max(anchos[i], anchura(f[i]));
        }
    for (const auto& f : filas) {
        std::string linea;
        for (size_t i = 0; i < f.size(); ++i) {
            // The subtraction cannot go below zero, since the first pass took each column's
            // maximum over these same cells.
            std::string relleno(anchos[i] - anchura(f[i]), ' ');
            if (i > 0)
                linea += "  ";
            linea += i < 2 ? f[i] + relleno : relleno + f[i];
        }
        // An empty last cell, such as a row without cost, would otherwise leave its padding at the
        // end of the line.
        while (!linea.empty() && linea.back() == ' ')
            linea.pop_back();
        salida << linea << '\n';
    }
}

// An absent option and a malformed one both give nullopt; only `bien` tells them apart. It is
// cleared on error and never set to true, so the caller starts it at true and can share it among
// several options, each reporting its own error. The callers pass their error stream as `salida`.
std::optional<int32_t> fechaOpcion(const std::optional<std::string>& t, const char* opcion,
                                   std::ostream& salida, bool* bien) {
    if (!t)
        return std::nullopt;
    auto dia = sesion::leerFechaIso(*t);
    if (!dia) {
        salida << "mirasol-marcar: " << opcion << " necesita una fecha AAAA-MM-DD: " << *t << '\n';
        *bien = false;
    }
    return dia;
}

// Follows the same contract as fechaOpcion: nullopt with `bien` untouched means the option was not
// given, so the caller keeps the value it had.
std::optional<Importe> importeOpcion(const std::optional<std::string>& t, const char* opcion,
                                     std::ostream& salida, bool* bien) {
    if (!t)
        return std::nullopt;
    auto importe = sesion::leerImporte(*t);
    if (!importe) {
        salida << "mirasol-marcar: " << opcion
               << " necesita un importe (hasta cuatro decimales, menor que un millón): " << *t
               << '\n';
        *bien = false;
    }
    return importe;
}

} // namespace

int diario(const sesion::Biblioteca& b, std::ostream& salida, std::ostream& errores) {
    sesion::LectorDiario lector;
    auto apertura = lector.abrir(sesion::rutaDiario(b));
    // A log that does not exist yet and one that opens with no lines are the same to the user: an
    // empty log, and success rather than an error.
    if (apertura == sesion::LectorDiario::Apertura::NO_EXISTE ||
        (apertura == sesion::LectorDiario::Apertura::ABIERTO && lector.lineas() == 0)) {
        salida << "El diario de sesiones está vacío.\n";
        return HECHO;
    }
    if (apertura != sesion::LectorDiario::Apertura::ABIERTO) {
        errores << "No se puede leer el diario de sesiones"
                << (apertura == sesion::LectorDiario::Apertura::CABECERA
                        ? " (su cabecera no es válida)."
                        : ".")
                << '\n';
        return FALLO_REGISTRO;
    }
    const auto& utf8 = utf8DeByte();
    // The lines are gathered and written in large pieces: the console's
    // stream flushes every insertion.
    std::string texto;
    // The text is written out once it reaches 65024 bytes, which leaves 512 for the line that
    // crosses the mark. A longer line is still correct; the string just grows.
    texto.reserve(1 << 16);
    while (const char* registro = lector.siguiente()) {
        // Date, time, action and information, separated by zero bytes.
        size_t campo = 0;
        // Stops at the fourth zero byte or at the end of the record, whichever comes first, so a
        // record lacking its last terminator is not read past its end. The first three zeros
        // become two spaces each; whatever follows the fourth is not shown.
        for (size_t j = 0; j < sesion::REGISTRO_DIARIO && campo < 4; ++j) {
            unsigned char c = static_cast<unsigned char>(registro[j]);
            if (c == 0) {
                if (++campo < 4)
                    texto += "  ";
            } else if (c >= 0x20 && c < 0x7F) {
                // Printable ASCII is the same in UTF-8 and skips the table; other non-zero bytes
                // may become several characters.
                texto += static_cast<char>(c);
            } else {
                texto += utf8[c];
            }
        }
        texto += '\n';
        if (texto.size() >= (1 << 16) - 512) {
            salida.write(texto.data(), static_cast<std::streamsize>(texto.size()));
            texto.clear();
        }
    }
    // Writes the remainder before the failure check, so the lines read before an error are still
    // shown.
    salida.write(texto.data(), static_cast<std::streamsize>(texto.size()));
    // A null from siguiente() ends the loop whatever the cause; this check separates a failed read
    // from the plain end of the log.
    if (lector.fallo()) {
        errores << "No se puede leer el diario de sesiones.\n";
        return FALLO_REGISTRO;
    }
    return HECHO;
}

int resumen(const sesion::Biblioteca& b, const OpcionesResumen& o, std::ostream& salida,
            std::ostream& errores) {
    bool bien = true;
    // Both dates are examined before returning, so two wrong options give two messages in one run.
    auto desde = fechaOpcion(o.desde, "--desde", errores, &bien);
    auto hasta = fechaOpcion(o.hasta, "--hasta", errores, &bien);
    if (!bien)
        return USO;
    // Equal dates pass, which asks for a single day.
    if (desde && hasta && *desde > *hasta) {
        errores << "mirasol-marcar: --desde es posterior a --hasta\n";
        return USO;
    }
    // The month applies both when --por is absent and when it is "mes".
    sesion::Periodo periodo = sesion::Periodo::MES;
    if (o.por && *o.por == "dia")
        periodo = sesion::Periodo::DIA;
    else if (o.por && (*o.por == "año" || *o.por == "anio"))
        periodo = sesion::Periodo::ANIO;
    else if (o.por && *o.por != "mes") {
        errores << "mirasol-marcar: --por necesita dia, mes o año: " << *o.por << '\n';
        return USO;
    }

    sesion::Cuentas cuentas;
    std::string error;
    if (!sesion::sumarDiario(sesion::rutaDiario(b), cuentas, &error)) {
        errores << legible(error) << '\n';
        return FALLO_REGISTRO;
    }
    auto filas = cuentas.filas(periodo, desde, hasta);
    std::string noReconocidas =
        "líneas no reconocidas: " + std::to_string(cuentas.noReconocidas()) + "\n";
    if (o.csv) {
        std::string texto = sesion::csv(filas);
        salida.write(texto.data(), static_cast<std::streamsize>(texto.size()));
        // With --csv the count goes to the error stream, so that redirected output holds nothing
        // but the CSV; the table below prints it on `salida`.
        if (cuentas.noReconocidas())
            errores << noReconocidas;
        return HECHO;
    }
    if (filas.empty()) {
        salida << (desde || hasta ? "No hay llamadas en esas fechas.\n"
                                  : "No hay llamadas en el diario de sesiones.\n");
    } else {
        std::vector<std::vector<std::string>> tabla = {
            {"Conexión", "Periodo", "Llamadas", "Sin fin", "Tiempo", "Más larga", "Coste"}};
        // The total shows a cost only if the rows that have one share a currency. Rows without
        // cost take no part in that test. With EUR, no cost, EUR the sum is shown; with EUR, USD,
        // EUR `mezcla` turns true at the second row and stays so, because amounts in different
        // currencies cannot be added. An empty currency counts as different from a named one.
        sesion::Totales total;
        std::optional<std::string> monedaTotal; // the one currency of every cost
        bool mezcla = false;
        for (const auto& f : filas) {
            std::string moneda = cuentas.moneda(f.conexion);
            const auto& t = f.totales;
            tabla.push_back({legible(f.conexion), f.textoPeriodo(), std::to_string(t.llamadas),
                             std::to_string(t.sinFin), duracion(t.segundos), duracion(t.masLarga),
                             t.coste ? conMoneda(*t.coste, 2, moneda) : ""});
            total.sumar(t);
            if (t.coste) {
                mezcla = mezcla || (monedaTotal && *monedaTotal != moneda);
                monedaTotal = moneda;
            }
        }
        // With one row a total would only repeat it.
        if (filas.size() > 1)
            tabla.push_back(
                {"Total", "", std::to_string(total.llamadas), std::to_string(total.sinFin),
                 duracion(total.segundos), duracion(total.masLarga),
                 total.coste && !mezcla ? conMoneda(*total.coste, 2, *monedaTotal) : ""});
        imprimirTabla(tabla, salida);
    }
    if (cuentas.noReconocidas())
        salida << noReconocidas;
    return HECHO;
}

int tarifa(const sesion::Biblioteca& b, const OpcionesTarifa& o, std::ostream& salida,
           std::ostream& errores) {
    // `nombre` is the converted form used for lookups and storage; messages print o.conexion,
    // which is already UTF-8.
    std::string nombre = fromUtf8(o.conexion);
    bool cambios =
        o.establecimiento || o.minuto || o.reducido || o.franja || o.finDeSemana || o.moneda;
    if (o.quitar && cambios) {
        errores << "mirasol-marcar: --quitar no va con otras opciones de la tarifa\n";
        return USO;
    }
    // Removal does not ask whether the connection exists, so a tariff whose connection is gone can
    // still be removed. Either outcome returns HECHO.
    if (o.quitar) {
        salida << (sesion::Tarifa::quitar(nombre) ? "Tarifa quitada: "
                                                  : "No hay tarifa que quitar: ")
               << o.conexion << '\n';
        return HECHO;
    }
    // Read before any change, because the options given replace only their own fields and the rest
    // must survive.
    auto actual = sesion::Tarifa::leer(nombre);
    if (cambios) {
        bool bien = true;
        auto establecimiento =
            importeOpcion(o.establecimiento, "--establecimiento", errores, &bien);
        auto minuto = importeOpcion(o.minuto, "--minuto", errores, &bien);
        auto reducido = importeOpcion(o.reducido, "--reducido", errores, &bien);
        int inicio = 0, fin = 0;
        // "no" is a valid value that clears the reduced hours, so it must not reach leerFranja.
        bool sinFranja = o.franja && *o.franja == "no";
        if (o.franja && !sinFranja && !sesion::leerFranja(*o.franja, &inicio, &fin)) {
            errores << "mirasol-marcar: --franja necesita HH:MM-HH:MM o no: " << *o.franja << '\n';
            bien = false;
        }
        if (o.finDeSemana && *o.finDeSemana != "si" && *o.finDeSemana != "sí" &&
            *o.finDeSemana != "no") {
            errores << "mirasol-marcar: --fin-de-semana necesita sí o no: " << *o.finDeSemana
                    << '\n';
            bien = false;
        }
        if (!bien)
            return USO;
        // Only a change requires the connection to exist; showing a tariff does not.
        if (b.conexionExistente(nombre.c_str()) != 1) {
            errores << "No existe la conexión " << o.conexion << ".\n";
            return FALLO_REGISTRO;
        }
        // A connection without a tariff starts from the default values of Tarifa.
        sesion::Tarifa t = actual.value_or(sesion::Tarifa{});
        t.establecimiento = establecimiento.value_or(t.establecimiento);
        t.minuto = minuto.value_or(t.minuto);
        t.minutoReducido = reducido.value_or(t.minutoReducido);
        // Three cases: "no" clears both ends, a range replaces both, and an absent option leaves
        // them as stored.
        if (sinFranja) {
            t.franjaInicio.reset();
            t.franjaFin.reset();
        } else if (o.franja) {
            t.franjaInicio = inicio;
            t.franjaFin = fin;
        }
        if (o.finDeSemana)
            t.finDeSemana = *o.finDeSemana != "no";
        if (o.moneda)
            t.moneda = fromUtf8(*o.moneda);
        if (!t.guardar(nombre)) {
            errores << "No se ha podido guardar la tarifa de " << o.conexion << ".\n";
            return FALLO_REGISTRO;
        }
        // The display below then shows the tariff just saved, as it would an unchanged one.
        actual = t;
    }
    if (!actual) {
        salida << "La conexión " << o.conexion << " no tiene tarifa.\n";
        return HECHO;
    }
    const sesion::Tarifa& t = *actual;
    std::string reducido = conMoneda(t.minutoReducido, 4, t.moneda);
    std::vector<std::string> cuando;
    // A range whose ends are equal is treated as no range. The text is cut around its separator:
    // "22:00-08:00" gives "22:00" from the first five characters and "08:00" from position 6.
    if (t.franjaInicio && t.franjaFin && *t.franjaInicio != *t.franjaFin)
        cuando.push_back("de " + sesion::textoFranja(*t.franjaInicio, *t.franjaFin).substr(0, 5) +
                         " a " + sesion::textoFranja(*t.franjaInicio, *t.franjaFin).substr(6));
    if (t.finDeSemana)
        cuando.push_back("sábados y domingos");
    salida << "Tarifa de " << o.conexion << ":\n"
           << "  Establecimiento de llamada: " << conMoneda(t.establecimiento, 4, t.moneda) << '\n'
           << "  Minuto:                     " << conMoneda(t.minuto, 4, t.moneda) << '\n'
           << "  Minuto reducido:            " << reducido;
    if (cuando.empty())
        salida << " (sin franja reducida)";
    else
        salida << " (" << cuando[0] << (cuando.size() > 1 ? ", " + cuando[1] : "") << ")";
    salida << '\n';
    return HECHO;
}

int presupuesto(const sesion::Biblioteca& b, const OpcionesPresupuesto& o, std::ostream& salida,
                std::ostream& errores) {
    // Setting minutes, setting a cost and removing exclude one another; with none of them the
    // command only shows the budget.
    if ((o.quitar && (o.minutos || o.coste)) || (o.minutos && o.coste)) {
        errores << "mirasol-marcar: el presupuesto es --minutos, --coste o --quitar, uno solo\n";
        return USO;
    }
    if (o.quitar) {
        salida << (sesion::Presupuesto::quitar() ? "Presupuesto mensual quitado.\n"
                                                 : "No hay presupuesto mensual que quitar.\n");
        return HECHO;
    }
    if (o.minutos || o.coste) {
        sesion::Presupuesto p;
        bool bien = true;
        if (o.minutos) {
            // Digits only, and at most nine: the largest value, 999999999, fits in 32 bits and
            // std::stoul cannot throw. The digit test also stops "-5", which std::stoul would
            // accept and wrap to a huge number.
            if (o.minutos->empty() || o.minutos->size() > 9 ||
                o.minutos->find_first_not_of("0123456789") != std::string::npos) {
                errores << "mirasol-marcar: --minutos necesita un número de minutos: " << *o.minutos
                        << '\n';
                return USO;
            }
            p.minutos = static_cast<uint32_t>(std::stoul(*o.minutos));
        }
        p.coste = importeOpcion(o.coste, "--coste", errores, &bien);
        if (!bien)
            return USO;
        if (!p.guardar()) {
            errores << "No se ha podido guardar el presupuesto mensual.\n";
            return FALLO_REGISTRO;
        }
    }
    // Read back after saving, so setting and merely showing share the same path.
    auto p = sesion::Presupuesto::leer();
    if (!p.definido()) {
        salida << "No hay presupuesto mensual.\n";
        return HECHO;
    }
    sesion::Cuentas cuentas;
    std::string error;
    // Summed before the budget is printed because a cost limit takes its currency from the log. A
    // failure is reported only after the limit itself has been shown.
    bool leido = sesion::sumarDiario(sesion::rutaDiario(b), cuentas, &error);
    sesion::Fecha f = sesion::fechaDe(sesion::hoy());
    auto mes = cuentas.mes(f.anio, f.mes);
    std::string moneda = cuentas.monedaComun();
    if (p.minutos)
        salida << "Presupuesto mensual: " << *p.minutos << " minutos\n";
    else
        salida << "Presupuesto mensual: " << conMoneda(*p.coste, 2, moneda) << '\n';
    if (!leido) {
        errores << legible(error) << '\n';
        return FALLO_REGISTRO;
    }
    // Seconds are rounded up to whole minutes: 60 give 1, 61 give 2, and 0 stays 0.
    if (p.minutos)
        salida << "Este mes: " << (mes.segundos + 59) / 60 << " minutos de conexión\n";
    else
        salida << "Este mes: " << conMoneda(mes.coste.value_or(0), 2, moneda) << " en llamadas\n";
    return HECHO;
}

} // namespace marcar
