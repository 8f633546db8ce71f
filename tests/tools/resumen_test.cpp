// mirasol-marcar's commands over the session log on an installed machine:
// "diario" reads a log longer than the preferences' limit, and one that
// another program holds open for writing, and changes neither; "resumen"
// as a table, by day, month and year, between dates and as CSV; "tarifa"
// and "presupuesto" set, show and remove; their usage errors. The logs are
// written by the linked library's own exports.
#include "lineas_diario.h"
#include "maquina.h"
#include "mirasol.h"
#include "platform/registry.h"
#include "unidades.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace reg = platform::registry;
using prueba::lineaDe;

namespace {

// Log texts are single-byte, with ó as F3; the commands print UTF-8, so the expected outputs below
// spell the same words differently.
const std::string INICIO = "Inicio de conexi\xF3n";
const std::string FIN = "Desconexi\xF3n";

class Resumen : public ::testing::Test {
protected:
    void SetUp() override { maquina.instalar(); }
    // The library is linked into the test process, so a log left open would outlast the test. One
    // test ends with it open on purpose, and a failed assertion in escribir can skip its close.
    void TearDown() override { vbCerrarDiarioSesiones(); }

    // Puts the program's path before the arguments, runs it and returns its exit code. Each run
    // replaces salida, which holds standard output and standard error together.
    int marcar(std::vector<std::string> argumentos) {
        argumentos.insert(argumentos.begin(), prueba::programa("mirasol-marcar").string());
        return prueba::ejecutarPrograma(argumentos, &salida);
    }
    // Writes the lines into the log through the library, with a limit of
    // `limite` kB, and closes it.
    void escribir(const std::vector<std::string>& lineas, uint32_t limite = 0) {
        // A failed ASSERT leaves only this helper, so the calling test carries on and its later
        // expectations fail too.
        ASSERT_EQ(vbAbrirDiarioSesiones(limite), 0);
        for (const auto& l : lineas)
            ASSERT_EQ(vbEscribirDiarioSesiones(l.data(), uint32_t(l.size())), 0);
        // Closing here lets the tests read, compare or remove the file afterwards; the one that
        // needs a writer opens the log again itself.
        ASSERT_EQ(vbCerrarDiarioSesiones(), 0);
    }
    // Lies inside the temporary machine's root, so removing it touches no real log.
    fs::path diario() const { return maquina.raiz() / "c/castamar/diario.msl"; }

    prueba::MaquinaTemporal maquina;
    std::string salida;
};

// The preferences limit the log to 32 kB (nothing stored): a log of 40 kB,
// and a wrapped ring of 1 kB, are read whole and left as they are.
TEST_F(Resumen, DiarioDeCualquierLongitudSinCambiarlo) {
    struct Caso {
        uint32_t limite;
        // Records are 128 bytes: 320 of them make 40 kB, and all come back. A limit of 1 kB has
        // room for eight, so writing 20 wraps the ring, and the last seven are expected.
        int escritas, leidas;
    } casos[] = {{0, 320, 320}, {1, 20, 7}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.limite);
        // Without this the second case would start from the 320 records of the first.
        fs::remove(diario());
        std::vector<std::string> lineas;
        for (int i = 1; i <= c.escritas; ++i)
            lineas.push_back(lineaDe("04-ene-2027", "10:00:00", "Acci\xF3n", std::to_string(i)));
        escribir(lineas, c.limite);
        // Taken once the library has closed the log, so that any difference found later comes from
        // the command.
        std::string antes = prueba::leerFichero(diario());
        ASSERT_EQ(marcar({"diario"}), 0) << salida;
        EXPECT_EQ(prueba::leerFichero(diario()), antes);
        std::string esperado;
        for (int i = c.escritas - c.leidas + 1; i <= c.escritas; ++i)
            esperado += "04-ene-2027  10:00:00  Acción  " + std::to_string(i) + "\n";
        EXPECT_EQ(salida, esperado);
    }
}

