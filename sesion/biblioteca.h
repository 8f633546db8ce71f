// The loader of mirasol.dll: the library is loaded at run time and every
// export is looked up by name, as the user interface of the system does. The
// table has one caller per name of mirasol_exportados.h.
#pragma once

#include "mirasol.h"

#include <string>

namespace sesion {

struct Biblioteca {
#define MIRASOL_EXPORTADO(f) decltype(&::f) f = nullptr;
#include "mirasol_exportados.h"
#undef MIRASOL_EXPORTADO
};

// Loads the library (`ruta`, a Windows or host path; empty: the machine's
// installed one, HKLM ...\general "mirasol" + "mirasol.dll", else the
// mirasol.dll found on the program's search path) and looks up every export.
// False, with the reason in `error` (UTF-8), when the library or one of the
// exports is missing; `exportFaltante` then names the missing export (empty
// when the library itself could not be loaded).
bool cargarBiblioteca(const std::string& ruta, Biblioteca* b, std::string* error,
                      std::string* exportFaltante = nullptr);

} // namespace sesion
