/*
 * Gives tests short forms of the platform's registry, window and path calls, turning status codes
 * into exceptions, empty optionals or booleans. Each VentanaRegistrada puts itself in a shared
 * list, and the one window procedure searches that list by handle to record a message in the right
 * object. The registry readers open a key, use it and close it within the call, so no handle
 * outlives them. ponerPrograma builds on rutaAnfitrion to find where its script goes.
 */
#include "apoyo_biblioteca.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <csignal>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace reg = platform::registry;
namespace win = platform::window;

namespace prueba {

namespace {

win::LResult procedimientoFalso(win::Hwnd ventana, uint32_t mensaje, win::WParam wParam,
                                win::LParam lParam);

std::vector<VentanaRegistrada*>& ventanas() {
    // Being local to the function, the list is built by the first window's constructor, so it also
    // outlives a window with static duration.
    static std::vector<VentanaRegistrada*> v;
    return v;
}

win::LResult procedimientoFalso(win::Hwnd ventana, uint32_t mensaje, win::WParam wParam,
                                win::LParam lParam) {
    for (VentanaRegistrada* v : ventanas())
        if (v->hwnd() == ventana)
            v->recibidos.push_back({mensaje, wParam, lParam});
    // A result the tests can tell from the hook's 0.
    return 4242;
}

} // namespace

std::string cp1252(std::string_view utf8) {
    return platform::encoding::fromUtf8(utf8);
}

// Call it after iniciar, whose handler would otherwise replace these defaults.
void senalesPorDefecto() {
    for (int senal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        std::signal(senal, SIG_DFL);
}

VentanaRegistrada::VentanaRegistrada() {
    ventanas().push_back(this);
    hwnd_ = win::registerWindow(this, procedimientoFalso);
}

VentanaRegistrada::~VentanaRegistrada() {
    // Unregister first, while the object is still listed, and only then drop the pointer that
    // procedimientoFalso would follow.
    win::unregisterWindow(hwnd_);
    std::erase(ventanas(), this);
}

void escribirTexto(uint32_t raiz, const std::string& ruta, const std::string& nombre,
                   const std::string& texto) {
    // Throwing stops a test whose preparation failed, instead of letting it run on wrong data.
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
    // The first query passes no buffer and only learns the type and size; the second fills a
    // buffer of that size. A value of zero bytes gives an empty vector, while a missing key or
    // value gives nullopt.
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
    // The result is ignored, so clearing a value that is not there does not fail the caller.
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
    // Removing the name first makes a new file; if the path were a link, writing through it would
    // change the link's target.
    std::remove(ruta.c_str());
    {
        // The inner block closes the stream, which flushes the script before the caller can run
        // it; Linux refuses to execute a file still open for writing. A body of "exit 3" becomes
        // two lines, the shell line and "exit 3".
        std::ofstream f(ruta);
        f << "#!/bin/sh\n" << cuerpo << "\n";
    }
    ::chmod(ruta.c_str(), 0755);
}

} // namespace prueba
