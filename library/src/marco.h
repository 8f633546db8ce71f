// The library's frame: title and main window, the library's message boxes,
// the registry layer every other module reads and writes through, the
// one-step message pump. The base of the library: it includes no other
// module of it (see README.md).
#pragma once

#include "mensajes.h"
#include "mirasol.h"

#include <cstdint>
#include <functional>
#include <string>

namespace mirasol {

// The library's configuration keys (HKEY_CURRENT_USER for the user's,
// HKEY_LOCAL_MACHINE for the machine's and the installation's).
inline constexpr const char* CLAVE_MIRASOL = "Software\\Castamar\\Mirasol";
inline constexpr const char* CLAVE_GENERAL = "Software\\Castamar\\Mirasol\\general";

// ---- library-wide state
MirasolVentana ventanaPrincipal();
const std::string& tituloAplicacion();
// Stores the title (empty for null; cut to 501 characters so that a caption
// fits 511) and the main window; what iniciar does first.
void fijarTituloYVentana(const char* titulo, MirasolVentana ventana);

// Frees the title and window state; part of liberarEstadoBiblioteca.
void liberarEstadoMarco();

// ---- message boxes: none at all while the title is empty (questions then
// answer no); caption "<title>: error" or "<title>: atención"
void mostrarError(const char* texto);
void mostrarAviso(const char* texto);
bool preguntarSiNo(const char* texto);
inline void mostrarError(Mensaje m) {
    mostrarError(texto(m));
}
inline void mostrarAviso(Mensaje m) {
    mostrarAviso(texto(m));
}
inline bool preguntarSiNo(Mensaje m) {
    return preguntarSiNo(texto(m));
}

// One step of the message pump of the calling thread.
void procesarMensajes();

// A wait that keeps the user interface alive: until `terminado` holds, one
// pump step and a 10 ms pause at a time (machine time, no spinning), for at
// most `limiteMs`. True when `terminado` came to hold.
inline constexpr uint32_t SIN_LIMITE = UINT32_MAX;
bool esperarBombeando(const std::function<bool()>& terminado, uint32_t limiteMs = SIN_LIMITE);

// ---- registry layer. Keys are the platform's registry handles; 0 is none
// (closing it is harmless).
using Clave = uint32_t;
inline constexpr Clave HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr Clave HKEY_CURRENT_USER = 0x80000001;
inline constexpr Clave HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr Clave HKEY_USERS = 0x80000003;

Clave abrirClave(Clave raiz, const char* ruta);
// With soloNueva set, fails (and closes the key) when the key existed.
Clave crearClave(Clave raiz, const char* ruta, bool soloNueva = false);
bool cerrarClave(Clave clave);
// 0 means absent (missing, larger than the capacity, or a REG_SZ that is
// empty or not NUL-terminated); a text's length excludes its NUL.
uint32_t leerValor(Clave clave, const char* nombre, void* buffer, uint32_t capacidad);
bool leerEntero(Clave clave, const char* nombre, uint32_t* valor);
// Into one library-wide buffer of 4096 bytes, valid until the next call; null
// when absent.
const char* leerCadena(Clave clave, const char* nombre);
bool escribirCadena(Clave clave, const char* nombre, const char* texto);
bool escribirEntero(Clave clave, const char* nombre, uint32_t valor);
bool escribirBinario(Clave clave, const char* nombre, const void* datos, uint32_t longitud);

// HKLM Software\Castamar\Mirasol\general "mirasol" as stored; "" when missing.
const char* directorioInstalacion();
// Appends "\" to a non-empty text that does not end with it (in place; the
// buffer must hold one more character).
void anadirBarra(char* ruta);
void anadirBarra(std::string& ruta);
// HKCU Software\Castamar\Mirasol\<subclave> <nombre>, a non-empty text.
bool leerValorUsuario(const char* subclave, const char* nombre, std::string* valor);

} // namespace mirasol
