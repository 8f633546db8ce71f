// mirasol-marcar's commands over the session log and the accounts: "diario"
// (the log's lines), "resumen" (the calls' totals), "tarifa" (a connection's
// tariff) and "presupuesto" (the monthly budget). They read the log without
// changing it (sesion/diario.h). Options and operands are UTF-8, as given
// on the command line; the results are the exit codes of marcar.h.
#pragma once

#include "biblioteca.h"

#include <iosfwd>
#include <optional>
#include <string>

namespace marcar {

// What each shows goes to `salida`, its errors to `errores`.
int diario(const sesion::Biblioteca& b, std::ostream& salida, std::ostream& errores);

struct OpcionesResumen {
    bool csv = false;
    std::optional<std::string> desde, hasta; // AAAA-MM-DD
    std::optional<std::string> por;          // dia, mes (the default), año
};
// `errores` also receives the count of skipped lines when the rows are CSV.
int resumen(const sesion::Biblioteca& b, const OpcionesResumen& o, std::ostream& salida,
            std::ostream& errores);

struct OpcionesTarifa {
    std::string conexion;
    bool quitar = false;
    std::optional<std::string> establecimiento, minuto, reducido, franja, finDeSemana, moneda;
};
// Without options it shows the tariff; with them it sets the values given
// (a new tariff starts from nothing); --quitar removes it.
int tarifa(const sesion::Biblioteca& b, const OpcionesTarifa& o, std::ostream& salida,
           std::ostream& errores);

struct OpcionesPresupuesto {
    bool quitar = false;
    std::optional<std::string> minutos, coste;
};
// Without options it shows the budget and this month's use.
int presupuesto(const sesion::Biblioteca& b, const OpcionesPresupuesto& o, std::ostream& salida,
                std::ostream& errores);

} // namespace marcar