// mirasol.exe keeps the log open for writing while it runs, sharing reading
// only: the commands read it meanwhile.
TEST_F(Resumen, MientrasOtroProgramaLoEscribe) {
    escribir({lineaDe("04-ene-2027", "10:00:00", INICIO, "Demo CPI"),
              lineaDe("04-ene-2027", "10:00:42", FIN, "Demo CPI")},
             32);
    // This process now plays the other program: it holds the log while mirasol-marcar runs as a
    // separate process.
    ASSERT_EQ(vbAbrirDiarioSesiones(32), 0);
    EXPECT_EQ(marcar({"diario"}), 0) << salida;
    EXPECT_NE(salida.find("10:00:42  Desconexión  Demo CPI"), std::string::npos) << salida;
    EXPECT_EQ(marcar({"resumen", "--csv"}), 0) << salida;
    // From 10:00:00 to 10:00:42 is 42 seconds. The period is the month when --por is not given,
    // and the cost stays empty because the connection has no tariff.
    EXPECT_EQ(salida, "conexion,periodo,llamadas,sin_fin,segundos,coste\r\n"
                      "Demo CPI,2027-01,1,0,42,\r\n");
    std::string l = lineaDe("04-ene-2027", "11:00:00", INICIO, "Demo CPI");
    EXPECT_EQ(vbEscribirDiarioSesiones(l.data(), uint32_t(l.size())), 0) << "the writer goes on";
}

