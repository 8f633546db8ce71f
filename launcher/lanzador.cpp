/*
 * Starts the main program behind a splash window and stays until that program ends or the splash
 * is told to quit. iniciar creates the process held, shows the splash and stores its handle in a
 * registry value, where 0 stands for no splash. The first timer tick then lets the process run,
 * and the later ones fill the splash and watch for the process's end. Failures and normal endings
 * meet in terminar, which clears the registry value and fixes the exit code; only finding another
 * launcher skips it.
 */
#include "lanzador.h"

#include "platform/cp1252.h"
#include "platform/interaction.h"
#include "platform/registry.h"
#include "qtadapter/adapter.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace lanzador {
namespace {

namespace pw = platform::window;
namespace pi = platform::interaction;
namespace reg = platform::registry;
using namespace platform::encoding::literals;

// The window procedure is a plain function: it reaches the launcher of
// this process through here (there is one).
Lanzador* activo = nullptr;

// Takes the splash window's handle, or 0 for none. False when the value could not be written,
// which the callers treat as a failure of the launch.
bool escribirInicio(uint32_t valor) {
    return reg::writeDword(reg::LOCAL_MACHINE, CLAVE_GENERAL, VALOR_INICIO, valor) == reg::OK;
}

} // namespace

// Replaces the file name and keeps the folder with its backslash: from "C:\Mirasol\x.exe" it takes
// "C:\Mirasol\" and adds the main program's name.
std::string rutaPrograma(std::string_view rutaPropia) {
    auto barra = rutaPropia.rfind('\\');
    std::string carpeta(barra == std::string_view::npos ? std::string_view{}
                                                        : rutaPropia.substr(0, barra + 1));
    if (carpeta.empty() || carpeta.back() != '\\')
        carpeta += '\\';
    return carpeta + PROGRAMA_PRINCIPAL;
}

// Without the quotes a path such as "C:\Archivos de programa\x.exe" would be cut at its first
// space when read as a command line.
std::string lineaOrden(std::string_view ruta) {
    if (ruta.find_first_of(" \t") == std::string_view::npos)
        return std::string(ruta);
    return "\"" + std::string(ruta) + "\"";
}

std::string textoFallo(int codigo) {
    return "Error iniciando Mirasol.\nRevise su instalación. ("_cp1252 + std::to_string(codigo) +
           ")";
}

Lanzador::Lanzador(Opciones opciones) : opciones_(std::move(opciones)) {
    activo = this;
    temporizador_.setInterval(INTERVALO_TIC);
    // The timer is a member, so the connection ends with it and the captured pointer does not
    // outlive the launcher.
    QObject::connect(&temporizador_, &QTimer::timeout, [this] { tic(); });
}

// The previous procedure goes back before the window is destroyed, so that the messages of its
// destruction no longer pass through procedimiento.
Lanzador::~Lanzador() {
    if (handle_ && anterior_)
        pw::setProcedure(handle_, anterior_);
    ventana_.reset();
    if (activo == this)
        activo = nullptr;
}

// Gives the exit code when the launcher is to end at once, and no value when the event loop must
// go on with the ticks.
std::optional<int> Lanzador::iniciar() {
    bool otro = false;
    semaforo_ = platform::process::SingleInstance::acquire(NOMBRE_SEMAFORO, &otro);
    // Looked at before the null check, to tell a launcher already running from a failure. It
    // returns without terminar, so the registry value the other one may have written stays
    // untouched.
    if (otro)
        return 0;
    if (!semaforo_)
        return fallo(FALLO_SEMAFORO);

    rutaPrograma_ = rutaPrograma(opciones_.rutaPropia.empty() ? platform::process::ownPath()
                                                              : opciones_.rutaPropia);

    if (platform::process::executableInUse(rutaPrograma_)) {
        // Another copy of the main program shows its own window: no splash,
        // and nobody would close it.
        if (!escribirInicio(0))
            return fallo(FALLO_REGISTRO);
        if (!arrancar())
            return fallo(FALLO_PROGRAMA);
        // No tick will come on this path, so the process is let go here, once the registry already
        // says there is no splash.
        soltar();
        return terminar(0);
    }

    if (!arrancar())
        return fallo(FALLO_PROGRAMA);

    int profundidad = opciones_.profundidad.value_or(QGuiApplication::primaryScreen()->depth());
    ventana_ = std::make_unique<VentanaInicial>(profundidad);
    if (!ventana_->valida())
        return fallo(FALLO_VENTANA);
    auto* registrada = new qtadapter::Window(ventana_.get(), true);
    handle_ = registrada->handle();
    // The previous procedure is kept because procedimiento passes on to it what it does not handle
    // itself.
    anterior_ = pw::setProcedure(handle_, procedimiento);
    ventana_->show();

    if (opciones_.temporizador) {
        temporizador_.start();
        if (!temporizador_.isActive())
            return fallo(FALLO_TEMPORIZADOR);
    }
    // The process is still held, so the main program cannot run before the handle is stored; it is
    // let go at the first tick.
    if (!escribirInicio(handle_))
        return fallo(FALLO_REGISTRO);
    return std::nullopt;
}

