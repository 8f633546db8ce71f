// The main window as every window's owner, the pointer shapes, the
// screen's pointer and the boxes with the user interface's texts.
#include "comun/ventanas_qt.h"

#include "qtadapter/adapter.h"
#include "qtadapter/file_dialog.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace cliente {
namespace {

QPointer<QWidget> principal;

// The screen's pointer. Qt's override cursor stands for it while no dialog
// of the machine is open; it would show over such a dialog as well, so
// then each other window of the program shows it as its own window's
// pointer instead (the dialog blocks them, and a blocked window takes no
// pointer of its widgets meanwhile).
class PunteroPantallaQt : public QObject {
public:
    PunteroPantallaQt() { qApp->installEventFilter(this); }

    void mostrar(int codigo) {
        codigo_ = codigo;
        aplicar(nullptr);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        const QEvent::Type tipo = evento->type();
        if ((tipo == QEvent::Show || tipo == QEvent::Hide) && objeto->isWidgetType()) {
            auto* w = static_cast<QWidget*>(objeto);
            if (w->isWindow() && DialogoDeLaMaquina(w))
                aplicar(tipo == QEvent::Hide ? w : nullptr);
        }
        return false;
    }

private:
    // `saliente`: a dialog of the machine that is being hidden.
    void aplicar(const QWidget* saliente) {
        if (sobrepuesto_) {
            QGuiApplication::restoreOverrideCursor();
            sobrepuesto_ = false;
        }
        for (const QPointer<QWidget>& w : propias_)
            if (w && w->windowHandle())
                devolver(w);
        propias_.clear();
        if (codigo_ == PUNTERO_DEFECTO)
            return;
        const QCursor puntero(static_cast<Qt::CursorShape>(formaPuntero(codigo_)));
        const QWidgetList ventanas = QApplication::topLevelWidgets();
        bool dialogoAbierto = false;
        for (const QWidget* w : ventanas)
            dialogoAbierto |= w != saliente && w->isVisible() && DialogoDeLaMaquina(w);
        if (!dialogoAbierto) {
            QGuiApplication::setOverrideCursor(puntero);
            sobrepuesto_ = true;
            return;
        }
        for (QWidget* w : ventanas) {
            if (!w->isVisible() || DialogoDeLaMaquina(w) || !w->windowHandle())
                continue;
            w->windowHandle()->setCursor(puntero);
            propias_.append(w);
        }
    }

    // The window's pointer back to its widget's own (the arrow when it has
    // none set, as the toolkit shows it; no pointer at all would show the
    // screen's background one until the mouse crosses a control).
    static void devolver(QWidget* w) { w->windowHandle()->setCursor(w->cursor()); }

    int codigo_ = PUNTERO_DEFECTO;
    bool sobrepuesto_ = false;
    QList<QPointer<QWidget>> propias_; // the windows that show it as their own
};

} // namespace

void fijarVentanaPrincipal(QWidget* ventana) {
    principal = ventana;
}

QWidget* ventanaPrincipal() {
    return principal;
}

QWidget* VentanaPropietaria() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible())
        return modal;
    QWidget* activa = QApplication::activeWindow();
    if (activa && activa->isVisible() && activa->isWindow())
        return activa;
    return principal;
}

platform::window::Hwnd ManejadorDe(QWidget* ventana) {
    if (!ventana)
        return 0;
    for (QObject* hijo : ventana->children())
        if (auto* w = qobject_cast<qtadapter::Window*>(hijo))
            return w->handle();
    // A window registers once it is shown, with its flags made: changing
    // them later makes the toolkit another native window.
    if (!ventana->isVisible())
        return 0;
    return (new qtadapter::Window(ventana))->handle();
}

bool DialogoDeLaMaquina(const QWidget* ventana) {
    return qobject_cast<const QMessageBox*>(ventana) ||
           qobject_cast<const qtadapter::FileDialog*>(ventana);
}

void MostrarPunteroPantalla(int codigo) {
    static QPointer<PunteroPantallaQt> puntero;
    if (!puntero) {
        if (codigo == PUNTERO_DEFECTO)
            return;
        puntero = new PunteroPantallaQt;
        puntero->setParent(qApp);
    }
    puntero->mostrar(codigo);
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
