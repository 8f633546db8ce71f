// navsis.exe: opens its start page in the host's own web browser. The page
// is where the library writes it for a browser that keeps its start page in
// an INI file (navsis.ini beside the program, [Main] "Home Page"), or the
// command line's first argument; only web addresses and files of the
// machine are opened. The browser is started without a shell, and navsis
// stands for it as the task the connection follows (navsis.h): it ends
// with a browser whose end it can see, and stays until it is asked to end
// when the page went to a browser that was running already. Exit code 1
// when there was no page or no browser could open it.
#include "navsis.h"
#include "pagina.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    std::string pagina;
    if (argc > 1)
        pagina = platform::encoding::fromUtf8(argv[1]);
    else
        pagina = platform::files::readProfileString(
            navegador::rutaIni(platform::process::ownPath()), "Main", "Home Page");
    std::optional<std::string> direccion = navsis::direccionAnfitrion(pagina);
    if (!direccion) {
        std::fprintf(stderr, "navsis: no hay página que abrir (%s)\n",
                     platform::encoding::toPrintableUtf8(pagina).c_str());
        return 1;
    }
    if (!navsis::prepararSeguimiento()) {
        std::fprintf(stderr, "navsis: no se puede seguir al navegador\n");
        return 1;
    }
    for (const auto& orden : navsis::ordenesNavegador(std::getenv("BROWSER"), *direccion)) {
        navsis::Resultado r = navsis::abrir(orden);
        switch (r.fin) {
        case navsis::Fin::NO_ARRANCA:
            continue;
        case navsis::Fin::ENTREGADA:
            navsis::esperarFinPedido();
            return 0;
        case navsis::Fin::TERMINADO:
            return r.codigo;
        case navsis::Fin::PEDIDO:
            return 0;
        }
    }
    std::fprintf(stderr, "navsis: no se ha podido arrancar el navegador\n");
    return 1;
}
