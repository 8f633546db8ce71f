// Session-log lines for tests, composed as the user interface composes them
// and independently of the product's own composer: four fields separated by
// zero bytes, "dd-mmm-yyyy", "hh:mm:ss", the action and the information.
#pragma once

#include <string>

namespace prueba {

inline std::string lineaDe(const std::string& fecha, const std::string& hora,
                           const std::string& accion, const std::string& informacion) {
    std::string l = fecha;
    l += '\0';
    l += hora;
    l += '\0';
    l += accion;
    l += '\0';
    l += informacion;
    return l;
}

// The same cut or padded with zero bytes to its 128-byte record.
inline std::string registroDe(const std::string& linea) {
    std::string r = linea.substr(0, 128);
    r.resize(128, '\0');
    return r;
}

} // namespace prueba
