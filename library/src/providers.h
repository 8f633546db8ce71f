// Provider access: the directory and download pages, the provider exchange
// with the network's server, the start documents, and task control.
#pragma once

#include <cstdint>
#include <string>

#include "frame.h"

namespace mirasol {

// Installation directory + "\" + file name.
std::string rutaFicheroTrabajo(const char* fichero);
bool consultarProveedor(const char* peticion, const std::string& rutaArranque,
                        const std::string& rutaDns);
MirasolTarea abrirDocumentoArranque(const std::string& rutaArranque, const char* ejecutable,
                                    int32_t navegador, int32_t metodo);

} // namespace mirasol
