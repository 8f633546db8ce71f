// mirasol-red: the access network simulator (see README.md).
#include "configuracion.h"
#include "ordenes.h"
#include "platform/files.h"
#include "simulador.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Turns the command line into a red::Opciones and hands it to red::ejecutarSimulador, whose return
// value becomes the exit status. The options are declared first, with validators that refuse a bad
// scale or port while the line is analysed, so the code after that converts the values without
// checking them again. The scale does not travel in the options but through the environment.
const char* const DESCRIPCION =
    "Simula la red de acceso de Mirasol. Pone un módem Hayes en un pseudoterminal por cada módem "
    "de la máquina, la red de acceso detrás, el servidor de proveedores (TCP 4001) y un socket de "
    "control en <máquina>/run/red.sock; termina con SIGTERM, SIGINT, SIGHUP o la orden "
    "\"salir\" del socket.";

} // namespace

int main(int argc, char** argv) {
    red::Opciones o;
    std::string escala;
    std::vector<std::string> puertos;
    ordenes::Linea linea("mirasol-red", DESCRIPCION);
    CLI::App& app = linea.app();
    linea.opcionMaquina();
    app.add_option("--config", o.configuracion)
        ->description("la configuración de la red (ver network/README.md)")
        ->type_name("FICHERO");
    app.add_option("--escala", escala)
        ->description("divide todas las esperas por N, de 1 a 100000 (también $MIRASOL_ESCALA)")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                char* fin = nullptr;
                double n = std::strtod(v.c_str(), &fin);
                // The end pointer must have moved and must stand on the terminator, so an empty
                // text and "10x" are refused while "2.5" passes. A "nan", which strtod reads,
                // fails the range comparison.
                bool bien = fin && fin != v.c_str() && !*fin && n >= 1 && n <= 100000;
                return bien ? "" : "debe ser un número entre 1 y 100000";
            },
            ""));
    app.add_option("--puerto", puertos)
        ->description("simula además un módem en ese puerto (se puede repetir)")
        ->type_name("COMn")
        ->allow_extra_args(false)
        ->check(CLI::Validator(
            [](std::string& v) -> std::string {
                return platform::files::serialPortNumber(v) ? ""
                                                            : "puerto no válido (COM1 ... COM99)";
            },
            ""));
    linea.pie({{},
               {{0, "parada a petición"}, {1, "algo no se pudo preparar"}},
               {{"MIRASOL_ESCALA", "divide todas las esperas, si no se da --escala"}}});
    // A value here is the exit status to end with at once; without one the program goes on to
    // start the simulator.
    if (auto fin = linea.analizar(argc, argv, std::cout, std::cerr))
        return *fin;
    if (linea.maquina())
        o.maquina = *linea.maquina();
    // The platform's clock reads the factor from the environment once; set
    // it before anything reads the clock.
    if (!escala.empty())
        ::setenv("MIRASOL_ESCALA", escala.c_str(), 1);
    // Going to the number and back gives each port one spelling; the validator has already refused
    // text whose number is 0.
    for (const std::string& p : puertos)
        o.puertos.push_back(platform::files::serialPortName(platform::files::serialPortNumber(p)));
    return red::ejecutarSimulador(o);
}
