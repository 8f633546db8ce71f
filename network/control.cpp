// The control socket.
#include "control.h"

#include "platform/clock.h"
#include "sockets.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace red {

Control::~Control() {
    while (!clientes_.empty())
        cerrar(*clientes_.begin()->second);
    if (escucha_ < 0)
        return;
    bucle_.olvidar(escucha_);
    ::close(escucha_);
    ::unlink(ruta_.c_str());
}

bool Control::abrir(const std::filesystem::path& ruta, std::string* error) {
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    if (ruta.native().size() >= sizeof dir.sun_path) {
        *error = "ruta del socket de control demasiado larga: " + ruta.string();
        return false;
    }
    std::strcpy(dir.sun_path, ruta.c_str());
    std::error_code ec;
    std::filesystem::create_directories(ruta.parent_path(), ec);
    if (hayOtro(ruta)) {
        *error = "ya hay una red simulada en " + ruta.string();
        return false;
    }
    ::unlink(dir.sun_path); // a socket left by a simulator that was killed
    escucha_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Only the machine's owner may drive the network (the log holds dialled card numbers).
    mode_t mascara = ::umask(077);
    bool ligado =
        escucha_ >= 0 && ::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
    ::umask(mascara);
    if (!ligado || ::listen(escucha_, 16) != 0) {
        *error =
            "no se puede abrir el socket de control " + ruta.string() + ": " + std::strerror(errno);
        return false;
    }
    ruta_ = ruta;
    bucle_.vigilar(escucha_, POLLIN, [this](short) { aceptar(); });
    aceptando_ = true;
    return true;
}

bool Control::hayOtro(const std::filesystem::path& ruta) {
    sockaddr_un dir{};
    dir.sun_family = AF_UNIX;
    if (ruta.native().size() >= sizeof dir.sun_path)
        return false;
    std::strcpy(dir.sun_path, ruta.c_str());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool conectado = ::connect(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
    ::close(fd);
    return conectado;
}

void Control::aceptar() {
    while (clientes_.size() < MAX_CLIENTES_CONTROL) {
        int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        auto c = std::make_unique<Cliente>();
        c->fd = fd;
        Cliente& ref = *c;
        clientes_.emplace(fd, std::move(c));
        bucle_.vigilar(fd, POLLIN, [this, &ref](short ev) { alEvento(ref, ev); });
        rearmar(ref);
    }
    // Every place taken: the next ones wait in the listening queue, in
    // order, until a place frees (at the latest when the idle bound drops
    // a silent client).
    bucle_.cambiarEventos(escucha_, 0);
    aceptando_ = false;
}

void Control::rearmar(Cliente& c) {
    bucle_.cancelar(c.limite);
    if (esperaMs_ <= 0)
        return;
    // The bound is real time: the scale speeds up the network, not the
    // programs that drive it.
    auto ms = static_cast<int64_t>(static_cast<double>(esperaMs_) * platform::clock::scale());
    c.limite = bucle_.programar(ms, [this, &c] {
        c.limite = 0;
        cerrar(c);
    });
}

void Control::alEvento(Cliente& c, short eventos) {
    if (!c.salida.empty()) {
        if (eventos & (POLLOUT | POLLERR | POLLHUP))
            if (enviar(c))
                atender(c);
        return;
    }
    char datos[4096];
    ssize_t n = ::recv(c.fd, datos, sizeof datos, 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0) {
        cerrar(c);
        return;
    }
    c.entrada.append(datos, static_cast<size_t>(n));
    atender(c);
}

// Answers the requests read so far, one at a time: the next only once the
// answer before it has gone out.
bool Control::atender(Cliente& c) {
    while (c.salida.empty()) {
        auto fin = c.entrada.find('\n');
        if (fin == std::string::npos && c.entrada.size() <= MAX_ORDEN)
            return true;
        if (fin == std::string::npos || fin > MAX_ORDEN) {
            // A peer that sends no line end within the bound gets its answer
            // and is dropped.
            c.salida = "ERROR orden de más de " + std::to_string(MAX_ORDEN) + " bytes\n\n";
            enviarPendiente(c.fd, c.salida);
            cerrar(c);
            return false;
        }
        std::string orden = c.entrada.substr(0, fin);
        c.entrada.erase(0, fin + 1);
        if (!orden.empty() && orden.back() == '\r')
            orden.pop_back();
        for (auto& l : interprete_(orden))
            c.salida += l + "\n";
        c.salida += "\n";
        rearmar(c);
        if (!enviar(c))
            return false;
    }
    return true;
}

bool Control::enviar(Cliente& c) {
    size_t antes = c.salida.size();
    switch (enviarPendiente(c.fd, c.salida)) {
    case Envio::COMPLETO:
        bucle_.cambiarEventos(c.fd, POLLIN);
        rearmar(c);
        return true;
    case Envio::PENDIENTE:
        // A reader that keeps reading keeps its place, however long the answer.
        if (c.salida.size() < antes)
            rearmar(c);
        bucle_.cambiarEventos(c.fd, POLLOUT);
        return true;
    case Envio::ROTO:
        cerrar(c);
        return false;
    }
    return true;
}

void Control::cerrar(Cliente& c) {
    int fd = c.fd;
    bucle_.cancelar(c.limite);
    bucle_.olvidar(fd);
    ::close(fd);
    clientes_.erase(fd);
    if (!aceptando_ && escucha_ >= 0) {
        bucle_.cambiarEventos(escucha_, POLLIN);
        aceptando_ = true;
    }
}

} // namespace red