// A true result leaves the process created but held: soltar must follow to let it run, or fallo to
// end it.
bool Lanzador::arrancar() {
    platform::process::StartOptions opciones;
    opciones.held = true;
    proceso_ = platform::process::start(lineaOrden(rutaPrograma_), opciones);
    retenido_ = proceso_ != nullptr;
    return proceso_ != nullptr;
}

// Called on every tick; only the first call after arrancar has an effect.
void Lanzador::soltar() {
    if (!retenido_)
        return;
    retenido_ = false;
    proceso_->release();
}

void Lanzador::tic() {
    if (terminado())
        return;
    // Still active keeps the splash going; a status of 0 ends the launcher with 0, and any other,
    // such as 3, with 1.
    uint32_t estado = proceso_ ? proceso_->exitStatus() : 0;
    if (estado != platform::process::STILL_ACTIVE) {
        // A main program that gave up its start (it showed why) fails the
        // launcher's start too; one whose status is lost ended normally.
        terminar(estado == 0 ? 0 : 1);
        return;
    }
    soltar();
    if (ventana_)
        ventana_->rellenar();
}

// Usable at any point of iniciar: before the splash exists the box simply has no owner window. A
// process already let go is not ended.
int Lanzador::fallo(int codigo) {
    pi::messageBox(handle_, textoFallo(codigo), TITULO_CAJA, pi::MB_OK | pi::MB_ICONHAND);
    // A main program that never ran does not stay behind.
    if (proceso_ && retenido_) {
        // Must come before terminar, which drops the process object.
        proceso_->terminate();
        retenido_ = false;
    }
    return terminar(1);
}

// The first call fixes the exit code and later ones just return it, so a tick and a WM_QUIT can
// both end up here. A registry failure turns a 0 into 1.
int Lanzador::terminar(int codigo) {
    if (terminado())
        return *codigoFinal_;
    temporizador_.stop();
    if (!escribirInicio(0)) {
        // Reported once; the value is not tried again.
        pi::messageBox(handle_, textoFallo(FALLO_REGISTRO), TITULO_CAJA,
                       pi::MB_OK | pi::MB_ICONHAND);
        codigo = 1;
    }
    proceso_.reset();
    retenido_ = false;
    if (ventana_)
        ventana_->hide();
    codigoFinal_ = codigo;
    // Has no effect while the event loop is not running, which is why the code is also returned,
    // through iniciar, to the caller.
    QCoreApplication::exit(codigo);
    return codigo;
}

// A WM_QUIT addressed to the splash ends the launcher normally, with 0, without waiting for the
// main program. Everything else goes to the window's previous procedure.
pw::LResult Lanzador::procedimiento(pw::Hwnd ventana, uint32_t mensaje, pw::WParam wParam,
                                    pw::LParam lParam) {
    if (mensaje == pw::WM_QUIT && activo && ventana == activo->handle_) {
        activo->terminar(0);
        return 0;
    }
    return pw::callProcedure(activo ? activo->anterior_ : nullptr, ventana, mensaje, wParam,
                             lParam);
}

} // namespace lanzador
