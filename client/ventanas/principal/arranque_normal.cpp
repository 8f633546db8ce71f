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
#include "nucleo/pais.h"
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

bool ArranqueNormal(FormArranque* ventana, int* codigo) {
    // A start that gives up fails; the hand-over to the running instance and
    // the session's end do not (the latter ends as a user's leaving does).
    *codigo = SALIDA_FALLO;
    ventana->nombreLogotipo = "msl.bmp";
    if (OtraInstancia()) {
        cargarBiblioteca();
        TraerOtraInstancia(ventana);
        *codigo = SALIDA_BIEN;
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
    int arranque = b.iniciarEx(maquina(ventana->windowTitle()).c_str(), ventana->hwnd());
    // A session that ends while the start asks something ends the start.
    auto finSesion = [codigo] {
        if (!FinSesionPedido())
            return false;
        *codigo = SALIDA_BIEN;
        return true;
    };
    if (finSesion() || !Configurar() || finSesion())
        return false;
    if (!ReaccionarCodigo(arranque) || finSesion())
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
    if (finSesion()) {
        CerrarDiario();
        biblioteca().vbCerrarDiarioSesiones();
        return false;
    }
    ventana->show();
    *codigo = SALIDA_BIEN;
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
    if (!ArranqueNormal(ventana, codigo)) {
        delete ventana;
        return false;
    }
    return true;
}

namespace {

int codigoTerminacion = SALIDA_BIEN;

// The program's end at once (TerminarPrograma) with its windows: the start
// unwinds to Arrancar, a run leaves its event loop; either way the process
// then ends as from main, with the toolkit taken down in order (an exit
// from inside it would not).
void terminarConVentanas(int codigo) {
    codigoTerminacion = codigo;
    QCoreApplication::exit(codigo);
}

} // namespace

int Arrancar(const QStringList& argumentos) {
    FijarTerminacion(terminarConVentanas);
    int codigo = SALIDA_BIEN;
    if (IniciarPrograma(argumentos, &codigo))
        codigo = QApplication::exec();
    return ProgramaTerminado() ? codigoTerminacion : codigo;
}

} // namespace cliente
