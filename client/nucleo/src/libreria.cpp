// The process-wide loaded library.
#include "nucleo/libreria.h"

#include "platform/encoding.h"

namespace cliente {
namespace {

sesion::Biblioteca tabla;
bool intentada = false;
bool cargada = false;
std::string motivo;

} // namespace

bool cargarBiblioteca(std::string* error) {
    if (!intentada) {
        intentada = true;
        sesion::Biblioteca b;
        cargada = sesion::cargarBiblioteca({}, &b, &motivo);
        if (cargada)
            tabla = b;
    }
    if (error)
        *error = motivo;
    return cargada;
}

bool bibliotecaCargada() {
    return cargada;
}

const sesion::Biblioteca& biblioteca() {
    return tabla;
}

std::string recortarBlancos(const char* buffer, size_t tamano) {
    std::string_view t(buffer, tamano);
    t = t.substr(0, t.find('\0'));
    return std::string(platform::encoding::trimBlanks(t));
}

} // namespace cliente
