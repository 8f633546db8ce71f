// The library's frame: initialisation and unloading, the library's message
// boxes, the registry layer, the one-step pump, the main-window hook with the
// dropped-file queue, and the closing of the launcher's splash window.
#include "marco.h"

#include "acceso_remoto.h"
#include "fallos.h"
#include "marcado.h"
#include "platform/clock.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tareas.h"
#include "traduccion.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <new>

namespace mirasol {

namespace reg = platform::registry;
namespace win = platform::window;
namespace ui = platform::interaction;

namespace {

// The title with a colon, a blank and the longest caption word fits 511.
constexpr size_t LONGITUD_TITULO = 501;
constexpr size_t LONGITUD_TITULO_CAJA = 512;
// Dropped names have at most 2046 characters.
constexpr uint32_t LONGITUD_RUTA_SOLTADA = 2047;
constexpr size_t LONGITUD_CADENA = 4096;
// The unload sequence gives a hang-up this long to finish (machine ms).
constexpr uint32_t ESPERA_COLGAR_MS = 10000;
// Between the pump steps of a wait (machine ms).
constexpr uint32_t PAUSA_BOMBEO_MS = 10;

struct Estado {
    std::string titulo;
    MirasolVentana ventana = 0;
    // Hooked windows and the procedure each had before the hook.
    std::map<win::Hwnd, win::Procedure> anteriores;
    std::deque<std::string> soltados;
    MirasolTarea tareaModal = 0;
};

// Plain flags, valid whatever has been destroyed already.
bool iniciada = false;
bool cierreHecho = false;
bool finDeProceso = false;
Estado* estadoBiblioteca = nullptr;

// Made at first use and destroyed only when the library is unloaded from a
// running process: at the end of the process the unload sequence may come
// after the static objects' destructors.
Estado& estado() {
    if (!estadoBiblioteca)
        estadoBiblioteca = new Estado;
    return *estadoBiblioteca;
}

// Registered at the first initialisation, after the objects that the
// initialisation made (ours and the platform's), so that at the end of the
// process the unload sequence runs before their destructors. At dlclose it
// runs after the library's destructor, which has done the sequence already.
void alTerminarProceso() {
    finDeProceso = true;
    descargarBiblioteca();
}

const char* const PALABRA_ERROR = "error";
const char* const PALABRA_ATENCION = "atenci\xF3n";

int caja(const char* texto, const char* palabra, uint32_t estilo) {
    char titulo[LONGITUD_TITULO_CAJA];
    std::snprintf(titulo, sizeof titulo, "%s: %s", estado().titulo.c_str(), palabra);
    return ui::messageBox(estado().ventana, texto, titulo, estilo);
}

void encolarSoltado(const char* ruta) {
    try {
        estado().soltados.emplace_back(ruta);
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
    Estado& e = estado();
    switch (mensaje) {
    case win::WM_ACTIVATE:
        if (e.tareaModal != 0 && activando(wParam))
            ActivarTarea(e.tareaModal);
        else if (ventanaEstado() != 0 && activando(wParam))
            ActivarVentana(ventanaEstado());
        return 0;
    case win::WM_WINDOWPOSCHANGING:
        if (e.tareaModal != 0 || (ventanaEstado() != 0 && win::isVisible(ventanaEstado()))) {
            auto* posicion = reinterpret_cast<win::WindowPos*>(lParam);
            if (posicion)
                posicion->flags |= win::SWP_NOSIZE | win::SWP_NOZORDER | win::SWP_NOACTIVATE;
            return 0;
        }
        break;
    case win::WM_DROPFILES:
        return soltarFicheros(ventana, wParam);
    }
    auto anterior = e.anteriores.find(ventana);
    if (anterior == e.anteriores.end())
        return 0;
    return win::callProcedure(anterior->second, ventana, mensaje, wParam, lParam);
}

void engancharVentana(win::Hwnd ventana) {
    Estado& e = estado();
    // A second hook would save the hook itself as the previous procedure.
    if (e.anteriores.count(ventana))
        return;
    win::acceptFiles(ventana, true);
    win::Procedure anterior = win::setProcedure(ventana, ganchoVentana);
    if (anterior)
        e.anteriores[ventana] = anterior;
}

} // namespace

// ---- library-wide state

MirasolVentana ventanaPrincipal() {
    return estado().ventana;
}

const std::string& tituloAplicacion() {
    return estado().titulo;
}

void fijarTituloYVentana(const char* titulo, MirasolVentana ventana) {
    std::string t = titulo ? titulo : "";
    if (t.size() > LONGITUD_TITULO)
        t.resize(LONGITUD_TITULO);
    estado().titulo = t;
    estado().ventana = ventana;
}

void descargarBiblioteca() {
    if (cierreHecho || !iniciada)
        return;
    cierreHecho = true;
    Estado& e = estado();
    if (e.tareaModal != 0) {
        TerminarTarea(e.tareaModal);
        quitarTareaModal();
    }
    uint32_t inicio = platform::clock::tickCount();
    while (desconectar() != 1 && platform::clock::tickCount() - inicio < ESPERA_COLGAR_MS)
        platform::clock::sleepMs(0);
    liberarAccesoRemoto();
    despedirGuardian();
}

void liberarEstadoBiblioteca() {
    if (finDeProceso)
        return;
    delete estadoBiblioteca;
    estadoBiblioteca = nullptr;
    liberarTablaTareas();
    liberarEstadoMarcado();
    liberarSalidaTraduccion();
}

// ---- message boxes

void mostrarError(const char* texto) {
    if (estado().titulo.empty())
        return;
    caja(texto, PALABRA_ERROR, ui::MB_ICONHAND | ui::MB_OK);
}

void mostrarAviso(const char* texto) {
    if (estado().titulo.empty())
        return;
    caja(texto, PALABRA_ATENCION, ui::MB_ICONASTERISK | ui::MB_OK);
}

bool preguntarSiNo(const char* texto) {
    if (estado().titulo.empty())
        return false;
    return caja(texto, PALABRA_ATENCION, ui::MB_ICONQUESTION | ui::MB_YESNO) == ui::IDYES;
}

void procesarMensajes() {
    win::pumpOnce();
}

bool esperarBombeando(const std::function<bool()>& terminado, uint32_t limiteMs) {
    uint32_t inicio = platform::clock::tickCount();
    while (!terminado()) {
        if (limiteMs != SIN_LIMITE && platform::clock::tickCount() - inicio >= limiteMs)
            return false;
        procesarMensajes();
        platform::clock::sleepMs(PAUSA_BOMBEO_MS);
    }
    return true;
}

// ---- registry layer

Clave abrirClave(Clave raiz, const char* ruta) {
    reg::Key clave = 0;
    if (reg::openKey(raiz, ruta ? ruta : "", &clave) != reg::OK)
        return 0;
    return clave;
}

Clave crearClave(Clave raiz, const char* ruta, bool soloNueva) {
    reg::Key clave = 0;
    bool existia = false;
    if (reg::createKey(raiz, ruta ? ruta : "", &clave, &existia) != reg::OK)
        return 0;
    if (soloNueva && existia) {
        reg::closeKey(clave);
        return 0;
    }
    return clave;
}

bool cerrarClave(Clave clave) {
    if (clave == 0)
        return true;
    return reg::closeKey(clave) == reg::OK;
}

uint32_t leerValor(Clave clave, const char* nombre, void* buffer, uint32_t capacidad) {
    uint32_t tipo = 0;
    uint32_t tamano = capacidad;
    if (reg::queryValue(clave, nombre ? nombre : "", &tipo, buffer, &tamano) != reg::OK)
        return 0;
    if (tipo != reg::REG_SZ)
        return tamano;
    // An empty text, and a text stored without its NUL, read as absent.
    if (tamano == 0 || static_cast<const char*>(buffer)[tamano - 1] != '\0')
        return 0;
    return tamano - 1;
}

bool leerEntero(Clave clave, const char* nombre, uint32_t* valor) {
    uint32_t v = 0;
    if (leerValor(clave, nombre, &v, sizeof v) == 0)
        return false;
    if (valor)
        *valor = v;
    return true;
}

const char* leerCadena(Clave clave, const char* nombre) {
    // One byte more than the capacity, so that a value of another type that
    // fills the capacity still ends in NUL.
    static char cadena[LONGITUD_CADENA + 1];
    uint32_t longitud = leerValor(clave, nombre, cadena, LONGITUD_CADENA);
    if (longitud == 0)
        return nullptr;
    cadena[longitud] = '\0';
    return cadena;
}

bool escribirCadena(Clave clave, const char* nombre, const char* texto) {
    const char* t = texto ? texto : "";
    return reg::setValue(clave, nombre ? nombre : "", reg::REG_SZ, t,
                         static_cast<uint32_t>(std::strlen(t) + 1)) == reg::OK;
}

bool escribirEntero(Clave clave, const char* nombre, uint32_t valor) {
    // REG_DWORD: little-endian, the host's order.
    return reg::setValue(clave, nombre ? nombre : "", reg::REG_DWORD, &valor, sizeof valor) ==
           reg::OK;
}

bool escribirBinario(Clave clave, const char* nombre, const void* datos, uint32_t longitud) {
    return reg::setValue(clave, nombre ? nombre : "", reg::REG_BINARY, datos, longitud) == reg::OK;
}

const char* directorioInstalacion() {
    static std::string directorio;
    directorio.clear();
    Clave clave = abrirClave(HKEY_LOCAL_MACHINE, CLAVE_GENERAL);
    if (const char* d = clave ? leerCadena(clave, "mirasol") : nullptr)
        directorio = d;
    cerrarClave(clave);
    return directorio.c_str();
}

void anadirBarra(char* ruta) {
    size_t n = std::strlen(ruta);
    if (n == 0 || ruta[n - 1] == '\\')
        return;
    ruta[n] = '\\';
    ruta[n + 1] = '\0';
}

void anadirBarra(std::string& ruta) {
    if (!ruta.empty() && ruta.back() != '\\')
        ruta += '\\';
}

bool leerValorUsuario(const char* subclave, const char* nombre, std::string* valor) {
    std::string ruta = std::string(CLAVE_MIRASOL) + "\\" + (subclave ? subclave : "");
    Clave clave = abrirClave(HKEY_CURRENT_USER, ruta.c_str());
    if (clave == 0)
        return false;
    const char* texto = leerCadena(clave, nombre);
    if (texto && valor)
        *valor = texto;
    cerrarClave(clave);
    return texto != nullptr;
}

// ---- the modal task

void fijarTareaModal(MirasolTarea tarea) {
    estado().tareaModal = tarea;
    avisarGuardianTareaModal(procesoTarea(tarea));
}

void quitarTareaModal() {
    estado().tareaModal = 0;
    avisarGuardianTareaModal(0);
}

MirasolTarea tareaModal() {
    return estado().tareaModal;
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
    auto& soltados = estado().soltados;
    if (soltados.empty() || !ruta)
        return 0;
    std::memcpy(ruta, soltados.front().c_str(), soltados.front().size() + 1);
    soltados.pop_front();
    return 1;
}

MIRASOL_API void vbTerminarVentanaInicial(void) {
    Clave clave = abrirClave(HKEY_LOCAL_MACHINE, CLAVE_GENERAL);
    uint32_t inicio = 0;
    bool hay = clave != 0 && leerEntero(clave, "hwndInicio", &inicio);
    cerrarClave(clave);
    if (hay && inicio != 0)
        win::post(inicio, win::WM_QUIT, 0, 0);
}

} // extern "C"
