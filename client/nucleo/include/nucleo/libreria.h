// The one loaded mirasol.dll of the process, reached by every form through
// its exports (the session core's loader, sesion/biblioteca.h).
#pragma once

#include "biblioteca.h"

#include <string>

namespace cliente {

// Loads the machine's installed library once; later calls give the first
// result. False, with the reason (UTF-8) in `error`, when the library or
// one of its exports is missing.
bool cargarBiblioteca(std::string* error = nullptr);
bool bibliotecaCargada();

// The exports; every member is null until cargarBiblioteca succeeded.
const sesion::Biblioteca& biblioteca();

// The export's text copied without terminator into a buffer of 512 blanks,
// trimmed (the form vbObtenerDirectorioMirasol and the command exports use).
std::string recortarBlancos(const char* buffer, size_t tamano);

} // namespace cliente
