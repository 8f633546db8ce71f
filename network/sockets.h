// Small helpers shared by the simulator's stream servers (the provider
// exchange and the control socket): accepting and sending without blocking.
#pragma once

#include <functional>
#include <string>

namespace red {

// Accepts every pending connection of `escucha` (non-blocking, close-on-exec)
// and hands it to `nueva`; while `hayHueco` says no, new ones are closed at once.
void aceptarPendientes(int escucha, const std::function<bool()>& hayHueco,
                       const std::function<void(int fd)>& nueva);

enum class Envio { COMPLETO, PENDIENTE, ROTO };

// Sends as much of `salida` as the socket takes now and drops what went.
// PENDIENTE: wait for POLLOUT; ROTO: the peer is gone.
Envio enviarPendiente(int fd, std::string& salida);

} // namespace red
