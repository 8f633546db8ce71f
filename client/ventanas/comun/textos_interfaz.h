// The conversions between the user interface's texts (QString) and the
// machine's (Windows-1252 bytes), with the text helpers beneath them.
#pragma once

#include "nucleo/textos.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace cliente {

// Machine text to user-interface text.
QString deMaquina(std::string_view cp1252);
// The same as a window shows a name or a stored text: each control
// character (below 0x20, DEL, an unassigned byte) becomes the replacement
// character U+FFFD, so that it is seen instead of acting. Not for a text
// that goes back to the machine.
QString deMaquinaVisible(std::string_view cp1252);
// User-interface text to machine text; false when Windows-1252 cannot hold
// one of its characters (`salida` is then left unchanged).
bool aMaquina(const QString& texto, std::string* salida);
// The machine text of a user-interface text whose characters are known to
// fit (the program's own Spanish texts); a character that does not fit
// becomes "?".
std::string maquina(const QString& texto);

// A text of the user interface into the registry (registro.h): written only
// when Windows-1252 holds every character of it (a text that cannot be
// stored is refused, never stored with replacement characters).
bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      const QString& texto);

} // namespace cliente
