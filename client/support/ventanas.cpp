// The program without windows, until the user interface installs its own.
#include "ventanas.h"

#include <chrono>
#include <thread>

namespace cliente {
namespace {

class SinVentanas : public Ventanas {
public:
    platform::window::Hwnd propietario() override { return 0; }
    std::string titulo() override { return "Mirasol"; }
    std::string claseVentana() override { return "cliente::FormArranque"; }
    void mostrarPuntero(int) override {}
    std::string elegirPais() override { return {}; }
    void abrirEspera(const std::string&) override {}
    void cerrarEspera() override {}
    // Blocks the calling thread for the whole wait.
    void esperar(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    int profundidad() override { return platform::window::screenDepth().value_or(24); }
    void iconosCambiados() override {}
};

SinVentanas ninguna;
Ventanas* enUso = nullptr;

} // namespace

Ventanas& ventanas() {
    return enUso ? *enUso : ninguna;
}

// Stores the pointer without taking ownership, so the object must outlive its use; null brings
// back ninguna.
void FijarVentanas(Ventanas* v) {
    enUso = v;
}

} // namespace cliente
