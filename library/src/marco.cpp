// The library's frame: the title and main window, the library's message
// boxes, the registry layer, the one-step pump, and the closing of the
// launcher's splash window. The base of the library: it uses the platform
// alone.
#include "marco.h"

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>

namespace mirasol {

namespace reg = platform::registry;
namespace win = platform::window;
namespace ui = platform::interaction;
using namespace platform::encoding::literals;

namespace {

// The title with a colon, a blank and the longest caption word fits 511.
constexpr size_t LONGITUD_TITULO = 501;
constexpr size_t LONGITUD_TITULO_CAJA = 512;
constexpr size_t LONGITUD_CADENA = 4096;
// Between the pump steps of a wait (machine ms).
constexpr uint32_t PAUSA_BOMBEO_MS = 10;

struct Estado {
    std::string titulo;
    MirasolVentana ventana = 0;
};

Estado* estadoBiblioteca = nullptr;

// Made at first use and destroyed only when the library is unloaded from a
// running process: at the end of the process the unload sequence, whose
// boxes use the title, may come after the static objects' destructors.
Estado& estado() {
    if (!estadoBiblioteca)
        estadoBiblioteca = new Estado;
    return *estadoBiblioteca;
}

const char* const PALABRA_ERROR = "error";
const char* const PALABRA_ATENCION = "atención"_cp1252;

int caja(const char* texto, const char* palabra, uint32_t estilo) {
    char titulo[LONGITUD_TITULO_CAJA];
    std::snprintf(titulo, sizeof titulo, "%s: %s", estado().titulo.c_str(), palabra);
    return ui::messageBox(estado().ventana, texto, titulo, estilo);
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

void liberarEstadoMarco() {
    delete estadoBiblioteca;
    estadoBiblioteca = nullptr;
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

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API void vbTerminarVentanaInicial(void) {
    Clave clave = abrirClave(HKEY_LOCAL_MACHINE, CLAVE_GENERAL);
    uint32_t inicio = 0;
    bool hay = clave != 0 && leerEntero(clave, "hwndInicio", &inicio);
    cerrarClave(clave);
    if (hay && inicio != 0)
        win::post(inicio, win::WM_QUIT, 0, 0);
}

} // extern "C"
