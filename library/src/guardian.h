// The guardian: a small process of the library, started at initialisation,
// that does what a fault asks for (the box, the restores of the unload
// sequence) where that is safe; and what passes between it and the library.
#pragma once

#include <cstddef>

namespace mirasol {

// What passes between the library and its guardian: one message per
// datagram of a SOCK_SEQPACKET pair, a command byte and its data.
namespace guardian {
inline constexpr const char* PROGRAMA = "mslguard.exe";
inline constexpr int DESCRIPTOR = 3;     // the guardian's end of the pair
inline constexpr char MAQUINA = 'R';     // host path of the machine folder
inline constexpr char TITULO = 'T';      // the application title (Windows-1252)
inline constexpr char VENTANA = 'V';     // 4 bytes: the main window
inline constexpr char TAREA_MODAL = 'M'; // 4 bytes: process id, 0 none
inline constexpr char FALLO = 'F';       // an unhandled fault: act, then answer HECHO
inline constexpr char FIN = 'X';         // clean unload: end without acting
inline constexpr char HECHO = 'A';       // the guardian's answer to FALLO
inline constexpr size_t MAXIMO_MENSAJE = 8192;
// The program that shows the guardian's box on the display (beside it).
inline constexpr const char* PROGRAMA_CAJAS = "mslcaja.exe";
// Names a file where the guardian records its boxes instead of showing
// them (caption, text, style and owner, each followed by a NUL); the tests'
// way to see them.
inline constexpr const char* VARIABLE_GUION = "MIRASOL_GUARDIAN_CAJAS";
// Names a file: while it exists, a box recorded that way stays open (at most
// as long as a box may), as one the user has not closed yet.
inline constexpr const char* VARIABLE_CAJA_ABIERTA = "MIRASOL_GUARDIAN_CAJA_ABIERTA";

// The guardian's work on descriptor `fd`: returns when the watched process
// has ended or unloaded the library. The guardian program's whole body.
int vigilar(int fd);
} // namespace guardian

} // namespace mirasol
