#include "apoyo_biblioteca.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

namespace reg = platform::registry;
namespace win = platform::window;

namespace prueba {

namespace {

win::LResult procedimientoFalso(win::Hwnd ventana, uint32_t mensaje, win::WParam wParam,
                                win::LParam lParam);

std::vector<VentanaFalsa*>& ventanas() {
    static std::vector<VentanaFalsa*> v;
    return v;
}

win::LResult procedimientoFalso(win::Hwnd ventana, uint32_t mensaje, win::WParam wParam,
                                win::LParam lParam) {
    for (VentanaFalsa* v : ventanas())
        if (v->hwnd() == ventana)
            v->recibidos.push_back({mensaje, wParam, lParam});
    // A result the tests can tell from the hook's 0.
    return 4242;
}

} // namespace

bool esperarQue(const std::function<bool()>& condicion, int ms) {
    auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!condicion()) {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::string cp1252(std::string_view utf8) {
    return platform::encoding::fromUtf8(utf8);
}

void senalesPorDefecto() {
    for (int senal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(senal, SIG_DFL);
}

VentanaFalsa::VentanaFalsa() {
    ventanas().push_back(this);
    hwnd_ = win::registerWindow(this, procedimientoFalso);
}

VentanaFalsa::~VentanaFalsa() {
    win::unregisterWindow(hwnd_);
    std::erase(ventanas(), this);
}

void VentanaFalsa::show(int orden) {
    mostrada.push_back(orden);
    if (orden == win::SW_HIDE)
        visible = false;
    if (orden == win::SW_RESTORE || orden == win::SW_SHOW)
        visible = true, minimizada = false;
}

void VentanaFalsa::setEnabled(bool si) {
    habilitaciones.push_back(si);
    habilitada = si;
}

void escribirTexto(uint32_t raiz, const std::string& ruta, const std::string& nombre,
                   const std::string& texto) {
    if (reg::writeString(raiz, ruta, nombre, texto) != reg::OK)
        throw std::runtime_error("writeString " + ruta);
}

std::optional<std::string> leerTexto(uint32_t raiz, const std::string& ruta,
                                     const std::string& nombre) {
    std::string texto;
    if (!reg::readString(raiz, ruta, nombre, &texto))
        return std::nullopt;
    return texto;
}

std::optional<std::vector<uint8_t>> leerBytes(uint32_t raiz, const std::string& ruta,
                                              const std::string& nombre, uint32_t* tipo) {
    reg::Key clave = 0;
    if (reg::openKey(raiz, ruta, &clave) != reg::OK)
        return std::nullopt;
    uint32_t tamano = 0;
    std::optional<std::vector<uint8_t>> bytes;
    if (reg::queryValue(clave, nombre, tipo, nullptr, &tamano) == reg::OK) {
        bytes.emplace(tamano);
        reg::queryValue(clave, nombre, tipo, bytes->data(), &tamano);
    }
    reg::closeKey(clave);
    return bytes;
}

void borrarValor(uint32_t raiz, const std::string& ruta, const std::string& nombre) {
    reg::Key clave = 0;
    if (reg::openKey(raiz, ruta, &clave) != reg::OK)
        return;
    reg::deleteValue(clave, nombre);
    reg::closeKey(clave);
}

void borrarClave(uint32_t raiz, const std::string& ruta) {
    reg::deleteKey(raiz, ruta);
}

bool existeClave(uint32_t raiz, const std::string& ruta) {
    reg::Key clave = 0;
    if (reg::openKey(raiz, ruta, &clave) != reg::OK)
        return false;
    reg::closeKey(clave);
    return true;
}

std::string rutaAnfitrion(const std::string& rutaWindows) {
    auto ruta = platform::files::toHost(rutaWindows);
    if (!ruta)
        throw std::runtime_error("no host path for " + rutaWindows);
    return ruta->string();
}

void ponerPrograma(const std::string& rutaWindows, const std::string& cuerpo) {
    std::string ruta = rutaAnfitrion(rutaWindows);
    std::remove(ruta.c_str());
    {
        std::ofstream f(ruta);
        f << "#!/bin/sh\n" << cuerpo << "\n";
    }
    ::chmod(ruta.c_str(), 0755);
}

} // namespace prueba
