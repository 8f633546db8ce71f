// Text helpers of the program. Texts are the machine's (Windows-1252
// bytes); textos_interfaz.h converts to and from the user interface's. The
// program's own texts are written as UTF-8 with the suffix _cp1252
// ("Conexión"_cp1252), which makes them machine texts when the program is
// compiled (platform/cp1252.h).
#pragma once

#include "platform/cp1252.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace cliente {

using namespace platform::encoding::literals;

// The text up to its first zero character (the whole text without one).
std::string CortarEnCero(std::string_view texto);

// "0" to "9", and 8 (backspace) so that key filters let it through.
bool EsDigito(int codigo);
// Every character passes EsDigito; true for the empty text.
bool SoloDigitos(std::string_view texto);

// Words of a text one at a time. With a text, it becomes the remembered
// rest (leading blanks removed); then the word is the rest up to the first
// blank and the rest what follows, leading blanks removed. An empty rest
// gives an empty word. `resto` (may be null) receives the rest.
std::string SiguientePalabra(std::string* resto = nullptr);
std::string SiguientePalabra(std::string_view texto, std::string* resto = nullptr);

// The parts of a user identity "usuario@proveedor[@extra]". Without "@" the
// whole identity is the provider.
struct Identidad {
    std::string usuario;
    std::string proveedor;
    std::string extra;
};
Identidad PartesIdentidad(std::string_view identidad);

// Lines joined with CR, as the program's boxes show them.
std::string lineas(std::initializer_list<const char*> lineas);

} // namespace cliente
