// The module of the program's windows, loaded when first needed.
#include "nucleo/modulo_ventanas.h"

#include "nucleo/arranque.h"
#include "nucleo/fin_sesion.h"
#include "nucleo/mensajes.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"
#include "platform/interaction.h"
#include "platform/module.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>

namespace cliente {
namespace {

namespace pi = platform::interaction;

const char* const MODULO = "mslvent.dll";

// The module's entries: the normal start (its exit code), and the windows
// made ready for another mode (1 when they are).
using Entrada = int (*)(int* argc, char** argv);

platform::module::Module modulo = nullptr;
bool intentado = false;

Entrada entrada(const char* nombre) {
    if (!intentado) {
        intentado = true;
        // The windows and the toolkit beneath them bind their functions as
        // each is first called, as a program's own libraries do: binding
        // the whole toolkit at the load took a few milliseconds of every
        // start. The module is built with this program, which looks its
        // two entries up by name.
        modulo = platform::module::load(MODULO, platform::module::Binding::WHEN_CALLED);
        if (!modulo) {
            const char* motivo = ::dlerror();
            std::fprintf(stderr, "mirasol.exe: %s\n", motivo ? motivo : MODULO);
        }
    }
    return reinterpret_cast<Entrada>(platform::module::function(modulo, nombre));
}

bool definida(const char* variable) {
    const char* valor = std::getenv(variable);
    return valor && *valor;
}

// Somewhere the windows can be shown: a Qt platform named for the process,
// a Wayland display, or an X11 display that answers.
bool hayPantalla() {
    if (definida("QT_QPA_PLATFORM") || definida("WAYLAND_DISPLAY"))
        return true;
    return definida("DISPLAY") && platform::window::windowSystem();
}

int* argcGuardado = nullptr;
char** argvGuardado = nullptr;
bool cargadas = false;
bool probadas = false;

// Loads the windows the first time they are needed; whether they are there.
bool cargar() {
    if (!probadas) {
        probadas = true;
        if (hayPantalla())
            if (Entrada preparar = entrada("mslventPreparar"))
                cargadas = preparar(argcGuardado, argvGuardado) == 1;
    }
    return cargadas;
}

// The program's windows until the module is loaded; after that the module's
// own are in use (FijarVentanas) and these only finish the call that loaded
// them.
class BajoDemanda : public Ventanas {
public:
    std::string elegirPais() override { return cargar() ? ventanas().elegirPais() : std::string(); }
    void abrirEspera(const std::string& texto) override {
        if (cargar())
            ventanas().abrirEspera(texto);
    }
};

// The boxes and the file dialog the same way: the module's provider once it
// is loaded, the console's when it cannot be.
class ProveedorBajoDemanda : public pi::Provider {
public:
    int messageBox(platform::window::Hwnd owner, std::string_view text, std::string_view caption,
                   uint32_t style) override {
        return destino().messageBox(owner, text, caption, style);
    }
    std::optional<std::string> openFile(const pi::OpenFileRequest& request) override {
        return destino().openFile(request);
    }
    std::optional<uint32_t> runModal(std::string_view commandLine,
                                     platform::window::Hwnd owner) override {
        return destino().runModal(commandLine, owner);
    }

private:
    // The module's provider once it installed one (the session's end's
    // provider stands above it).
    pi::Provider& destino() {
        if (!cargar() || ProveedorEnUso() == this)
            return *pi::consoleProvider();
        return *ProveedorEnUso();
    }
};

BajoDemanda bajoDemanda;
ProveedorBajoDemanda proveedorBajoDemanda;

} // namespace

int EjecutarVentanas(int* argc, char** argv) {
    // While the module and the toolkit load, the system's font configuration
    // is read, which the windows need before their first text, and the
    // machine's registry is opened (its first read: where the library is).
    //
    // The font library is opened here rather than linked, and kept out of
    // the process's global scope: every symbol that the toolkit's libraries
    // bind when the module loads is looked for through each library of that
    // scope before their own, and this one brings seven (the toolkit links
    // it itself, and finds it already loaded).
    using FcInit = int (*)();
    FcInit leerFuentes = nullptr;
    if (void* fuentes = ::dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_LOCAL))
        leerFuentes = reinterpret_cast<FcInit>(::dlsym(fuentes, "FcInit"));
    std::thread preparacion([leerFuentes] {
        if (leerFuentes)
            leerFuentes();
        std::string instalacion;
        platform::registry::readString(platform::registry::LOCAL_MACHINE,
                                       "Software\\Castamar\\Mirasol\\general", "mirasol",
                                       &instalacion);
    });
    Entrada principal = entrada("mslventPrincipal");
    preparacion.join();
    if (principal)
        return principal(argc, argv);
    MensajeError(lineas({"No se ha podido cargar la librería mslvent.dll."_cp1252,
                         "Verifique la correcta instalación de la aplicación"_cp1252,
                         "y, si el problema persiste, desinstale e instale", "Mirasol de nuevo."}));
    return SALIDA_FALLO;
}

void VentanasBajoDemanda(int* argc, char** argv) {
    argcGuardado = argc;
    argvGuardado = argv;
    FijarVentanas(&bajoDemanda);
    pi::setProvider(&proveedorBajoDemanda);
}

} // namespace cliente
