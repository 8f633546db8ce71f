// Task control: programs the library starts, known to the caller by 32-bit
// descriptors that number the entries of the library's task table.
#include "tareas.h"

#include "fallos.h"
#include "marco.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/window.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace mirasol {

namespace proc = platform::process;
namespace win = platform::window;

namespace {

constexpr size_t LONGITUD_ORDEN = 1023;
// How long a task is given to end after the quit request (machine ms).
constexpr uint32_t ESPERA_FIN_MS = 5000;
// How long the end of a terminated process is awaited (real ms).
constexpr uint32_t ESPERA_TERMINADA_MS = 1000;

struct Tarea {
    std::unique_ptr<proc::Process> proceso;
    uint32_t hilo; // the first thread's id: the process id on this platform
};

struct Tabla {
    std::mutex cerrojo;
    std::unordered_map<MirasolTarea, Tarea> tareas;
    MirasolTarea siguiente = 1;
};

// The modal task's descriptor, 0 for none.
MirasolTarea tareaModalActual = 0;

// Made at first use, destroyed only by liberarTablaTareas (see
// descargarBiblioteca in arranque.h).
Tabla* tablaTareas = nullptr;

Tabla& tabla() {
    if (!tablaTareas)
        tablaTareas = new Tabla;
    return *tablaTareas;
}

// The process of a task, or null; the table's lock is not held afterwards,
// which is safe because only the user interface's thread releases tasks.
proc::Process* proceso(MirasolTarea tarea) {
    Tabla& t = tabla();
    std::lock_guard<std::mutex> cerrojo(t.cerrojo);
    auto it = t.tareas.find(tarea);
    return it == t.tareas.end() ? nullptr : it->second.proceso.get();
}

std::string recortar(const char* orden) {
    return std::string(platform::encoding::trimWhiteSpace(
        std::string_view(orden, strnlen(orden, LONGITUD_ORDEN))));
}

} // namespace

MirasolTarea registrarTarea(std::unique_ptr<proc::Process> p) {
    if (!p)
        return 0;
    Tabla& t = tabla();
    std::lock_guard<std::mutex> cerrojo(t.cerrojo);
    // Numbers are never 0 and never one in use, also after the counter wraps.
    while (t.siguiente == 0 || t.tareas.count(t.siguiente))
        ++t.siguiente;
    MirasolTarea tarea = t.siguiente++;
    uint32_t hilo = p->id();
    t.tareas.emplace(tarea, Tarea{std::move(p), hilo});
    return tarea;
}

namespace {

// The command line without the blanks around it, started with `opciones`.
MirasolTarea arrancar(const char* orden, const proc::StartOptions& opciones) {
    if (!orden)
        return 0;
    std::string texto = recortar(orden);
    if (texto.empty())
        return 0;
    return registrarTarea(proc::start(texto, opciones));
}

} // namespace

MirasolTarea crearTareaDeLaMaquina(const char* orden) {
    proc::StartOptions opciones;
    opciones.machineProgram = true;
    return arrancar(orden, opciones);
}

void liberarTablaTareas() {
    delete tablaTareas;
    tablaTareas = nullptr;
    tareaModalActual = 0;
}

uint32_t procesoTarea(MirasolTarea tarea) {
    proc::Process* p = proceso(tarea);
    return p ? p->id() : 0;
}

void fijarTareaModal(MirasolTarea tarea) {
    tareaModalActual = tarea;
    avisarGuardianTareaModal(procesoTarea(tarea));
}

void quitarTareaModal() {
    tareaModalActual = 0;
    avisarGuardianTareaModal(0);
}

MirasolTarea tareaModal() {
    return tareaModalActual;
}

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API MirasolTarea CrearTarea(const char* orden) {
    return arrancar(orden, {});
}

MIRASOL_API void LiberarDescriptorTarea(MirasolTarea tarea) {
    if (tarea == 0)
        return;
    Tabla& t = tabla();
    std::lock_guard<std::mutex> cerrojo(t.cerrojo);
    // The program runs on; only the descriptor goes.
    t.tareas.erase(tarea);
}

MIRASOL_API int16_t EsTareaExistente(MirasolTarea tarea) {
    proc::Process* p = proceso(tarea);
    if (p && p->exitStatus() == proc::STILL_ACTIVE)
        return 1;
    LiberarDescriptorTarea(tarea);
    return 0;
}

MIRASOL_API void ActivarVentana(MirasolVentana ventana) {
    if (ventana == 0 || !win::isVisible(ventana))
        return;
    win::show(ventana, win::SW_RESTORE);
    win::setForeground(ventana);
}

MIRASOL_API int32_t ActivarTarea(MirasolTarea tarea) {
    uint32_t pid = procesoTarea(tarea);
    if (pid == 0)
        return 0;
    std::vector<win::Hwnd> ventanas = win::windowsOfProcess(pid);
    for (win::Hwnd v : ventanas)
        ActivarVentana(v);
    return ventanas.empty() ? 0 : 1;
}

MIRASOL_API void TerminarTarea(MirasolTarea tarea) {
    if (tarea == 0 || !EsTareaExistente(tarea))
        return;
    win::postToThread(procesoTarea(tarea), win::WM_QUIT, 0, 0);
    if (esperarBombeando([tarea] { return !EsTareaExistente(tarea); }, ESPERA_FIN_MS))
        return;
    if (proc::Process* p = proceso(tarea)) {
        p->terminate();
        p->wait(ESPERA_TERMINADA_MS);
    }
    LiberarDescriptorTarea(tarea);
}

} // extern "C"