TEST_F(Resumen, TablaPeriodosYCsv) {
    // A tariff can be set only for a defined connection; for an unknown name the command ends with
    // code 7, as the next test shows.
    ASSERT_EQ(marcar({"definir", "Demo CPI", "--telefono", "900555010", "--identidad", "demo@cpi",
                      "--clave", "demo"}),
              0)
        << salida;
    // One amount has a decimal comma and the other a point: both are accepted.
    ASSERT_EQ(marcar({"tarifa", "Demo CPI", "--establecimiento", "0,15", "--minuto", "0.02",
                      "--moneda", "EUR"}),
              0)
        << salida;
    // The December call of Demo CPI lasts 10 minutes: 0.15 + 10 x 0.02 = 0.35. In January the
    // reconnection at 10:01:30 does not split the call, so 30 minutes cost 0.15 + 30 x 0.02 =
    // 0.75. The call begun at 11:00 has no end: it counts as a call and under "Sin fin", but adds
    // neither time nor cost.
    escribir({
        lineaDe("01-dic-2026", "09:00:00", "Apertura del diario de sesiones", " "),
        lineaDe("01-dic-2026", "10:00:00", INICIO, "Demo CPI"),
        lineaDe("01-dic-2026", "10:10:00", FIN, "Demo CPI"),
        lineaDe("15-dic-2026", "20:00:00", INICIO, "A\xF1il"),
        lineaDe("15-dic-2026", "21:00:00", FIN, "A\xF1il"),
        std::string(128, '\xFF'),
        lineaDe("04-ene-2027", "10:00:00", INICIO, "Demo CPI"),
        lineaDe("04-ene-2027", "10:01:30", "Reconexi\xF3n / Cambio de DNS", "Demo CPI"),
        lineaDe("04-ene-2027", "10:30:00", FIN, "Demo CPI"),
        lineaDe("04-ene-2027", "11:00:00", INICIO, "Demo CPI"),
        lineaDe("04-ene-2027", "11:00:05", "Cierre del diario de sesiones", " "),
        lineaDe("04-ene-2027", "12:00:00", FIN, "A\xF1il"),
    });
    // Añil has no tariff, so its cost is blank and the total is 0.35 + 0.75 = 1.10. The total row
    // is left out when there is a single row. The count of unrecognised lines is 2 in each case,
    // because --desde and --hasta do not narrow it.
    struct Caso {
        std::vector<std::string> argumentos;
        std::string texto;
    } casos[] = {
        {{"resumen"},
         "Conexión  Periodo  Llamadas  Sin fin   Tiempo  Más larga     Coste\n"
         "Añil      2026-12         1        0  1:00:00    1:00:00\n"
         "Demo CPI  2026-12         1        0  0:10:00    0:10:00  0,35 EUR\n"
         "Demo CPI  2027-01         2        1  0:30:00    0:30:00  0,75 EUR\n"
         "Total                     4        1  1:40:00    1:00:00  1,10 EUR\n"
         "líneas no reconocidas: 2\n"},
        {{"resumen", "--por", "dia", "--desde", "2027-01-01"},
         "Conexión  Periodo     Llamadas  Sin fin   Tiempo  Más larga     Coste\n"
         "Demo CPI  2027-01-04         2        1  0:30:00    0:30:00  0,75 EUR\n"
         "líneas no reconocidas: 2\n"},
        {{"resumen", "--por", "año", "--hasta", "2026-12-31"},
         "Conexión  Periodo  Llamadas  Sin fin   Tiempo  Más larga     Coste\n"
         "Añil      2026            1        0  1:00:00    1:00:00\n"
         "Demo CPI  2026            1        0  0:10:00    0:10:00  0,35 EUR\n"
         "Total                     2        0  1:10:00    1:00:00  0,35 EUR\n"
         "líneas no reconocidas: 2\n"},
        {{"resumen", "--desde", "2026-12-02", "--hasta", "2026-12-14"},
         "No hay llamadas en esas fechas.\nlíneas no reconocidas: 2\n"},
        // The count goes to standard error, after the rows.
        {{"resumen", "--csv"},
         "conexion,periodo,llamadas,sin_fin,segundos,coste\r\n"
         "Añil,2026-12,1,0,3600,\r\n"
         "Demo CPI,2026-12,1,0,600,0.35\r\n"
         "Demo CPI,2027-01,2,1,1800,0.75\r\n"
         "líneas no reconocidas: 2\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.back());
        // Unrecognised lines, or dates without calls, are not errors: the exit code is still 0.
        EXPECT_EQ(marcar(c.argumentos), 0) << salida;
        EXPECT_EQ(salida, c.texto);
    }
    // An absent log is also a success, with a message different from the one for dates that hold
    // no calls.
    fs::remove(diario());
    EXPECT_EQ(marcar({"resumen"}), 0) << salida;
    EXPECT_EQ(salida, "No hay llamadas en el diario de sesiones.\n");
}

TEST_F(Resumen, TarifaYPresupuesto) {
    ASSERT_EQ(marcar({"definir", "Demo CPI", "--telefono", "900555010", "--identidad", "demo@cpi",
                      "--clave", "demo"}),
              0)
        << salida;
    // The cases run in order on one machine and each relies on what the earlier ones stored:
    // "--franja no" clears the hours but keeps the 0,0125 price, and the second --quitar finds
    // nothing to remove. Setting a cost budget replaces the one in minutes. New cases have to
    // respect this order.
    struct Caso {
        std::vector<std::string> argumentos;
        // Expected exit code: 0 also when there is nothing to show or remove, 7 when the
        // connection does not exist.
        int codigo;
        std::string texto;
    } casos[] = {
        {{"tarifa", "Demo CPI"}, 0, "La conexión Demo CPI no tiene tarifa.\n"},
        {{"tarifa", "Demo CPI", "--minuto", "0,02", "--reducido", "0.0125", "--franja",
          "22:00-08:00", "--moneda", "EUR"},
         0,
         "Tarifa de Demo CPI:\n"
         "  Establecimiento de llamada: 0,00 EUR\n"
         "  Minuto:                     0,02 EUR\n"
         "  Minuto reducido:            0,0125 EUR (de 22:00 a 08:00)\n"},
        // The values not given stay.
        {{"tarifa", "Demo CPI", "--establecimiento", "0.15", "--fin-de-semana", "sí"},
         0,
         "Tarifa de Demo CPI:\n"
         "  Establecimiento de llamada: 0,15 EUR\n"
         "  Minuto:                     0,02 EUR\n"
         "  Minuto reducido:            0,0125 EUR (de 22:00 a 08:00, sábados y domingos)\n"},
        {{"tarifa", "Demo CPI", "--franja", "no", "--fin-de-semana", "no"},
         0,
         "Tarifa de Demo CPI:\n"
         "  Establecimiento de llamada: 0,15 EUR\n"
         "  Minuto:                     0,02 EUR\n"
         "  Minuto reducido:            0,0125 EUR (sin franja reducida)\n"},
        {{"tarifa", "Demo CPI", "--quitar"}, 0, "Tarifa quitada: Demo CPI\n"},
        {{"tarifa", "Demo CPI", "--quitar"}, 0, "No hay tarifa que quitar: Demo CPI\n"},
        {{"tarifa", "Nadie", "--minuto", "1"}, 7, "No existe la conexión Nadie.\n"},
        {{"presupuesto"}, 0, "No hay presupuesto mensual.\n"},
        {{"presupuesto", "--minutos", "600"},
         0,
         "Presupuesto mensual: 600 minutos\nEste mes: 0 minutos de conexión\n"},
        {{"presupuesto", "--coste", "12,5"},
         0,
         "Presupuesto mensual: 12,50\nEste mes: 0,00 en llamadas\n"},
        {{"presupuesto", "--quitar"}, 0, "Presupuesto mensual quitado.\n"},
        {{"presupuesto", "--quitar"}, 0, "No hay presupuesto mensual que quitar.\n"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.argumentos.back());
        EXPECT_EQ(marcar(c.argumentos), c.codigo) << salida;
        EXPECT_EQ(salida, c.texto);
    }
    // Removing a tariff must take away its whole key, not just its values, and the refused command
    // for Nadie must not have created one.
    EXPECT_TRUE(
        reg::subkeyNames(reg::CURRENT_USER, "Software\\Castamar\\Mirasol\\tarifas").empty());
}

TEST_F(Resumen, UsoIncorrecto) {
    // Demo CPI is not defined in this test, yet the answer is a usage error and not code 7: the
    // arguments are checked before the connection is looked up. The refused values include a day
    // that does not exist, a range whose start is after its end, an amount with five decimals and
    // one of a million.
    struct Caso {
        std::vector<std::string> argumentos;
        const char* texto;
    } casos[] = {
        {{"resumen", "--por", "semana"}, "--por necesita dia, mes o año"},
        {{"resumen", "--desde", "2027-02-30"}, "--desde necesita una fecha AAAA-MM-DD"},
        {{"resumen", "--hasta", "ayer"}, "--hasta necesita una fecha AAAA-MM-DD"},
        {{"resumen", "--desde", "2027-02-01", "--hasta", "2027-01-31"}, "posterior a --hasta"},
        {{"tarifa"}, "falta NOMBRE"},
        {{"tarifa", "Demo CPI", "--minuto", "-1"}, "--minuto necesita un importe"},
        {{"tarifa", "Demo CPI", "--reducido", "0.00001"}, "--reducido necesita un importe"},
        {{"tarifa", "Demo CPI", "--establecimiento", "1000000"}, "--establecimiento necesita"},
        {{"tarifa", "Demo CPI", "--franja", "22-08"}, "--franja necesita HH:MM-HH:MM o no"},
        {{"tarifa", "Demo CPI", "--fin-de-semana", "quizá"}, "--fin-de-semana necesita sí o no"},
        {{"tarifa", "Demo CPI", "--quitar", "--minuto", "1"}, "--quitar no va con otras"},
        {{"presupuesto", "--minutos", "muchos"}, "--minutos necesita un número de minutos"},
        {{"presupuesto", "--coste", "1,2,3"}, "--coste necesita un importe"},
        {{"presupuesto", "--minutos", "1", "--coste", "1"}, "uno solo"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        // Code 2 marks a usage error, distinct from the 7 given for an unknown connection.
        EXPECT_EQ(marcar(c.argumentos), 2) << salida;
        // Searches for a fragment, so the rest of the message can change without breaking the
        // test.
        EXPECT_NE(salida.find(c.texto), std::string::npos) << salida;
    }
}

} // namespace
