// Non-blocking accept and send.
#include "sockets.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace red {

void aceptarPendientes(int escucha, const std::function<bool()>& hayHueco,
                       const std::function<void(int fd)>& nueva) {
    for (;;) {
        // SOCK_NONBLOCK covers only the new descriptor; `escucha` must itself be non-blocking, or
        // this call would hang once the queue is empty.
        int fd = ::accept4(escucha, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Asked afresh per connection, since `nueva` may have taken the last place.
        if (!hayHueco()) {
            ::close(fd);
            continue;
        }
        nueva(fd);
    }
}

Envio enviarPendiente(int fd, std::string& salida) {
    while (!salida.empty()) {
        // Without MSG_NOSIGNAL a vanished peer would raise SIGPIPE; with it, EPIPE leads to ROTO.
        ssize_t n = ::send(fd, salida.data(), salida.size(), MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return Envio::PENDIENTE;
        if (n <= 0)
            return Envio::ROTO;
        // After 4 of 10 bytes, the other 6 stay for the next send.
        salida.erase(0, static_cast<size_t>(n));
    }
    return Envio::COMPLETO;
}

} // namespace red
