// libFuzzer target over the simulator's parsers of outside input: the
// configuration file, dial strings with the exchange's planning, the modem's
// command interpreter and the login dialogue. The first byte picks which.
#include "acceso.h"
#include "central.h"
#include "configuracion.h"
#include "modem.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

struct CanalMudo : red::CanalLinea {
    void enviarDatos(std::string_view) override {}
    void cortarPortadora() override {}
};

red::Configuracion configuracion() {
    red::Configuracion c;
    std::string error;
    red::analizarConfiguracion("[acceso]\n34 = 900555010\n"
                               "[usuarios]\ndemo@cpi = demo\n"
                               "[servicios]\n#470# = llamada-espera desactivar\n"
                               "[ultramar]\nFrancia = 0800555034\ntarjeta = 2 4000 1234\n",
                               ".", &c, &error);
    return c;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    if (largo == 0)
        return 0;
    std::string texto(reinterpret_cast<const char*>(datos) + 1, largo - 1);
    static const red::Configuracion conf = configuracion();
    switch (datos[0] % 4) {
    case 0: {
        red::Configuracion c;
        std::string error;
        red::analizarConfiguracion(texto, ".", &c, &error);
        return 0;
    }
    case 1: {
        red::Central central(conf);
        red::Marcacion m;
        if (red::analizarMarcacion(texto, false, &m)) {
            red::AjustesMarcado a;
            a.s7 = texto.size() % 256;
            a.s8 = texto.size() % 7;
            a.nivelX = int(texto.size() % 5);
            central.planificar(m, a);
        }
        return 0;
    }
    case 2: {
        red::Bucle bucle;
        red::Central central(conf);
        red::Modem modem(bucle, central, "COM1", 33600, [](std::string_view) {});
        for (size_t i = 0; i < texto.size(); i += 7)
            modem.recibir(std::string_view(texto).substr(i, 7));
        return 0;
    }
    default: {
        red::Bucle bucle;
        red::Central central(conf);
        CanalMudo canal;
        red::SesionAcceso sesion(bucle, central, canal, "COM1");
        sesion.iniciar();
        sesion.recibir(texto);
        return 0;
    }
    }
}
