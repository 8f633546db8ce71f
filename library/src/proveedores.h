// Provider access: the provider exchange with the network's server, the
// start documents and the work files.
#pragma once

#include "mirasol.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace mirasol {

// Installation directory + "\" + file name.
std::string rutaFicheroTrabajo(const char* fichero);
bool consultarProveedor(const char* peticion, const std::string& rutaArranque,
                        const std::string& rutaDns);
MirasolTarea abrirDocumentoArranque(const std::string& rutaArranque, const char* ejecutable,
                                    int32_t navegador, int32_t metodo);
// What a start document asks for: a page of its own (valor: the page's
// lines), a page on the network (valor: its URL), the provider's application
// (valor: its command line, with its line end), or nothing.
struct DocumentoArranque {
    enum Tipo { NINGUNO, PAGINA_PROPIA, PAGINA_RED, APLICACION } tipo = NINGUNO;
    std::string valor;
};
DocumentoArranque analizarDocumento(std::string texto);
// A work file as text (CR LF read as LF): at most `maximo` characters, all
// of it for 0.
bool leerFicheroTrabajo(const std::string& ruta, size_t maximo, std::string* texto);

} // namespace mirasol
