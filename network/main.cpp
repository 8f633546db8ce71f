// mirasol-red: the access network simulator (see README.md).
#include "configuracion.h"
#include "platform/files.h"
#include "simulador.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* AYUDA =
    "Uso: mirasol-red [--maquina DIR] [--config FICHERO] [--escala N] [--puerto COMn]...\n"
    "\n"
    "Red de acceso simulada: un módem Hayes en un pseudoterminal por cada módem de\n"
    "la máquina, la red de acceso detrás, el servidor de proveedores (TCP 4001) y\n"
    "un socket de control en <máquina>/run/red.sock.\n"
    "\n"
    "  --maquina DIR     la máquina (por omisión $MIRASOL_MAQUINA)\n"
    "  --config FICHERO  la configuración de la red (ver network/README.md)\n"
    "  --escala N        divide todas las esperas por N (también $MIRASOL_ESCALA)\n"
    "  --puerto COMn     simula además un módem en ese puerto (repetible)\n"
    "  --help            esta ayuda\n";

int uso(const char* motivo) {
    std::fprintf(stderr, "mirasol-red: %s\n%s", motivo, AYUDA);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    red::Opciones o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(AYUDA, stdout);
            return 0;
        }
        if (i + 1 >= argc)
            return uso(("falta el valor de " + a).c_str());
        std::string v = argv[++i];
        if (a == "--maquina") {
            o.maquina = v;
        } else if (a == "--config") {
            o.configuracion = v;
        } else if (a == "--escala") {
            char* fin = nullptr;
            double n = std::strtod(v.c_str(), &fin);
            if (!fin || *fin || !(n >= 1 && n <= 100000))
                return uso("la escala debe ser un número entre 1 y 100000");
            // The platform's clock reads the factor from the environment
            // once; set it before anything reads the clock.
            ::setenv("MIRASOL_ESCALA", v.c_str(), 1);
        } else if (a == "--puerto") {
            int puerto = platform::files::serialPortNumber(v);
            if (puerto == 0)
                return uso("puerto no válido (COM1 ... COM99)");
            o.puertos.push_back(platform::files::serialPortName(puerto));
        } else {
            return uso(("opción desconocida: " + a).c_str());
        }
    }
    return red::ejecutarSimulador(o);
}
