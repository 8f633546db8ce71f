/*
 * Runs a small TCP server on one background thread: servir accepts a connection, atender reads the
 * request, records it and replies, and only then is the next client accepted. Waits for input also
 * poll the pipe parada_, so the destructor can end them by writing one byte. The mutex guards
 * respuesta_ and peticiones_, which the test's thread and the server thread share.
 */
#include "servidor_proveedor.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace prueba {

namespace {

// A connection that sends no complete request within this long is dropped.
constexpr int ESPERA_PETICION_MS = 5000;

} // namespace

std::string longitudRed(uint32_t n) {
    uint32_t red = htonl(n);
    return std::string(reinterpret_cast<const char*>(&red), 4);
}

// The length counts the contents only: "abc" gives 00 00 00 03 and then the three letters, 7
// bytes.
std::string bloqueRed(const std::string& contenido) {
    return longitudRed(static_cast<uint32_t>(contenido.size())) + contenido;
}

ServidorProveedor::ServidorProveedor(const std::string& direccion, std::string respuesta, Modo modo)
    : modo_(modo), respuesta_(std::move(respuesta)) {
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(4001);
    int si = 1;
    escucha_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (escucha_ < 0 || ::inet_pton(AF_INET, direccion.c_str(), &dir.sin_addr) != 1 ||
        ::setsockopt(escucha_, SOL_SOCKET, SO_REUSEADDR, &si, sizeof si) != 0 ||
        ::bind(escucha_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
        ::listen(escucha_, 16) != 0 || ::pipe2(parada_, O_CLOEXEC) != 0)
        throw std::runtime_error("servidor de proveedores en " + direccion + ": " +
                                 std::strerror(errno));
    // Started last, because servir uses the listening socket and the pipe at once.
    hilo_ = std::thread([this] { servir(); });
}

// The stop byte is never read from the pipe, so it stays visible to each later poll: atender stops
// waiting first, then servir returns.
ServidorProveedor::~ServidorProveedor() {
    ::write(parada_[1], "x", 1);
    // The thread still polls these descriptors, so they are closed only after it has ended.
    hilo_.join();
    ::close(escucha_);
    ::close(parada_[0]);
    ::close(parada_[1]);
}

void ServidorProveedor::responder(std::string respuesta) {
    std::lock_guard<std::mutex> c(cerrojo_);
    respuesta_ = std::move(respuesta);
}

std::vector<std::string> ServidorProveedor::peticiones() const {
    std::lock_guard<std::mutex> c(cerrojo_);
    return peticiones_;
}

// Waits for the socket or the stop request; false on stop or time-out.
bool ServidorProveedor::esperar(int fd, short eventos) {
    pollfd p[2] = {{fd, eventos, 0}, {parada_[0], POLLIN, 0}};
    // A silent server waits without limit (-1), until the client or the destructor acts.
    int n = ::poll(p, 2, modo_ == Modo::MUDO ? -1 : ESPERA_PETICION_MS);
    return n > 0 && !(p[1].revents & POLLIN);
}

void ServidorProveedor::servir() {
    for (;;) {
        pollfd p[2] = {{escucha_, POLLIN, 0}, {parada_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0 && errno != EINTR)
            return;
        if (p[1].revents & POLLIN)
            return;
        if (!(p[0].revents & POLLIN))
            continue;
        int fd = ::accept4(escucha_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            atender(fd);
            ::close(fd);
        }
    }
}

void ServidorProveedor::atender(int fd) {
    std::string recibido;
    char datos[4096];
    for (;;) {
        if (recibido.size() >= 4) {
            uint32_t largo = 0;
            std::memcpy(&largo, recibido.data(), 4);
            // The prefix doesn't count itself: a length of 5 is complete at 9 bytes, however recv
            // splits them.
            if (recibido.size() >= 4 + size_t(ntohl(largo)))
                break;
        }
        if (!esperar(fd, POLLIN))
            break;
        ssize_t n = ::recv(fd, datos, sizeof datos, 0);
        if (n <= 0)
            break;
        recibido.append(datos, static_cast<size_t>(n));
    }
    std::string respuesta;
    {
        // An incomplete request is recorded too. The reply is copied so that the lock isn't held
        // while sending.
        std::lock_guard<std::mutex> c(cerrojo_);
        peticiones_.push_back(recibido);
        respuesta = respuesta_;
    }
    if (modo_ == Modo::MUDO) {
        // Until the client gives up and closes.
        while (esperar(fd, POLLIN) && ::recv(fd, datos, sizeof datos, 0) > 0) {
        }
        return;
    }
    for (size_t hecho = 0; hecho < respuesta.size();) {
        // send may take only part of the reply. MSG_NOSIGNAL turns a closed peer into an error
        // instead of a SIGPIPE that would end the test process.
        ssize_t n = ::send(fd, respuesta.data() + hecho, respuesta.size() - hecho, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        hecho += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);
}

} // namespace prueba
