// The program's four message boxes, the open-file dialog, the screen's mouse
// pointer and the application help file. Boxes and the file dialog go
// through the machine's interaction provider.
#pragma once

#include <QString>
#include <string>

class QWidget;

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

// The main window: owner of the boxes and source of their caption. Set by
// the main window when it is created.
void fijarVentanaPrincipal(QWidget* ventana);
QWidget* ventanaPrincipal();
// "<main window's caption>: <kind>" ("Mirasol" while there is no window).
QString tituloCaja(const char* tipo);

// Lines of a text are joined with CR by the callers.
int MensajeError(const QString& texto);        // stop icon, OK
int MensajeConfirmacion(const QString& texto); // information icon, OK and Cancel
int MensajeAviso(const QString& texto);        // information icon, OK
int MensajePregunta(const QString& texto);     // question icon, Yes and No
// The lines joined with CR.
QString lineas(std::initializer_list<const char*> lineas);

// The open-file dialog: the chosen file's path; when cancelled the given
// file name; empty on any failure. Texts and paths are Windows-1252.
std::string ElegirFichero(const std::string& titulo, const std::string& filtro,
                          const std::string& directorioInicial = {},
                          const std::string& fichero = {}, int opciones = 4096 + 8);

// The screen's pointer (the application-wide pointer over every window).
int PunteroPantalla();
void FijarPunteroPantalla(int codigo);
// The Qt cursor shape of a pointer code.
int formaPuntero(int codigo);

// The application help file (program directory + "mslgr.hlp" after the
// start); switching gives the previous one.
const std::string& FicheroAyuda();
void FijarFicheroAyuda(const std::string& ruta);
std::string CambiarFicheroAyuda(const std::string& fichero);
void RestaurarFicheroAyuda(const std::string& anterior);

} // namespace cliente
