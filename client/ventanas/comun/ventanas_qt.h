// What every window of the program shares: the main window as the owner of
// the boxes and dialogs (the Qt windows themselves are installed by
// principal/instalar_ventanas.h), the Qt shape of a pointer code, the
// screen's pointer over the program's windows, and the message boxes with a
// text of the user interface.
#pragma once

#include "comun/textos_interfaz.h"
#include "nucleo/mensajes.h"
#include "platform/window.h"

#include <QString>

class QWidget;

namespace cliente {

// The application's name, whatever path started the program: the class
// (WM_CLASS) of every window of it, by which a second start finds the
// first one's main window, and the desktop entry's StartupWMClass.
inline constexpr char NOMBRE_APLICACION[] = "mirasol";

// The main window: owner of the boxes and dialogs and source of their
// caption. Set by the main window when it is created.
void fijarVentanaPrincipal(QWidget* ventana);
QWidget* ventanaPrincipal();

// The window that owns the program's boxes and dialogs now: the topmost
// modal window (a dialog that is open, or a box over it), else the
// program's active window, else the main window. A box owned by the main
// window while a dialog is open would bring the main window up over the
// dialog.
QWidget* VentanaPropietaria();
// The platform handle of a top-level window: that of its registration with
// the platform's window layer (the main window's is made with it), or one
// made for a shown window on first need; 0 for none.
platform::window::Hwnd ManejadorDe(QWidget* ventana);

// The Qt cursor shape of a pointer code.
int formaPuntero(int codigo);

// Shows the screen's pointer (a PUNTERO_ code of mensajes.h) over every
// window of the program. The machine's own dialogs (its message boxes and
// its file dialog) are not the program's: while one is open it keeps its
// own pointer, and the windows it blocks show the screen's.
void MostrarPunteroPantalla(int codigo);
// Whether `ventana` is one of the machine's own dialogs.
bool DialogoDeLaMaquina(const QWidget* ventana);

// The boxes of mensajes.h with a text of the user interface.
inline int MensajeError(const QString& texto) {
    return MensajeError(maquina(texto));
}
inline int MensajeConfirmacion(const QString& texto) {
    return MensajeConfirmacion(maquina(texto));
}
inline int MensajeAviso(const QString& texto) {
    return MensajeAviso(maquina(texto));
}
inline int MensajePregunta(const QString& texto) {
    return MensajePregunta(maquina(texto));
}

} // namespace cliente
