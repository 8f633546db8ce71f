// The main window as every window's owner, the pointer shapes and the
// boxes with the user interface's texts.
#include "comun/ventanas_qt.h"

#include <QPointer>
#include <QWidget>

namespace cliente {
namespace {

QPointer<QWidget> principal;

} // namespace

void fijarVentanaPrincipal(QWidget* ventana) {
    principal = ventana;
}

QWidget* ventanaPrincipal() {
    return principal;
}

int formaPuntero(int codigo) {
    switch (codigo) {
    case PUNTERO_FLECHA:
        return Qt::ArrowCursor;
    case PUNTERO_TAMANO_HORIZONTAL:
        return Qt::SizeHorCursor;
    case PUNTERO_ESPERA:
        return Qt::WaitCursor;
    case PUNTERO_PROHIBIDO:
        return Qt::ForbiddenCursor;
    case PUNTERO_FLECHA_ESPERA:
        return Qt::BusyCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace cliente
