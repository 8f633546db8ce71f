// The program without windows, until the user interface installs its own.
#include "nucleo/ventanas.h"

#include "nucleo/libreria.h"

#include <chrono>
#include <thread>

namespace cliente {
namespace {

Ventanas ninguna;
Ventanas* enUso = nullptr;

} // namespace

Ventanas::~Ventanas() = default;

platform::window::Hwnd Ventanas::propietario() {
    return 0;
}

std::string Ventanas::titulo() {
    return "Mirasol";
}

std::string Ventanas::claseVentana() {
    return "cliente::FormArranque";
}

void Ventanas::mostrarPuntero(int) {}

std::string Ventanas::elegirPais() {
    return {};
}

void Ventanas::abrirEspera(const std::string&) {}

void Ventanas::cerrarEspera() {}

void Ventanas::esperar(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int Ventanas::profundidad() {
    return platform::window::screenDepth().value_or(24);
}

void Ventanas::iconosCambiados() {}

void Ventanas::marcarCodigo(const std::string& codigo, const std::string&) {
    if (biblioteca().vbMarcarDigitos)
        biblioteca().vbMarcarDigitos(codigo.c_str());
}

Ventanas& ventanas() {
    return enUso ? *enUso : ninguna;
}

void FijarVentanas(Ventanas* v) {
    enUso = v;
}

} // namespace cliente
