// Provider access: the directory and download pages, the provider exchange
// with the network's server, the start documents, and task control.
#pragma once

#include "frame.h"

#include <cstdint>
#include <string>

namespace mirasol {

// Installation directory + "\" + file name.
std::string rutaFicheroTrabajo(const char* fichero);
bool consultarProveedor(const char* peticion, const std::string& rutaArranque,
                        const std::string& rutaDns);
MirasolTarea abrirDocumentoArranque(const std::string& rutaArranque, const char* ejecutable,
                                    int32_t navegador, int32_t metodo);
// A work file as text (CR LF read as LF): at most `maximo` characters, all
// of it for 0.
bool leerFicheroTrabajo(const std::string& ruta, size_t maximo, std::string* texto);

} // namespace mirasol
