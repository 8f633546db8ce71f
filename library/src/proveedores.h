// Provider access: the directory and download pages, the provider exchange
// with the network's server, the start documents, and task control.
#pragma once

#include "marco.h"
#include "platform/process.h"

#include <cstdint>
#include <memory>
#include <string>

namespace mirasol {

// ---- tasks: descriptors are numbers of the library's table, never 0
// The process id of a task (its first thread's id too), 0 when unknown.
uint32_t procesoTarea(MirasolTarea tarea);
// A descriptor for a program already started (the start documents' tasks).
MirasolTarea registrarTarea(std::unique_ptr<platform::process::Process> proceso);
// Forgets every task (the programs run on); at the library's unload.
void liberarTablaTareas();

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
