// The provider exchange server.
#include "proveedores.h"

#include "sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace red {
namespace {

constexpr int64_t GOTA_MS = 1000; // a trickling answer sends one byte per second

std::string longitud(uint32_t n) {
    uint32_t red = htonl(n);
    return std::string(reinterpret_cast<const char*>(&red), 4);
}

std::string bloque(const std::string& contenido) {
    return longitud(static_cast<uint32_t>(contenido.size())) + contenido;
}

} // namespace

ServidorProveedores::~ServidorProveedores() {
    while (!conexiones_.empty())
        cerrar(*conexiones_.begin()->second);
    if (escucha_ >= 0) {
        bucle_.olvidar(escucha_);
        ::close(escucha_);
    }
}

bool ServidorProveedores::abrir(const std::string& direccion, uint16_t puerto, std::string* error) {
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(puerto);
    if (inet_pton(AF_INET, direccion.c_str(), &dir.sin_addr) != 1) {
        *error = "dirección del servidor no válida: " + direccion;
        return false;
    }
    escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    int si = 1;
    if (escucha_ < 0 || ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si) != 0 ||
        ::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        ::listen(escucha_, 64) != 0) {
        *error = "no se puede escuchar en " + direccion + ":" + std::to_string(puerto) + ": " +
                 std::strerror(errno);
        return false;
    }
    bucle_.vigilar(escucha_, POLLIN, [this](short) { aceptar(); });
    return true;
}

void ServidorProveedores::aceptar() {
    aceptarPendientes(
        escucha_, [this] { return conexiones_.size() < MAX_CONEXIONES; },
        [this](int fd) {
            auto c = std::make_unique<Conexion>();
            c->fd = fd;
            Conexion& ref = *c;
            conexiones_.emplace(fd, std::move(c));
            ref.limite = bucle_.programar(red_.configuracion().esperaPeticion, [this, &ref] {
                ref.limite = 0;
                cerrar(ref);
            });
            bucle_.vigilar(fd, POLLIN, [this, &ref](short ev) { alEvento(ref, ev); });
        });
}

void ServidorProveedores::alEvento(Conexion& c, short eventos) {
    if (eventos & POLLOUT) {
        enviar(c);
        return;
    }
    if (eventos & (POLLIN | POLLHUP | POLLERR))
        leer(c);
}

void ServidorProveedores::leer(Conexion& c) {
    char datos[4096];
    ssize_t n = ::recv(c.fd, datos, sizeof datos, 0);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        cerrar(c);
        return;
    }
    if (n < 0 || c.respondida)
        return; // after the request the peer's bytes are read and dropped
    c.entrada.append(datos, static_cast<size_t>(n));
    if (c.entrada.size() < 4)
        return;
    uint32_t largo = 0;
    std::memcpy(&largo, c.entrada.data(), 4);
    largo = ntohl(largo);
    if (largo > MAX_PETICION) {
        red_.registrar("intercambio rechazado longitud " + std::to_string(largo));
        cerrar(c);
        return;
    }
    if (c.entrada.size() < 4 + size_t(largo))
        return;
    std::string nombre = c.entrada.substr(4, largo);
    c.entrada.clear();
    c.respondida = true;
    responder(c, nombre);
}

void ServidorProveedores::responder(Conexion& c, const std::string& nombre) {
    const ProveedorConf* p = red_.proveedor(nombre);
    if (!p) {
        red_.registrar("intercambio " + textoLegible(nombre) + " desconocido");
        cerrar(c);
        return;
    }
    Hostil h = red_.hostil(nombre);
    red_.registrar("intercambio " + textoLegible(nombre) +
                   (h == Hostil::NINGUNO ? "" : std::string(" ") + nombreHostil(h)));
    std::string dns = p->dns + "\r\n";
    switch (h) {
    case Hostil::NINGUNO:
    case Hostil::GOTEO:
        c.salida = bloque(dns) + bloque(p->arranque);
        break;
    case Hostil::CERO:
        // Block 2 follows in full so that a client that reads past the
        // zero length would be seen doing so.
        c.salida = longitud(0) + bloque(p->arranque);
        break;
    case Hostil::NEGATIVO:
        c.salida = longitud(0xFFFFFFFFu) + dns;
        break;
    case Hostil::ENORME:
        c.salida = longitud(0x7FFFFFFFu) + dns;
        break;
    case Hostil::CORTE:
        c.salida = bloque(dns) + longitud(static_cast<uint32_t>(p->arranque.size())) +
                   p->arranque.substr(0, p->arranque.size() / 2);
        break;
    case Hostil::MUDO:
        // Never answers; the connection stays until the peer closes it or
        // the silent wait runs out.
        bucle_.cancelar(c.limite);
        c.limite = bucle_.programar(red_.configuracion().esperaMudo, [this, &c] {
            c.limite = 0;
            cerrar(c);
        });
        return;
    }
    bucle_.cancelar(c.limite);
    if (h == Hostil::GOTEO) {
        enviarGota(c);
        return;
    }
    enviar(c);
}

void ServidorProveedores::enviarGota(Conexion& c) {
    c.goteoT = 0;
    ssize_t n = ::send(c.fd, c.salida.data(), 1, MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
        cerrar(c);
        return;
    }
    if (n == 1)
        c.salida.erase(0, 1);
    if (c.salida.empty()) {
        terminarEnvio(c);
        return;
    }
    c.goteoT = bucle_.programar(GOTA_MS, [this, &c] { enviarGota(c); });
}

void ServidorProveedores::enviar(Conexion& c) {
    switch (enviarPendiente(c.fd, c.salida)) {
    case Envio::COMPLETO:
        terminarEnvio(c);
        return;
    case Envio::PENDIENTE:
        bucle_.cambiarEventos(c.fd, POLLIN | POLLOUT);
        return;
    case Envio::ROTO:
        cerrar(c);
        return;
    }
}

// The answer is out: end the sending side and wait (bounded) for the peer to
// close, so that unread bytes of the peer never turn the close into a reset
// that could cost the peer the end of the answer.
void ServidorProveedores::terminarEnvio(Conexion& c) {
    ::shutdown(c.fd, SHUT_WR);
    bucle_.cambiarEventos(c.fd, POLLIN);
    bucle_.cancelar(c.limite);
    c.limite = bucle_.programar(red_.configuracion().esperaPeticion, [this, &c] {
        c.limite = 0;
        cerrar(c);
    });
}

void ServidorProveedores::cerrar(Conexion& c) {
    bucle_.cancelar(c.limite);
    bucle_.cancelar(c.goteoT);
    bucle_.olvidar(c.fd);
    ::close(c.fd);
    conexiones_.erase(c.fd); // destroys c
}

} // namespace red
