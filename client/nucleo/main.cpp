// mirasol.exe: the user interface of Mirasol. Its windows are the module
// mslvent.dll, loaded at once for a normal start; the silent CPI mode runs
// without them until it has something to show.
#include "nucleo/arranque.h"
#include "nucleo/fin_sesion.h"
#include "nucleo/modulo_ventanas.h"
#include "platform/encoding.h"

#include <string>

int main(int argc, char** argv) {
    std::string linea;
    for (int i = 1; i < argc; ++i)
        linea += (i > 1 ? " " : "") + platform::encoding::fromUtf8(argv[i]);
    cliente::OrdenArranque orden = cliente::LeerOrden(linea);
    if (!orden.cpi)
        return cliente::EjecutarVentanas(&argc, argv);
    cliente::VentanasBajoDemanda(&argc, argv);
    // A session's end asks nothing more and installs no further file.
    cliente::VigilarFinSesion();
    return cliente::ModoCpi(orden);
}
