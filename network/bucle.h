// The simulator's single event loop: descriptors watched with ppoll and
// timers in machine time. Machine time runs faster than the host's by the
// scale factor (platform::clock::scale), so every delay of the network is
// written in machine milliseconds and shrinks in real time together with the
// clock of the programs inside the machine. A loop with no timer armed sleeps
// in ppoll without a time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace red {

class Bucle {
public:
    using Accion = std::function<void()>;
    using AccionDescriptor = std::function<void(short eventos)>;
    using Temporizador = uint64_t; // 0: none

    // Milliseconds of machine time since an arbitrary start.
    static int64_t ahoraMs();

    // Watches `fd` for `eventos` (POLLIN, POLLOUT); replaces an earlier watch.
    void vigilar(int fd, short eventos, AccionDescriptor accion);
    void cambiarEventos(int fd, short eventos);
    void olvidar(int fd);

    // Runs `accion` once after `ms` milliseconds of machine time.
    Temporizador programar(int64_t ms, Accion accion);
    // Cancels the timer (harmless when it has run or is 0) and sets it to 0.
    void cancelar(Temporizador& t);

    // Runs until parar(); returns false when ppoll failed.
    bool ejecutar();
    void parar() { parar_ = true; }

private:
    using Reloj = std::chrono::steady_clock;
    struct Vigilancia {
        short eventos;
        uint64_t generacion;
        AccionDescriptor accion;
    };
    std::map<int, Vigilancia> descriptores_;
    std::map<std::pair<Reloj::time_point, Temporizador>, Accion> temporizadores_;
    std::map<Temporizador, Reloj::time_point> vencimientos_;
    uint64_t generacion_ = 0;
    Temporizador siguiente_ = 0;
    bool parar_ = false;

    void ejecutarVencidos();
};

} // namespace red
