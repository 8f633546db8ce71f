// The program's windows for the modules beneath them (ventanas.h), made of
// Qt widgets: the main window as the owner of boxes and dialogs, the
// screen's pointer as Qt's override cursor, the country dialog, the
// please-wait window, the display's depth and the icon panel brought up to
// date. And the message boxes with the user interface's texts.
#pragma once

#include "comun/textos_interfaz.h"
#include "nucleo/mensajes.h"

#include <QString>

class QWidget;

namespace cliente {

// Installs the Qt windows (once; again after FijarVentanas(nullptr)). The
// QApplication exists.
void InstalarVentanas();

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
