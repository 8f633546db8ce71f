/*
 * Plays a modem on the master side of a pseudo-terminal while the program under test opens the
 * slave side through a link in the machine's "unidades" folder. A thread cuts what arrives into
 * lines, records each one, asks the installed responder for an answer and writes it back. The
 * records, the responder and the counts of openings and closings are shared with the test under
 * cerrojo_, and cambio_ wakes whoever waits for a change in them.
 */
#include "modem_falso.h"

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace prueba {

ModemFalso::ModemFalso() {
    maestro_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (maestro_ < 0 || ::grantpt(maestro_) != 0 || ::unlockpt(maestro_) != 0)
        throw std::runtime_error("posix_openpt");
    esclavo_ = ::ptsname(maestro_);
    parada_ = ::eventfd(0, EFD_CLOEXEC);
    // The thread starts last because leer uses both descriptors from its first turn.
    hilo_ = std::thread([this] { leer(); });
}

// The write makes the eventfd readable, which leer takes as the order to return. The descriptors
// are closed only after the join, so the thread never polls a closed one.
ModemFalso::~ModemFalso() {
    uint64_t uno = 1;
    [[maybe_unused]] auto n = ::write(parada_, &uno, sizeof uno);
    hilo_.join();
    ::close(parada_);
    ::close(maestro_);
}

void ModemFalso::enlazar(const std::filesystem::path& maquina, const std::string& puerto) {
    auto unidades = maquina / "unidades";
    std::filesystem::create_directories(unidades);
    // create_symlink fails on an existing name, so an earlier link for the port goes first;
    // removing a missing one is no error.
    std::filesystem::remove(unidades / puerto);
    std::filesystem::create_symlink(esclavo_, unidades / puerto);
}

void ModemFalso::responder(Respondedor r) {
    std::lock_guard g(cerrojo_);
    respondedor_ = std::move(r);
}

// The steps and the position sit behind shared pointers, so copies of the lambda advance together.
// A line is matched by prefix against the current step only; one that does not match gets no
// answer and leaves the position where it was. With "ATZ" current, "ATH" is met with silence and a
// later "ATZ" still works. After the last step every line goes unanswered.
void ModemFalso::guion(std::vector<Paso> pasos) {
    auto resto = std::make_shared<std::vector<Paso>>(std::move(pasos));
    auto siguiente = std::make_shared<size_t>(0);
    responder([resto, siguiente](const std::string& linea) -> std::string {
        if (*siguiente >= resto->size() || !linea.starts_with((*resto)[*siguiente].espera))
            return {};
        return (*resto)[(*siguiente)++].respuesta;
    });
}

// Each answer carries the prompt for the next step: the one to "ATD" ends by asking for the
// identity, the one to `usuario` by asking for the password. With an empty `ip` the call ends at
// the acceptance.
std::vector<ModemFalso::Paso> ModemFalso::llamadaAceptada(const std::string& numero,
                                                          const std::string& usuario,
                                                          const std::string& clave,
                                                          const std::string& ip) {
    std::string final = "\r\nACEPTADO\r\n";
    if (!ip.empty())
        final += "\r\n" + ip + "\r\n";
    return {{"ATZ", "\r\nOK\r\n"},
            {"AT", "\r\nOK\r\n"},
            {"ATD", "\r\nCONNECT 33600\r\nMIRASOL\r\nIdentidad: "},
            {usuario, "\r\nClave: "},
            {clave, final}};
}

std::vector<ModemFalso::Paso> ModemFalso::llamada(const Dialecto& d, const std::string& usuario,
                                                  const std::string& clave, const std::string& ip,
                                                  bool conecta) {
    // In numeric form a result ends in a bare carriage return, "0\r"; in words it is framed on
    // both sides, so with `fin` = "\r\n" it is "\r\nOK\r\n".
    auto linea = [&](const std::string& texto) {
        return d.numerico ? texto + "\r" : d.fin + texto + d.fin;
    };
    std::string marcado;
    // An empty entry in `antes` stands for a bare line end, not for a framed empty line.
    for (const auto& l : d.antes)
        marcado += l.empty() ? d.fin : linea(l);
    marcado += linea(d.resultado);
    std::string ok = linea(d.numerico ? "0" : "OK");
    std::vector<Paso> pasos = {{"ATZ", ok}, {"AT", ok}};
    // A call that does not connect has three steps, and the dialling result is the last thing the
    // modem says.
    if (!conecta) {
        pasos.push_back({"ATD", marcado});
        return pasos;
    }
    std::string final = "\r\nACEPTADO\r\n";
    if (!ip.empty())
        final += "\r\n" + ip + "\r\n";
    pasos.push_back({"ATD", marcado + "MIRASOL\r\nIdentidad: "});
    pasos.push_back({usuario, "\r\nClave: "});
    pasos.push_back({clave, final});
    return pasos;
}

void ModemFalso::escribir(const std::string& texto) {
    [[maybe_unused]] auto n = ::write(maestro_, texto.data(), texto.size());
}

std::vector<std::string> ModemFalso::recibidas() {
    std::lock_guard g(cerrojo_);
    return recibidas_;
}

// Lines received before the call count too, since the whole record is searched before waiting and
// again at each wake-up.
bool ModemFalso::esperarLinea(const std::string& prefijo, int ms) {
    std::unique_lock g(cerrojo_);
    return cambio_.wait_for(g, std::chrono::milliseconds(ms), [&] {
        for (auto& l : recibidas_)
            if (l.starts_with(prefijo))
                return true;
        return false;
    });
}

// `n` is the total since construction, not the number of further closings.
bool ModemFalso::esperarCierres(int n, int ms) {
    std::unique_lock g(cerrojo_);
    return cambio_.wait_for(g, std::chrono::milliseconds(ms), [&] { return cierres_ >= n; });
}

void ModemFalso::leer() {
    std::string pendiente;
    bool abierto = false;
    for (;;) {
        pollfd p[2] = {{maestro_, POLLIN, 0}, {parada_, POLLIN, 0}};
        ::poll(p, 2, 50);
        if (p[1].revents & POLLIN)
            return;
        // What the program wrote just before closing is still read.
        char bufer[512];
        ssize_t n = (p[0].revents & POLLIN) ? ::read(maestro_, bufer, sizeof bufer) : 0;
        if (n > 0)
            pendiente.append(bufer, static_cast<size_t>(n));
        // With no slave open the master reports a hang-up without end: look
        // again shortly instead of spinning.
        bool ahora = !(p[0].revents & POLLHUP) || n > 0;
        // The line counts as closed only on a hang-up with nothing read. Data read along with a
        // hang-up is therefore handled first, and the closing is counted on a later turn. Only a
        // change of state is counted and announced.
        if (ahora != abierto) {
            std::lock_guard g(cerrojo_);
            abierto = ahora;
            (abierto ? aperturas_ : cierres_)++;
            cambio_.notify_all();
        }
        if (!abierto) {
            // Half a line left by one opening must not be joined to the first line of the next.
            pendiente.clear();
            ::usleep(2000);
            continue;
        }
        size_t fin;
        // Either character ends a line, so "ATZ\r\n" gives "ATZ" and an empty line, which is
        // skipped. Text without an end stays in `pendiente` until more arrives.
        while ((fin = pendiente.find_first_of("\r\n")) != std::string::npos) {
            std::string linea = pendiente.substr(0, fin);
            pendiente.erase(0, fin + 1);
            if (linea.empty())
                continue;
            std::string respuesta;
            {
                // The responder runs with cerrojo_ held, so it must not call the methods that lock
                // it, such as recibidas() or responder(). The answer is written after the lock is
                // released.
                std::lock_guard g(cerrojo_);
                recibidas_.push_back(linea);
                if (respondedor_)
                    respuesta = respondedor_(linea);
                cambio_.notify_all();
            }
            // The echo goes before the answer: "ATZ" answered with "\r\nOK\r\n" goes out as
            // "ATZ\r\r\nOK\r\n". A command without an answer is still echoed.
            if (eco_ && (linea.starts_with("AT") || linea.starts_with("at")))
                respuesta = linea + "\r" + respuesta;
            if (!respuesta.empty())
                escribir(respuesta);
        }
    }
}

} // namespace prueba
