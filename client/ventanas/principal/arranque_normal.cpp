// The normal start of mirasol.exe to its idle main window.
#include "principal/arranque_normal.h"

#include "comun/ventanas_qt.h"
#include "dialogos/frm_diario1.h"
#include "dialogos/frm_naveg.h"
#include "dialogos/frm_preferencias.h"
#include "nucleo/cpi.h"
#include "nucleo/diario.h"
#include "nucleo/fin_sesion.h"
#include "nucleo/libreria.h"
#include "nucleo/rutas.h"
#include "platform/registry.h"
#include "principal/comandos_conexion.h"
#include "principal/flujo_conexion.h"
#include "principal/form_arranque.h"
#include "principal/instalar_ventanas.h"

#include <QApplication>
#include <QPointer>

namespace cliente {

void TraerOtraInstancia(FormArranque* ventana) {
    std::string titulo = maquina(ventana->windowTitle());
    ventana->setWindowTitle(QString());
    TraerOtraInstancia(titulo, ventana->hwnd());
}

void ConectarVisorYPreferencias(FormArranque* ventana) {
    // A viewer that is not shown has nothing to redraw, and one shown later
    // reads the log whole: the viewer is made when it is first opened.
    avisoVisor = [] {
        if (VisorVisible())
            Visor()->solicitarRefresco();
    };
    ventana->diarioVisible = [] { return VisorVisible(); };
    QObject::connect(ventana, &FormArranque::diarioPedido, ventana, [](bool abrir) {
        if (abrir) {
            Visor()->show();
            Visor()->raise();
            Visor()->activateWindow();
            return;
        }
        CerrarVisor();
    });
    QObject::connect(ventana, &FormArranque::preferenciasPedidas, ventana, [ventana] {
        FijarMascaraPreferencias(0);
        MostrarPreferencias(ventana);
    });
}

bool ArranqueNormal(FormArranque* ventana) {
    ventana->nombreLogotipo = "msl.bmp";
    if (OtraInstancia()) {
        cargarBiblioteca();
        TraerOtraInstancia(ventana);
        return false;
    }
    // The start's many registry reads share one read of the store, up to the
    // window shown (a box, a dialog or another program run meanwhile ends
    // it, so that what they change is seen).
    platform::registry::ReadSnapshot lectura;
    const auto& b = biblioteca();
    if (!cargarBiblioteca() || !b.iniciarEx) {
        ErrorBiblioteca();
        return false;
    }
    int codigo = b.iniciarEx(maquina(ventana->windowTitle()).c_str(), ventana->hwnd());
    // A session that ends while the start asks something ends the start.
    if (FinSesionPedido() || !Configurar() || FinSesionPedido())
        return false;
    if (!ReaccionarCodigo(codigo) || FinSesionPedido())
        return false;
    FijarFicheroAyuda(DirectorioPrograma() + "mslgr.hlp");
    ventana->Componer();
    ventana->CargarLogotipo();
    // Size and place from the logo, the idle state, the connection count,
    // pointer mode 0 and the clock shown once.
    ventana->PrepararInicio();
    // The connection workflow (owned by the window) with the line services
    // and the international access, and the connection commands; the
    // browser dialog and the menu's CPI installation.
    auto* flujo = new FlujoConexion(*ventana);
    EnlazarFlujoConexion(*flujo);
    alFinSesion = [flujo = QPointer<FlujoConexion>(flujo)] {
        if (flujo)
            flujo->FinSesion();
    };
    ConectarComandosConexion(ventana);
    IniciarTablasNavegadores();
    flujo->configurarNavegadores = [ventana] { MostrarNavegadores(ventana); };
    QObject::connect(ventana, &FormArranque::navegadoresPedido, ventana,
                     [ventana] { MostrarNavegadores(ventana); });
    QObject::connect(ventana, &FormArranque::instalarCPIPedido, ventana, [] { MenuInstalarCPI(); });
    habilitarMenuDiario = [ventana](bool si) { ventana->MenuDiario->setEnabled(si); };
    ConectarVisorYPreferencias(ventana);
    if (!AbrirDiario())
        MensajeError(
            lineas({"No se ha podido abrir el diario de sesiones.",
                    "Intente arrancar la aplicación nuevamente o"_cp1252, "reiniciar Windows."}));
    if (FinSesionPedido()) {
        CerrarDiario();
        biblioteca().vbCerrarDiarioSesiones();
        return false;
    }
    ventana->show();
    return true;
}

bool IniciarPrograma(const QStringList& argumentos, int* codigo) {
    *codigo = SALIDA_BIEN;
    InstalarVentanas();
    OrdenArranque orden = LeerOrden(maquina(argumentos.join(QLatin1Char(' '))));
    if (orden.cpi) {
        *codigo = ModoCpi(orden);
        return false;
    }
    // Composed once the library is started and the configuration is
    // current: by then the fonts are read.
    auto* ventana = new FormArranque(nullptr, false);
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    if (!ArranqueNormal(ventana)) {
        delete ventana;
        return false;
    }
    return true;
}

int Arrancar(const QStringList& argumentos) {
    int codigo = SALIDA_BIEN;
    if (!IniciarPrograma(argumentos, &codigo))
        return codigo;
    return QApplication::exec();
}

} // namespace cliente
