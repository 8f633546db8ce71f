// The start-up of mirasol.exe before its windows, and its CPI mode.
#include "nucleo/arranque.h"

#include "nucleo/almacen_iconos.h"
#include "nucleo/cpi.h"
#include "nucleo/fin_sesion.h"
#include "nucleo/libreria.h"
#include "nucleo/mensajes.h"
#include "nucleo/pais.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"
#include "platform/encoding.h"
#include "platform/process.h"
#include "platform/registry.h"

#include <memory>

namespace cliente {
namespace {

namespace pp = platform::process;
namespace pw = platform::window;

// The single-instance object of the program (not the launcher's).
const char* const INSTANCIA = "mirasol.exe";

// Decides from the command line whether the program runs in CPI mode, holds the single-instance
// object, and carries that mode out. ModoCpi takes the steps in a fixed order: the instance, the
// library, the configuration, and then each file through InstalarFicheroCPI. A failure in one of
// the first three ends the mode before any file is touched. The remaining functions turn start-up
// failures and codes into message boxes.
std::unique_ptr<pp::SingleInstance> instancia;

// Does nothing when the library does not offer CrearTarea. The descriptor is released at once, as
// nobody here waits for the task.
void iniciarTarea(const std::string& orden) {
    const auto& b = biblioteca();
    if (!b.CrearTarea)
        return;
    MirasolTarea tarea = b.CrearTarea(orden.c_str());
    if (tarea && b.LiberarDescriptorTarea)
        b.LiberarDescriptorTarea(tarea);
}

void errorIniciacion() {
    MensajeError(lineas({"Se ha producido un error durante la iniciación de"_cp1252,
                         "Mirasol que impide su funcionamiento. Intente",
                         "ejecutar la aplicación nuevamente y, si el problema"_cp1252,
                         "persiste, desinstale e instale Mirasol de nuevo."}));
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

// Asking also takes the instance, which is then held until SoltarInstancia. Once it is held the
// answer is false without asking the system again.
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

void TraerOtraInstancia(const std::string& titulo, pw::Hwnd propia) {
    std::optional<pw::Hwnd> otra = pw::find(ventanas().claseVentana(), titulo);
    // The search goes by class and title, so it can find this program's own window, which is left
    // alone.
    if (!otra || *otra == propia)
        return;
    const auto& b = biblioteca();
    if (b.ActivarVentana)
        b.ActivarVentana(*otra);
}

void ErrorBiblioteca() {
    MensajeError(lineas({"No se ha podido cargar la librería mirasol.dll."_cp1252,
                         "Verifique la correcta instalación de la aplicación"_cp1252,
                         "y, si el problema persiste, desinstale e instale", "Mirasol de nuevo."}));
}

bool Configurar() {
    bool configurado = ActualizarConfiguracion();
    // Looked at before the result: when the program is already ending, no start-up error box is
    // shown.
    if (ProgramaTerminado())
        return false;
    if (!configurado) {
        errorIniciacion();
        return false;
    }
    return true;
}

// True means the start may go on. Codes 1, 2 and 4 give false whatever the user answers: a yes
// only opens the help file.
bool ReaccionarCodigo(int codigo) {
    switch (codigo) {
    case 1:
        if (MensajePregunta(lineas({"El acceso telefónico a redes no está instalado"_cp1252,
                                    "e Mirasol lo requiere para su funcionamiento.",
                                    "¿Desea instalarlo ahora?"_cp1252})) == BOTON_SI)
            iniciarTarea("winhelp " + DirectorioPrograma() + "atr.hlp");
        return false;
    case 2:
        MensajeError(lineas({"No se ha podido configurar el Acceso Telefónico a Redes"_cp1252,
                             "para acceder a Mirasol. Compruebe que está correctamente"_cp1252,
                             "instalado. Si el problema persiste, reinicie Windows 95 o",
                             "consulte con el Centro de Atención al Usuario."_cp1252}));
        return false;
    case 4:
        if (MensajePregunta(lineas({"El protocolo TCP/IP no está correctamente"_cp1252,
                                    "instalado para el funcionamiento de Mirasol.",
                                    "¿Desea instalarlo ahora?"_cp1252})) == BOTON_SI)
            iniciarTarea("winhelp " + DirectorioPrograma() + "tcpip.hlp");
        return false;
    default:
        return true;
    }
}

int ModoCpi(const OrdenArranque& orden) {
    if (OtraInstancia()) {
        // Loaded for TraerOtraInstancia, which checks for ActivarVentana itself, so the result is
        // not needed here.
        cargarBiblioteca();
        MensajeError("Finalice antes su sesión con Mirasol."_cp1252);
        TraerOtraInstancia(ventanas().titulo(), ventanas().propietario());
        return SALIDA_FALLO;
    }
    // The mode's registry reads share one read of the store (see
    // ArranqueNormal).
    platform::registry::ReadSnapshot lectura;
    if (!cargarBiblioteca()) {
        ErrorBiblioteca();
        return SALIDA_FALLO;
    }
    // The mode decides its exit code here: when the configuration ends the
    // program (no country can be decided), it unwinds to this point, and
    // nothing was installed.
    auto terminacion = FijarTerminacion([](int) {});
    bool configurado = Configurar();
    // Put back before the result is examined, so that every way out below leaves the former
    // handler in place.
    FijarTerminacion(terminacion);
    if (!configurado || FinSesionPedido())
        return SALIDA_FALLO;
    // Every file is tried, also after a failure; a command line that names
    // none has installed nothing.
    bool todos = !orden.ficheros.empty();
    // After the session's end (fin_sesion.h) no further file is installed.
    for (const std::string& fichero : orden.ficheros) {
        if (FinSesionPedido())
            return SALIDA_FALLO;
        // The call stands to the left of && so that an earlier failure does not skip it. The
        // directory is joined as given and must end in its separator. With Usuario::Ausente, a
        // file that would change the user or password of an existing connection is refused instead
        // of asked about.
        todos = InstalarFicheroCPI(orden.directorio + fichero, Usuario::Ausente) && todos;
    }
    return todos ? SALIDA_BIEN : SALIDA_FALLO;
}

} // namespace cliente
