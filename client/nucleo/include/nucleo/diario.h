// The session-log module of the program: whether connections are recorded,
// the entries the program writes, and the viewer's repaint request. The log
// file itself is the library's.
#pragma once

#include <functional>
#include <string>

namespace cliente {

// Opens the log with the stored size limit and starts or stops recording as
// the preferences say (OpcionActivar). False, after the open error, when
// recording is wanted and the log cannot be opened.
bool AbrirDiario();
// Stops recording, writing "Cierre del diario de sesiones" first when it was on.
void CerrarDiario();
// Empties the log (its result is not looked at).
void VaciarDiario();
// Asks the viewer to repaint.
void AvisarVisor();
// Whether recording is on.
bool DiarioAbierto();
// The error box of a session log that cannot be opened (also shown by the
// preferences dialog when the log's size cannot be had).
void MensajeErrorDiario();

// The viewer's paint request (set by the viewer when it exists) and the
// main window's MenuDiario state (set by the main window).
extern std::function<void()> avisoVisor;
extern std::function<void(bool)> habilitarMenuDiario;

} // namespace cliente
