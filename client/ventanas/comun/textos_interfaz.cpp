// Conversions between the user interface's texts and the machine's.
#include "comun/textos_interfaz.h"

#include "nucleo/registro.h"
#include "platform/encoding.h"
#include "qtadapter/text.h"

#include <algorithm>

namespace cliente {

QString deMaquina(std::string_view cp1252) {
    return qtadapter::fromMachine(cp1252);
}

QString deMaquinaVisible(std::string_view cp1252) {
    std::string visible(cp1252);
    // A zero byte cannot be part of a machine text: it stands in for each
    // control character until the conversion.
    std::replace_if(visible.begin(), visible.end(), platform::encoding::isControl, '\0');
    QString texto = deMaquina(std::string_view(visible.data(), visible.size()));
    texto.replace(QChar(0), QChar(0xFFFD));
    return texto;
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
