// The program's four message boxes, the open-file dialog, the screen's mouse
// pointer and the application help file. Boxes and the file dialog go
// through the machine's interaction provider; their owner and caption come
// from the main window (ventanas.h). Texts are Windows-1252.
#pragma once

#include <string>

namespace cliente {

// Button results.
inline constexpr int BOTON_ACEPTAR = 1;
inline constexpr int BOTON_CANCELAR = 2;
inline constexpr int BOTON_SI = 6;
inline constexpr int BOTON_NO = 7;

// Pointer codes of the program.
inline constexpr int PUNTERO_DEFECTO = 0;
inline constexpr int PUNTERO_FLECHA = 1;
inline constexpr int PUNTERO_TAMANO_HORIZONTAL = 9;
inline constexpr int PUNTERO_ESPERA = 11;
inline constexpr int PUNTERO_PROHIBIDO = 12;
inline constexpr int PUNTERO_FLECHA_ESPERA = 13;

// "<main window's caption>: <kind>" ("Mirasol" while there is no window).
std::string tituloCaja(const char* tipo);

// Lines of a text are joined with CR by the callers (lineas, textos.h).
int MensajeError(const std::string& texto);        // stop icon, OK
int MensajeConfirmacion(const std::string& texto); // information icon, OK and Cancel
int MensajeAviso(const std::string& texto);        // information icon, OK
int MensajePregunta(const std::string& texto);     // question icon, Yes and No

// The open-file dialog with the caller's OFN_ flags (platform/interaction.h;
// by default the file must exist and the current directory stays), opening
// at `directorioInicial` (the current drive's root when empty) with
// `fichero` offered: the chosen file's path; empty when nothing was chosen
// (Cancelar, or no dialog could be shown).
std::string ElegirFichero(const std::string& titulo, const std::string& filtro,
                          const std::string& directorioInicial = {},
                          const std::string& fichero = {}, int opciones = 4096 + 8);

// The screen's pointer (the application-wide pointer over every window).
int PunteroPantalla();
void FijarPunteroPantalla(int codigo);

// The application help file (program directory + "mslgr.hlp" after the
// start); switching gives the previous one.
const std::string& FicheroAyuda();
void FijarFicheroAyuda(const std::string& ruta);
std::string CambiarFicheroAyuda(const std::string& fichero);
void RestaurarFicheroAyuda(const std::string& anterior);

} // namespace cliente
