// The event loop.
#include "bucle.h"

#include "platform/clock.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <vector>

namespace red {

int64_t Bucle::ahoraMs() {
    auto real = std::chrono::duration<double, std::milli>(Reloj::now().time_since_epoch());
    return static_cast<int64_t>(real.count() * platform::clock::scale());
}

void Bucle::vigilar(int fd, short eventos, AccionDescriptor accion) {
    descriptores_[fd] = Vigilancia{eventos, ++generacion_, std::move(accion)};
}

void Bucle::cambiarEventos(int fd, short eventos) {
    auto it = descriptores_.find(fd);
    if (it != descriptores_.end())
        it->second.eventos = eventos;
}

void Bucle::olvidar(int fd) {
    descriptores_.erase(fd);
}

Bucle::Temporizador Bucle::programar(int64_t ms, Accion accion) {
    if (ms < 0)
        ms = 0;
    auto real = std::chrono::duration<double, std::milli>(static_cast<double>(ms) /
                                                          platform::clock::scale());
    auto vence = Reloj::now() + std::chrono::duration_cast<Reloj::duration>(real);
    Temporizador id = ++siguiente_;
    temporizadores_.emplace(std::make_pair(vence, id), std::move(accion));
    vencimientos_.emplace(id, vence);
    return id;
}

void Bucle::cancelar(Temporizador& t) {
    if (t == 0)
        return;
    auto it = vencimientos_.find(t);
    if (it != vencimientos_.end()) {
        temporizadores_.erase(std::make_pair(it->second, t));
        vencimientos_.erase(it);
    }
    t = 0;
}

void Bucle::ejecutarVencidos() {
    auto ahora = Reloj::now();
    while (!temporizadores_.empty() && temporizadores_.begin()->first.first <= ahora) {
        auto it = temporizadores_.begin();
        Accion accion = std::move(it->second);
        vencimientos_.erase(it->first.second);
        temporizadores_.erase(it);
        accion();
    }
}

bool Bucle::ejecutar() {
    parar_ = false;
    std::vector<pollfd> vigilados;
    std::vector<std::pair<int, uint64_t>> quienes;
    while (!parar_) {
        ejecutarVencidos();
        if (parar_)
            break;
        vigilados.clear();
        quienes.clear();
        for (auto& [fd, v] : descriptores_) {
            vigilados.push_back(pollfd{fd, v.eventos, 0});
            quienes.emplace_back(fd, v.generacion);
        }
        timespec espera{};
        timespec* limite = nullptr;
        if (!temporizadores_.empty()) {
            auto falta = temporizadores_.begin()->first.first - Reloj::now();
            auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(falta).count();
            if (ns < 0)
                ns = 0;
            espera.tv_sec = static_cast<time_t>(ns / 1000000000);
            espera.tv_nsec = static_cast<long>(ns % 1000000000);
            limite = &espera;
        }
        int n = ::ppoll(vigilados.data(), vigilados.size(), limite, nullptr);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (size_t i = 0; i < vigilados.size() && !parar_; ++i) {
            if (vigilados[i].revents == 0)
                continue;
            // A callback may have dropped or replaced this descriptor meanwhile.
            auto it = descriptores_.find(quienes[i].first);
            if (it == descriptores_.end() || it->second.generacion != quienes[i].second)
                continue;
            AccionDescriptor accion = it->second.accion;
            accion(vigilados[i].revents);
        }
    }
    return true;
}

} // namespace red
