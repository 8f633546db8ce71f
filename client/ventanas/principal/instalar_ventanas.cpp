// The program's windows for the core beneath them (nucleo/ventanas.h), made
// of Qt widgets: the topmost window as the owner of boxes and dialogs, the
// screen's pointer over the program's windows, the country dialog, the
// please-wait window, the display's depth, the icon panel brought up to
// date and the line services' wait window.
#include "principal/instalar_ventanas.h"

#include "comun/ventanas_qt.h"
#include "dialogos/form_def_conexion.h"
#include "dialogos/frm_aviso_llamada_espera.h"
#include "dialogos/frm_espera.h"
#include "dialogos/frm_localizacion.h"
#include "nucleo/cpi.h"
#include "nucleo/fin_sesion.h"
#include "nucleo/ventanas.h"
#include "principal/form_arranque.h"
#include "qtadapter/adapter.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <unistd.h>

namespace cliente {
namespace {

class VentanasQt : public Ventanas {
public:
    platform::window::Hwnd propietario() override { return ManejadorDe(VentanaPropietaria()); }
    std::string titulo() override {
        QWidget* principal = ventanaPrincipal();
        return principal ? maquina(principal->windowTitle()) : std::string("Mirasol");
    }
    // On X11 the WM_CLASS of the program's windows (the application's
    // name, mslvent.cpp), elsewhere the form's class.
    std::string claseVentana() override {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            return NOMBRE_APLICACION;
        return "cliente::FormArranque";
    }
    void mostrarPuntero(int codigo) override { MostrarPunteroPantalla(codigo); }
    std::string elegirPais() override { return ElegirPais(); }
    void abrirEspera(const std::string& texto) override {
        FijarTextoEspera(deMaquina(texto));
        AbrirEspera();
    }
    void cerrarEspera() override {
        if (EsperaAbierta())
            CerrarEspera();
    }
    void esperar(int ms) override {
        QElapsedTimer reloj;
        reloj.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        } while (reloj.elapsed() < ms);
    }
    int profundidad() override {
        QWidget* ventana = formArranque();
        QScreen* pantalla =
            ventana && ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
        return pantalla ? pantalla->depth() : 24;
    }
    void iconosCambiados() override {
        if (FormArranque* f = formArranque())
            f->SeguirAlmacen();
    }
    void marcarCodigo(const std::string& codigo, const std::string& texto) override {
        MarcarConAviso(codigo, deMaquina(texto));
    }
};

// After the session's end, a dialog shown counts as cancelled as soon as its
// own loop runs.
class RechazoDeDialogos : public QObject {
public:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (evento->type() == QEvent::Show)
            if (auto* dialogo = qobject_cast<QDialog*>(objeto))
                QMetaObject::invokeMethod(dialogo, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

// The menu and every dialog open count as cancelled, and so does any dialog
// shown from now on; then the program's own ending runs from the loop.
void terminarPorFinSesion() {
    static RechazoDeDialogos rechazo;
    static bool instalado = false;
    if (!instalado) {
        instalado = true;
        qApp->installEventFilter(&rechazo);
    }
    while (QWidget* menu = QApplication::activePopupWidget())
        if (!menu->close())
            break;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialogo = qobject_cast<QDialog*>(w); dialogo && dialogo->isVisible())
            dialogo->reject();
    // From the loop, once the dialogs' own loops have ended.
    if (alFinSesion)
        QTimer::singleShot(0, qApp, [] {
            if (alFinSesion)
                alFinSesion();
        });
}

} // namespace

std::function<void()> alFinSesion;

void VigilarFinEnVentanas() {
    static QSocketNotifier* vigia = nullptr;
    int tubo = DescriptorFinSesion();
    if (vigia || tubo < 0)
        return;
    vigia = new QSocketNotifier(tubo, QSocketNotifier::Read, qApp);
    QObject::connect(vigia, &QSocketNotifier::activated, qApp, [tubo] {
        char bytes[16];
        while (::read(tubo, bytes, sizeof bytes) > 0) {
        }
        static bool terminando = false;
        if (terminando)
            return;
        terminando = true;
        terminarPorFinSesion();
    });
}

void InstalarVentanas() {
    static VentanasQt qt;
    FijarVentanas(&qt);
    if (!mostrarAsistenteCPI)
        mostrarAsistenteCPI = [](const ValoresAsistente& v) {
            MostrarAsistente(PROPOSITO_INSTALAR_CPI, {},
                             DatosCPI{v.nombre, v.identidad, v.clave, v.icono});
        };
}

} // namespace cliente
