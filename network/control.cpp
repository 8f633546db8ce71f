// The control socket.
#include "control.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "sockets.h"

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
    aceptarPendientes(
        escucha_, [this] { return clientes_.size() < MAX_CLIENTES_CONTROL; },
        [this](int fd) {
            auto c = std::make_unique<Cliente>();
            c->fd = fd;
            Cliente& ref = *c;
            clientes_.emplace(fd, std::move(c));
            bucle_.vigilar(fd, POLLIN, [this, &ref](short ev) { alEvento(ref, ev); });
        });
}

void Control::alEvento(Cliente& c, short eventos) {
    if (eventos & POLLOUT) {
        enviar(c);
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
    for (;;) {
        auto fin = c.entrada.find('\n');
        if (fin == std::string::npos || fin > MAX_ORDEN)
            break;
        std::string orden = c.entrada.substr(0, fin);
        c.entrada.erase(0, fin + 1);
        if (!orden.empty() && orden.back() == '\r')
            orden.pop_back();
        for (auto& l : interprete_(orden))
            c.salida += l + "\n";
        c.salida += "\n";
    }
    if (c.entrada.size() > MAX_ORDEN) {
        // A peer that sends no line end within the bound gets its answer and
        // is dropped.
        c.salida += "ERROR orden de más de " + std::to_string(MAX_ORDEN) + " bytes\n\n";
        c.entrada.clear();
        int fd = c.fd;
        enviar(c); // may close it
        auto it = clientes_.find(fd);
        if (it != clientes_.end())
            cerrar(*it->second);
        return;
    }
    enviar(c);
}

void Control::enviar(Cliente& c) {
    switch (enviarPendiente(c.fd, c.salida)) {
    case Envio::COMPLETO:
        bucle_.cambiarEventos(c.fd, POLLIN);
        return;
    case Envio::PENDIENTE:
        // A peer that asks and never reads is dropped.
        if (c.salida.size() > MAX_RESPUESTA_PENDIENTE) {
            cerrar(c);
            return;
        }
        bucle_.cambiarEventos(c.fd, POLLIN | POLLOUT);
        return;
    case Envio::ROTO:
        cerrar(c);
        return;
    }
}

void Control::cerrar(Cliente& c) {
    int fd = c.fd;
    bucle_.olvidar(fd);
    ::close(fd);
    clientes_.erase(fd);
}

} // namespace red
