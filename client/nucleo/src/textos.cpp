// Text helpers.
#include "nucleo/textos.h"

namespace cliente {
namespace {

// What SiguientePalabra has still to give.
std::string restoPalabras;

std::string sinBlancosIniciales(std::string_view t) {
    size_t i = t.find_first_not_of(' ');
    return i == std::string_view::npos ? std::string{} : std::string(t.substr(i));
}

} // namespace

std::string CortarEnCero(std::string_view texto) {
    return std::string(texto.substr(0, texto.find('\0')));
}

bool EsDigito(int codigo) {
    return (codigo >= '0' && codigo <= '9') || codigo == 8;
}

bool SoloDigitos(std::string_view texto) {
    for (char c : texto)
        if (!EsDigito(static_cast<unsigned char>(c)))
            return false;
    return true;
}

std::string SiguientePalabra(std::string* resto) {
    std::string palabra;
    size_t blanco = restoPalabras.find(' ');
    if (blanco == std::string::npos) {
        palabra = std::move(restoPalabras);
        restoPalabras.clear();
    } else {
        palabra = restoPalabras.substr(0, blanco);
        restoPalabras = sinBlancosIniciales(std::string_view(restoPalabras).substr(blanco + 1));
    }
    if (resto)
        *resto = restoPalabras;
    return palabra;
}

std::string SiguientePalabra(std::string_view texto, std::string* resto) {
    restoPalabras = sinBlancosIniciales(texto);
    return SiguientePalabra(resto);
}

Identidad PartesIdentidad(std::string_view identidad) {
    Identidad r;
    size_t arroba = identidad.find('@');
    if (arroba == std::string_view::npos) {
        r.proveedor = std::string(identidad);
        return r;
    }
    r.usuario = std::string(identidad.substr(0, arroba));
    std::string_view proveedor = identidad.substr(arroba + 1);
    size_t otra = proveedor.find('@');
    if (otra != std::string_view::npos) {
        r.extra = std::string(proveedor.substr(otra + 1));
        proveedor = proveedor.substr(0, otra);
    }
    r.proveedor = std::string(proveedor);
    return r;
}

std::string lineas(std::initializer_list<const char*> partes) {
    std::string r;
    for (const char* p : partes) {
        if (!r.empty())
            r += '\r';
        r += p;
    }
    return r;
}

} // namespace cliente
