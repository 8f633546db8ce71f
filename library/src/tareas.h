// Task control: the library's table of started programs, whose descriptors
// the exports hand out.
#pragma once

#include "mirasol.h"
#include "platform/process.h"

#include <cstdint>
#include <memory>

namespace mirasol {

// Descriptors are numbers of the library's table, never 0.
// The process id of a task (its first thread's id too), 0 when unknown.
uint32_t procesoTarea(MirasolTarea tarea);
// A descriptor for a program already started (the start documents' tasks).
MirasolTarea registrarTarea(std::unique_ptr<platform::process::Process> proceso);
// CrearTarea for a command line that outside data names (a provider's start
// document): only a program installed in the machine runs, never a host
// program (platform::process::StartOptions::machineProgram); 0 otherwise.
MirasolTarea crearTareaDeLaMaquina(const char* orden);
// Forgets every task (the programs run on); at the library's unload.
void liberarTablaTareas();

// The modal task: set only while the modem control panel runs. The guardian
// is told of its process, to end it on a fault.
void fijarTareaModal(MirasolTarea tarea);
void quitarTareaModal();
MirasolTarea tareaModal();

} // namespace mirasol
