// Text helpers of the program, and the conversions between the user
// interface's texts (QString) and the machine's (Windows-1252 bytes).
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace cliente {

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

// Machine text to user-interface text.
QString deMaquina(std::string_view cp1252);
// User-interface text to machine text; false when Windows-1252 cannot hold
// one of its characters (`salida` is then left unchanged).
bool aMaquina(const QString& texto, std::string* salida);
// The machine text of a user-interface text whose characters are known to
// fit (the program's own Spanish texts); a character that does not fit
// becomes "?".
std::string maquina(const QString& texto);

} // namespace cliente
