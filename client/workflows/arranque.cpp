// The start-up of mirasol.exe and its CPI mode.
#include "arranque.h"

#include "dialogs/frm_diario1.h"
#include "dialogs/navegadores.h"
#include "dialogs/pais.h"
#include "main_window/form_arranque.h"
#include "platform/encoding.h"
#include "platform/process.h"
#include "platform/window.h"
#include "qtadapter/adapter.h"
#include "support/convenciones.h"
#include "support/libreria.h"
#include "support/mensajes.h"
#include "support/registro.h"
#include "support/rutas.h"
#include "support/textos.h"
#include "workflows/conexion.h"
#include "workflows/conexiones.h"
#include "workflows/cpi.h"
#include "workflows/diario.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <memory>

namespace cliente {
namespace {

namespace pp = platform::process;
namespace pw = platform::window;

// The single-instance object of the program (not the launcher's).
const char* const INSTANCIA = "mirasol.exe";

std::unique_ptr<pp::SingleInstance> instancia;

// What other processes see as the class of the program's main window: on
// X11 the WM_CLASS that Qt gives it (the application's name), elsewhere
// the form's class.
std::string claseVentana() {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return maquina(QCoreApplication::applicationName());
    return "cliente::FormArranque";
}

void activarOtra(const std::string& titulo, pw::Hwnd propia) {
    std::optional<pw::Hwnd> otra = pw::find(claseVentana(), titulo);
    if (!otra || *otra == propia)
        return;
    const auto& b = biblioteca();
    if (b.ActivarVentana)
        b.ActivarVentana(*otra);
}

void iniciarTarea(const std::string& orden) {
    const auto& b = biblioteca();
    if (!b.CrearTarea)
        return;
    MirasolTarea tarea = b.CrearTarea(orden.c_str());
    if (tarea && b.LiberarDescriptorTarea)
        b.LiberarDescriptorTarea(tarea);
}

void errorBiblioteca() {
    MensajeError(lineas({"No se ha podido cargar la librería mirasol.dll.",
                         "Verifique la correcta instalación de la aplicación",
                         "y, si el problema persiste, desinstale e instale", "Mirasol de nuevo."}));
}

void errorIniciacion() {
    MensajeError(lineas({"Se ha producido un error durante la iniciación de",
                         "Mirasol que impide su funcionamiento. Intente",
                         "ejecutar la aplicación nuevamente y, si el problema",
                         "persiste, desinstale e instale Mirasol de nuevo."}));
}

// The configuration brought up to date for the country, with the migration
// and the connection count; false when the program is to end.
bool configurar() {
    bool configurado = ActualizarConfiguracion();
    if (ProgramaTerminado())
        return false;
    if (!configurado) {
        errorIniciacion();
        return false;
    }
    return true;
}

// Reacts to the start-up code of iniciarEx; false when the program ends.
bool reaccionarCodigo(int codigo) {
    switch (codigo) {
    case 1:
        if (MensajePregunta(lineas({"El acceso telefónico a redes no está instalado",
                                    "e Mirasol lo requiere para su funcionamiento.",
                                    "¿Desea instalarlo ahora?"})) == BOTON_SI)
            iniciarTarea("winhelp " + DirectorioPrograma() + "atr.hlp");
        return false;
    case 2:
        MensajeError(lineas({"No se ha podido configurar el Acceso Telefónico a Redes",
                             "para acceder a Mirasol. Compruebe que está correctamente",
                             "instalado. Si el problema persiste, reinicie Windows 95 o",
                             "consulte con el Centro de Atención al Usuario."}));
        return false;
    case 4:
        if (MensajePregunta(lineas({"El protocolo TCP/IP no está correctamente",
                                    "instalado para el funcionamiento de Mirasol.",
                                    "¿Desea instalarlo ahora?"})) == BOTON_SI)
            iniciarTarea("winhelp " + DirectorioPrograma() + "tcpip.hlp");
        return false;
    default:
        return true;
    }
}

} // namespace

OrdenArranque LeerOrden(const std::string& lineaOrden) {
    OrdenArranque orden;
    std::string resto;
    std::string primera = SiguientePalabra(lineaOrden, &resto);
    if (!platform::encoding::equalNoCase(primera, "CPI"))
        return orden;
    orden.cpi = true;
    orden.directorio = SiguientePalabra(resto, &resto);
    for (std::string f = SiguientePalabra(&resto); !f.empty(); f = SiguientePalabra(&resto))
        orden.ficheros.push_back(f);
    return orden;
}

bool OtraInstancia() {
    if (instancia)
        return false;
    bool ocupada = false;
    instancia = pp::SingleInstance::acquire(INSTANCIA, &ocupada);
    return ocupada;
}

void SoltarInstancia() {
    instancia.reset();
}

void TraerOtraInstancia(FormArranque* ventana) {
    std::string titulo = maquina(ventana->windowTitle());
    ventana->setWindowTitle(QString());
    activarOtra(titulo, ventana->hwnd());
}

bool ArranqueNormal(FormArranque* ventana) {
    ventana->nombreLogotipo = "msl.bmp";
    if (OtraInstancia()) {
        cargarBiblioteca();
        TraerOtraInstancia(ventana);
        return false;
    }
    const auto& b = biblioteca();
    if (!cargarBiblioteca() || !b.iniciarEx) {
        errorBiblioteca();
        return false;
    }
    int codigo = b.iniciarEx(maquina(ventana->windowTitle()).c_str(), ventana->hwnd());
    if (!configurar())
        return false;
    if (!reaccionarCodigo(codigo))
        return false;
    FijarFicheroAyuda(DirectorioPrograma() + "mslgr.hlp");
    ventana->CargarLogotipo();
    // Size and place from the logo, the idle state, the connection count,
    // pointer mode 0 and the clock shown once.
    ventana->PrepararInicio();
    // The connection workflow (owned by the window) with the line services
    // and the international access, and the connection commands; the
    // browser dialog and the menu's CPI installation.
    auto* flujo = new FlujoConexion(*ventana);
    EnlazarFlujoConexion(*flujo);
    ConectarComandosConexion(ventana);
    IniciarTablasNavegadores();
    flujo->configurarNavegadores = [ventana] { MostrarNavegadores(ventana); };
    QObject::connect(ventana, &FormArranque::navegadoresPedido, ventana,
                     [ventana] { MostrarNavegadores(ventana); });
    QObject::connect(ventana, &FormArranque::instalarCPIPedido, ventana, [] { MenuInstalarCPI(); });
    habilitarMenuDiario = [ventana](bool si) { ventana->MenuDiario->setEnabled(si); };
    ConectarVisorYPreferencias(ventana);
    if (!AbrirDiario())
        MensajeError(lineas({"No se ha podido abrir el diario de sesiones.",
                             "Intente arrancar la aplicación nuevamente o", "reiniciar Windows."}));
    ventana->show();
    return true;
}

int ModoCpi(FormArranque* ventana, const OrdenArranque& orden) {
    if (OtraInstancia()) {
        cargarBiblioteca();
        MensajeError(QStringLiteral("Finalice antes su sesión con Mirasol."));
        TraerOtraInstancia(ventana);
        return SALIDA_FALLO;
    }
    if (!cargarBiblioteca()) {
        errorBiblioteca();
        return SALIDA_FALLO;
    }
    if (!configurar())
        return SALIDA_FALLO;
    // The icons' store is read first: the installed connections' icons are
    // added to it, never written over it.
    ventana->CargarIconos();
    // Every file is tried, also after a failure; a command line that names
    // none has installed nothing.
    bool todos = !orden.ficheros.empty();
    for (const std::string& fichero : orden.ficheros)
        todos = InstalarFicheroCPI(orden.directorio + fichero) && todos;
    return todos ? SALIDA_BIEN : SALIDA_FALLO;
}

bool IniciarPrograma(const QStringList& argumentos, int* codigo) {
    *codigo = SALIDA_BIEN;
    OrdenArranque orden = LeerOrden(maquina(argumentos.join(QLatin1Char(' '))));
    auto* ventana = new FormArranque;
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    if (orden.cpi) {
        *codigo = ModoCpi(ventana, orden);
        delete ventana;
        return false;
    }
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
