// Conversions between the user interface's texts and the machine's.
#include "comun/textos_interfaz.h"

#include "nucleo/registro.h"
#include "platform/encoding.h"
#include "qtadapter/text.h"

namespace cliente {

QString deMaquina(std::string_view cp1252) {
    return qtadapter::fromMachine(cp1252);
}

bool aMaquina(const QString& texto, std::string* salida) {
    // A zero byte cannot be a replacement that the text had of its own, so a
    // zero in the result marks a character without a Windows-1252 byte.
    std::string utf8 = texto.toStdString();
    if (utf8.find('\0') != std::string::npos)
        return false;
    std::string r = platform::encoding::fromUtf8(utf8, '\0');
    if (r.find('\0') != std::string::npos)
        return false;
    *salida = std::move(r);
    return true;
}

std::string maquina(const QString& texto) {
    return qtadapter::toMachine(texto);
}

bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      const QString& texto) {
    std::string enMaquina;
    if (!aMaquina(texto, &enMaquina))
        return false;
    return EscribirRegistro(raiz, clave, valor, std::string_view(enMaquina));
}

} // namespace cliente
