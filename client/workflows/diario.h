// The session-log module of the program: the log opened as the preferences
// say, with the recording flag that decides whether entries are written.
#pragma once

#include <string>

namespace cliente {

// Opens the log with the preferences' limit (OpcionTamaño, Tamaño) and
// starts or stops recording (OpcionActivar), writing "Apertura del diario
// de sesiones" when recording starts. False, after the log's error box,
// when recording is wanted and the log cannot be opened.
bool AbrirDiario();
// Writes "Cierre del diario de sesiones" when recording, and stops.
void CerrarDiario();
// One entry (action, information) while recording; an empty action writes
// nothing.
void AnotarEnDiario(const std::string& accion, const std::string& informacion);
// Whether entries are being recorded.
bool DiarioAbierto();

} // namespace cliente
