// The library's start-up and unload: iniciar, which loads the dial-up
// environment and installs the fault handler; iniciarEx, which also hooks
// the main window (activation passed on to the modal task or the status
// window, their position kept, dropped files queued for ObtenerDragDrop);
// and the unload sequence, run once at the end of the process or at dlclose.
#include "arranque.h"

#include "acceso_remoto.h"
#include "fallos.h"
#include "marcado.h"
#include "marco.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tareas.h"
#include "traduccion.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>
#include <string>

namespace mirasol {

namespace win = platform::window;

namespace {

// Dropped names have at most 2046 characters.
constexpr uint32_t LONGITUD_RUTA_SOLTADA = 2047;
static_assert(LONGITUD_RUTA_SOLTADA <= MIRASOL_BUFFER_RUTA_ARRASTRE);
// The unload sequence gives a hang-up this long to finish (machine ms).
constexpr uint32_t ESPERA_COLGAR_MS = 10000;
// Between its polls (machine ms), so that the wait leaves the processor to
// the hang-up it waits for.
constexpr uint32_t PAUSA_COLGAR_MS = 10;

struct Gancho {
    // Hooked windows and the procedure each had before the hook.
    std::map<win::Hwnd, win::Procedure> anteriores;
    std::deque<std::string> soltados;
};

// Plain flags, valid whatever has been destroyed already.
bool iniciada = false;
bool cierreHecho = false;
bool finDeProceso = false;
Gancho* estadoGancho = nullptr;

// Made at first use and destroyed only when the library is unloaded from a
// running process, like the frame's state.
Gancho& gancho() {
    if (!estadoGancho)
        estadoGancho = new Gancho;
    return *estadoGancho;
}

// Registered at the first initialisation, after the objects that the
// initialisation made (ours and the platform's), so that at the end of the
// process the unload sequence runs before their destructors. At dlclose it
// runs after the library's destructor, which has done the sequence already.
void alTerminarProceso() {
    finDeProceso = true;
    descargarBiblioteca();
}

void encolarSoltado(const char* ruta) {
    try {
        gancho().soltados.emplace_back(ruta);
    } catch (const std::bad_alloc&) {
        // A name that cannot be kept is dropped silently.
    }
}

win::LResult soltarFicheros(win::Hwnd ventana, win::WParam soltado) {
    char ruta[LONGITUD_RUTA_SOLTADA];
    for (uint32_t i = 0; win::queryDrop(soltado, i, ruta, sizeof ruta) != 0; ++i)
        encolarSoltado(ruta);
    win::finishDrop(soltado);
    // The user interface learns of the drop through its key handling.
    win::post(ventana, win::WM_CHAR, 1, 0);
    return 0;
}

bool activando(win::WParam wParam) {
    return (wParam & 0xFFFF) != 0;
}

win::LResult ganchoVentana(win::Hwnd ventana, uint32_t mensaje, win::WParam wParam,
                           win::LParam lParam) {
    MirasolTarea modal = tareaModal();
    switch (mensaje) {
    case win::WM_ACTIVATE:
        if (modal != 0 && activando(wParam))
            ActivarTarea(modal);
        else if (ventanaEstado() != 0 && activando(wParam))
            ActivarVentana(ventanaEstado());
        return 0;
    case win::WM_WINDOWPOSCHANGING:
        if (modal != 0 || (ventanaEstado() != 0 && win::isVisible(ventanaEstado()))) {
            auto* posicion = reinterpret_cast<win::WindowPos*>(lParam);
            if (posicion)
                posicion->flags |= win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE;
            return 0;
        }
        break;
    case win::WM_DROPFILES:
        return soltarFicheros(ventana, wParam);
    }
    Gancho& g = gancho();
    auto anterior = g.anteriores.find(ventana);
    if (anterior == g.anteriores.end())
        return 0;
    return win::callProcedure(anterior->second, ventana, mensaje, wParam, lParam);
}

void engancharVentana(win::Hwnd ventana) {
    Gancho& g = gancho();
    // A second hook would save the hook itself as the previous procedure.
    if (g.anteriores.count(ventana))
        return;
    win::acceptFiles(ventana, true);
    win::Procedure anterior = win::setProcedure(ventana, ganchoVentana);
    if (anterior)
        g.anteriores[ventana] = anterior;
}

} // namespace

void descargarBiblioteca() {
    if (cierreHecho || !iniciada)
        return;
    cierreHecho = true;
    if (MirasolTarea modal = tareaModal(); modal != 0) {
        TerminarTarea(modal);
        quitarTareaModal();
    }
    uint32_t inicio = platform::clock::tickCount();
    while (desconectar() != 1 && platform::clock::tickCount() - inicio < ESPERA_COLGAR_MS)
        platform::clock::sleepMs(PAUSA_COLGAR_MS);
    liberarAccesoRemoto();
    despedirGuardian();
}

void liberarEstadoBiblioteca() {
    if (finDeProceso)
        return;
    delete estadoGancho;
    estadoGancho = nullptr;
    liberarEstadoMarco();
    liberarTablaTareas();
    liberarEstadoMarcado();
    liberarSalidaTraduccion();
}

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API int16_t iniciar(const char* titulo, MirasolVentana ventana) {
    fijarTituloYVentana(titulo, ventana);
    uint16_t codigo = iniciarAccesoRemoto();
    instalarManejadorFallos();
    if (!iniciada) {
        // What the unload sequence uses is made before the handler is
        // registered, so that it is destroyed after the handler has run.
        procesoTarea(0);
        std::atexit(alTerminarProceso);
    }
    iniciada = true;
    return static_cast<int16_t>(codigo);
}

MIRASOL_API int16_t iniciarEx(const char* titulo, MirasolVentana ventana) {
    int16_t codigo = iniciar(titulo, ventana);
    if (ventana != 0)
        engancharVentana(ventana);
    return codigo;
}

MIRASOL_API int32_t ObtenerDragDrop(char* ruta) {
    auto& soltados = gancho().soltados;
    if (soltados.empty() || !ruta)
        return 0;
    std::memcpy(ruta, soltados.front().c_str(), soltados.front().size() + 1);
    soltados.pop_front();
    return 1;
}

} // extern "C"
