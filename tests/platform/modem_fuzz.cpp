// Fuzz target of the modem's answers: the input's first line is the modem's
// extra initialisation, the rest is what the modem sends, read through the
// Hayes dialogue as a dial reads it (reset, initialisation, dial, login
// prompts) over a socket whose far end has said all it will. Every wait must
// end, and a reply must be a final result that came or a reason for none. A
// failure aborts.
#include "exigir.h"
#include "platform/modem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using namespace platform::modem;

namespace {

using prueba::exigir;

bool soloCifras(const std::string& texto) {
    return texto.find_first_not_of("0123456789") == std::string::npos;
}

void comprobar(const Reply& r) {
    exigir(r.wait != Line::Wait::Line || isFinal(r.result), "a reply that is no final result");
    exigir(r.wait == Line::Wait::Line || r.result == Result::None, "a result with a failed wait");
    exigir(soloCifras(r.rate), "a rate that is not a number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t largo) {
    std::string texto(reinterpret_cast<const char*>(datos), largo);
    size_t fin = texto.find('\n');
    std::string inicializacion = texto.substr(0, fin);
    std::string modem = fin == std::string::npos ? "" : texto.substr(fin + 1);

    Registers registros = registersOf(inicializacion);
    exigir(dialWaitMs(registros, inicializacion) <= 3600u * 1000u, "a dial wait beyond an hour");
    dialCharacters(inicializacion);

    int par[2];
    exigir(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) == 0, "socketpair");
    exigir(::write(par[1], modem.data(), modem.size()) == static_cast<ssize_t>(modem.size()),
           "the modem's bytes");
    ::shutdown(par[1], SHUT_WR);
    exigir(::fcntl(par[0], F_SETFL, O_NONBLOCK) == 0, "non-blocking");

    Signal cancelar;
    Line linea(par[0], &cancelar, nullptr);
    Reply r = initialise(linea, inicializacion);
    comprobar(r);
    if (r.result == Result::Ok) {
        r = command(linea, "DT900555010", Deadline::after(dialWaitMs(registros, "900555010")));
        comprobar(r);
    }
    if (r.result == Result::Connect) {
        std::string recibida;
        Line::Wait w = linea.next(&recibida, Deadline::after(1000), "Identidad: ");
        if (w == Line::Wait::Prompt || w == Line::Wait::Line)
            linea.next(&recibida, Deadline::after(1000), "Clave: ");
        while (linea.ready(&recibida))
            classify(recibida);
    }
    ::close(par[0]);
    ::close(par[1]);
    return 0;
}
