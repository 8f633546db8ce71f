// What every window of the program shares: the main window as the owner of
// the boxes and dialogs (the Qt windows themselves are installed by
// principal/instalar_ventanas.h), the Qt shape of a pointer code, and the
// message boxes with a text of the user interface.
#pragma once

#include "comun/textos_interfaz.h"
#include "nucleo/mensajes.h"

#include <QString>

class QWidget;

namespace cliente {

// The main window: owner of the boxes and dialogs and source of their
// caption. Set by the main window when it is created.
void fijarVentanaPrincipal(QWidget* ventana);
QWidget* ventanaPrincipal();

// The Qt cursor shape of a pointer code.
int formaPuntero(int codigo);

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
