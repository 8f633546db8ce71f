/*
 * Turns the main window's requests and timer ticks into calls on the session core, and the core's
 * reports back into changes of the window. A connect request goes through the choice of the
 * connection, the browser check and the dial; progress then comes back through the observer
 * methods, above all estadoCambiado. Hanging up is spread over timer ticks: estadoCambiado starts
 * the disconnection timer and pasoDesconexion stops it once the core says the work is done. The
 * flag salir_ links these steps: when it is set, the end of a disconnection also ends the program.
 */
#include "principal/flujo_conexion.h"

#include "comun/textos_interfaz.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_espera.h"
#include "nucleo/diario.h"
#include "nucleo/libreria.h"
#include "nucleo/navegadores.h"
#include "nucleo/registro.h"
#include "platform/files.h"
#include "principal/form_arranque.h"

#include <QAction>
#include <QCoreApplication>

namespace cliente {

namespace {

const char* const FIN_CONEXION = "Esto finalizará su conexión con Mirasol.";

// The session core's message as the window's box shows it: lines joined by CR.
QString texto(const sesion::Mensaje& m) {
    QString t;
    for (const auto& l : m.lineas) {
        // The separator depends on the text gathered so far, so lines A and B give A, CR, B with
        // no CR at either end.
        if (!t.isEmpty())
            t += QChar('\r');
        t += deMaquina(l);
    }
    return t;
}

} // namespace

// ---- the workflow

FlujoConexion::FlujoConexion(FormArranque& ventana)
    : QObject(&ventana), f_(ventana), conexion_(biblioteca(), *this, ventana.hwnd()) {
    connect(&f_, &FormArranque::conectarPedido, this,
            [this](const QString& nombre) { Conectar(maquina(nombre)); });
    connect(&f_, &FormArranque::desconectarPedido, this, [this] {
        // The question is asked here and not in Desconectar, because Salir asks its own and
        // FinSesion must not ask at all.
        if (MensajeConfirmacion(QString::fromUtf8(FIN_CONEXION)) == BOTON_ACEPTAR)
            Desconectar(sesion::ACCION_DESCONEXION);
    });
    connect(&f_, &FormArranque::sondeoConexion, this, [this] {
        if (conexion_.estado() == sesion::Estado::CONECTANDO ||
            conexion_.estado() == sesion::Estado::CONECTADO)
            f_.ActualizarContador();
        // The core is told whether the log is open before it is polled, as Conectar and
        // Desconectar also do before they act. This and the poll run on every tick, whatever the
        // state; only the time display depends on it.
        conexion_.anotarEnDiario(DiarioAbierto());
        conexion_.sondear();
    });
    connect(&f_, &FormArranque::sondeoDesconexion, this, [this] { pasoDesconexion(); });
    // Replaces the window's default exit, which ends the program at once; closeEvent comes through
    // here too.
    f_.procedimientoSalida = [this] { Salir(); };
    terminar = [](int codigo) { QCoreApplication::exit(codigo); };
}

// Returns whether to go on connecting: true with an installed active browser, or when the user
// agrees to connect without one.
bool FlujoConexion::comprobarNavegador() {
    std::string activo = ObtenerNavegadorActivo();
    if (activo.empty() || !NavegadorInstalado(activo)) {
        std::string pregunta = activo.empty()
                                   ? lineas({"No hay definido ningún navegador activo."_cp1252,
                                             "¿Desea configurar uno antes de conectar?"_cp1252})
                                   : lineas({"No se encuentra el navegador activo.",
                                             "Probablemente, ha sido desinstalado.",
                                             "¿Desea configurar uno antes de conectar?"_cp1252});
        if (MensajePregunta(pregunta) == BOTON_SI) {
            MensajeAviso(lineas({"Para configurar un navegador, selecciónelo"_cp1252,
                                 "en la lista inferior del siguiente diálogo"_cp1252,
                                 "y pulse el botón Configurar."_cp1252}));
            if (configurarNavegadores)
                configurarNavegadores();
        }
    }
    // Read again because the dialog may have changed it. Answering no to the first question also
    // arrives here, so with no browser set the user gets the second question, and that answer
    // decides.
    activo = ObtenerNavegadorActivo();
    if (!activo.empty() && NavegadorInstalado(activo))
        return true;
    return MensajePregunta(lineas({"Mirasol no tiene configurado ningún navegador. Esto"_cp1252,
                                   "le impedirá acceder a cualquier CPI que suministre"_cp1252,
                                   "páginas WWW y a la mayoría de los lugares de "
                                   "Internet."_cp1252,
                                   "¿Desea establecer la conexión de todas "
                                   "formas?"_cp1252})) == BOTON_SI;
}

void FlujoConexion::Conectar(const std::string& nombre) {
    conexion_.anotarEnDiario(DiarioAbierto());
    auto datos = conexion_.elegir(nombre);
    if (!datos) {
        // Both failures, no connection data and a call that did not start, end in falloAlIniciar.
        // A refusal at the browser check returns without it; llamar, which switches the line
        // services off, has not run by then.
        conexion_.falloAlIniciar();
        return;
    }
    if (!comprobarNavegador())
        return;
    if (!llamar(datos->telefono))
        conexion_.falloAlIniciar();
}

// Starts the call; false when the attempt failed (the failure message and
// the line services' reactivation follow). A corrupt special number shows
// its own message and counts as handled.
bool FlujoConexion::llamar(const std::string& telefono) {
    const auto& b = biblioteca();
    std::optional<NumeroEspecial> especial;
    // Without a decoder every number is dialled as an ordinary one.
    if (decodificarNumero)
        especial = decodificarNumero(telefono);
    if (!especial) {
        if (desactivarServicios)
            desactivarServicios();
        return conexion_.iniciarLlamada();
    }
    // Tested before the line services are switched off, so returning true here leaves nothing to
    // reactivate.
    if (especial->tipo != 1) {
        MensajeError(lineas({"Los datos de la conexión seleccionada"_cp1252,
                             "están corruptos. Es aconsejable que"_cp1252,
                             "borre dicha conexión y vuelva a crearla."_cp1252}));
        return true;
    }
    if (desactivarServicios)
        desactivarServicios();
    bool espera = esperaModemUltramar && esperaModemUltramar();
    const char* inicializacion = espera ? "X4S6=45S11=255" : "S8=2S11=255S7=20";
    // Only a result of 1 goes on to the dial; any other makes the attempt fail, and Conectar
    // reports it.
    if (b.vbModificarIniciacionModem(inicializacion) != 1)
        return false;
    if (conexion_.iniciarLlamada(especial->marcacion))
        return true;
    // Undoes the modem string set above, since the call did not start. After a successful start
    // this method leaves it in place.
    b.vbRestaurarIniciacionModem();
    return false;
}

void FlujoConexion::Desconectar(const char* accion) {
    conexion_.anotarEnDiario(DiarioAbierto());
    // With no connection there is no later timer step to complete a pending exit, so it is
    // completed here.
    if (conexion_.estado() == sesion::Estado::NO_CONECTADO) {
        conexion_.desconectar(accion);
        if (salir_)
            terminarPrograma();
        return;
    }
    conexion_.desconectar(accion);
}

// Runs on each tick of TemporizadorDesconexion; false from the core means the hang-up is still
// under way and the timer keeps running.
void FlujoConexion::pasoDesconexion() {
    if (!conexion_.pasoDesconexion())
        return;
    f_.TemporizadorDesconexion->stop();
    if (salir_)
        terminarPrograma();
}

void FlujoConexion::terminarPrograma() {
    if (DiarioAbierto())
        CerrarDiario();
    biblioteca().vbCerrarDiarioSesiones();
    CerrarEspera();
    // Comes last, after the logs and the wait box are closed. The default only asks the event loop
    // to stop, so control still returns to the caller.
    if (terminar)
        terminar(0);
}

void FlujoConexion::Salir() {
    switch (conexion_.estado()) {
    case sesion::Estado::CONECTANDO:
    case sesion::Estado::CONECTADO:
        if (MensajeConfirmacion(QString::fromUtf8(FIN_CONEXION)) != BOTON_ACEPTAR)
            return;
        // Set before the call because Desconectar reads it at once if the state has become
        // NO_CONECTADO, for instance while the question was on screen. Cancelling the question
        // leaves it unset.
        salir_ = true;
        Desconectar(sesion::ACCION_DESCONEXION);
        return;
    case sesion::Estado::DESCONECTANDO:
        // The hang-up is already running, so noting the exit is enough: pasoDesconexion ends the
        // program when it finishes. Until then the window takes no input, and terminarPrograma
        // closes the wait box.
        salir_ = true;
        FijarTextoEspera(QString::fromUtf8("Se está finalizando la conexión con Mirasol."));
        AbrirEspera();
        f_.setEnabled(false);
        return;
    case sesion::Estado::NO_CONECTADO:
        // Leaving while idle ends at once, with no entry in the log.
        f_.hide();
        if (terminar)
            terminar(0);
        return;
    }
}

void FlujoConexion::FinSesion() {
    // Set ahead of the switch so that a disconnection already in progress, which needs no other
    // action here, ends the program too.
    salir_ = true;
    switch (conexion_.estado()) {
    case sesion::Estado::CONECTANDO:
    case sesion::Estado::CONECTADO:
        Desconectar(sesion::ACCION_DESCONEXION);
        return;
    case sesion::Estado::DESCONECTANDO:
        return;
    case sesion::Estado::NO_CONECTADO:
        f_.hide();
        terminarPrograma();
        return;
    }
}

// ---- what the connection reports

void FlujoConexion::estadoCambiado(sesion::Estado estado) {
    switch (estado) {
    case sesion::Estado::CONECTANDO:
        f_.PrepararInterfaz(false);
        f_.MostrarEstado(2);
        return;
    case sesion::Estado::CONECTADO:
        f_.MostrarEstado(3);
        f_.FijarCursor(0);
        return;
    case sesion::Estado::DESCONECTANDO:
        FijarPunteroPantalla(PUNTERO_DEFECTO);
        f_.FijarCursor(2);
        f_.MenuDesconectar->setEnabled(false);
        f_.MostrarBarra(4);
        f_.MostrarEstado(4);
        // These ticks drive pasoDesconexion; without them the hang-up would not be completed and
        // an exit waiting on salir_ would never happen.
        f_.TemporizadorDesconexion->start();
        return;
    case sesion::Estado::NO_CONECTADO:
        f_.MostrarEstado(1);
        FijarPunteroPantalla(PUNTERO_DEFECTO);
        f_.PrepararInterfaz(true);
        return;
    }
}

void FlujoConexion::tiempoIniciado(bool cuentaAtras, uint32_t segundos) {
    // The hours are passed as 0 and the minutes are not reduced: 4000 seconds go in as 66 minutes
    // and 40 seconds.
    if (cuentaAtras)
        f_.IniciarContador(1, QStringLiteral("Tiempo pendiente:"), 0, segundos / 60, segundos % 60);
    else
        f_.IniciarContador(0, QString::fromUtf8("Tiempo conexión:"), 0, 0, 0);
}

void FlujoConexion::tiempoDetenido() {
    f_.DetenerContador();
}

void FlujoConexion::error(const sesion::Mensaje& m) {
    MensajeError(texto(m));
}

bool FlujoConexion::pregunta(const sesion::Mensaje& m) {
    return MensajePregunta(texto(m)) == BOTON_SI;
}

void FlujoConexion::anotado() {
    AvisarVisor();
}

void FlujoConexion::lineaLiberada() {
    // Counterpart of desactivarServicios in llamar; either hook may be empty.
    if (activarServicios)
        activarServicios();
}

} // namespace cliente
