// Message boxes, the file dialog, the screen pointer and the help file.
#include "nucleo/mensajes.h"

#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"
#include "platform/interaction.h"

namespace cliente {
namespace {

namespace pi = platform::interaction;

int punteroPantalla = PUNTERO_DEFECTO;
std::string ficheroAyuda;

// The box with the no-drop pointer over the program's other windows while it
// is open, and the pointer it had afterwards.
int caja(const std::string& texto, const char* tipo, uint32_t estilo) {
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    int boton = pi::messageBox(ventanas().propietario(), texto, tituloCaja(tipo), estilo);
    FijarPunteroPantalla(anterior);
    return boton;
}

} // namespace

std::string tituloCaja(const char* tipo) {
    return ventanas().titulo() + ": " + tipo;
}

int MensajeError(const std::string& texto) {
    return caja(texto, "error", pi::MB_ICONHAND | pi::MB_OK);
}

int MensajeConfirmacion(const std::string& texto) {
    return caja(texto, "atención"_cp1252, pi::MB_ICONASTERISK | pi::MB_OKCANCEL);
}

int MensajeAviso(const std::string& texto) {
    return caja(texto, "atención"_cp1252, pi::MB_ICONASTERISK | pi::MB_OK);
}

int MensajePregunta(const std::string& texto) {
    return caja(texto, "atención"_cp1252, pi::MB_ICONQUESTION | pi::MB_YESNO);
}

std::string ElegirFichero(const std::string& titulo, const std::string& filtro,
                          const std::string& directorioInicial, const std::string& fichero,
                          int opciones) {
    pi::OpenFileRequest peticion;
    peticion.owner = ventanas().propietario();
    peticion.title = titulo;
    peticion.filter = filtro;
    peticion.initialDirectory = directorioInicial.empty() ? std::string("\\") : directorioInicial;
    peticion.fileName = fichero;
    peticion.flags = static_cast<uint32_t>(opciones);
    int anterior = PunteroPantalla();
    FijarPunteroPantalla(PUNTERO_PROHIBIDO);
    std::optional<std::string> elegido = pi::openFile(peticion);
    FijarPunteroPantalla(anterior);
    // Cancelar gives nothing, not the name offered: a caller would take a
    // name the user did not choose for a choice.
    return elegido.value_or(std::string());
}

int PunteroPantalla() {
    return punteroPantalla;
}

void FijarPunteroPantalla(int codigo) {
    if (codigo == punteroPantalla)
        return;
    punteroPantalla = codigo;
    ventanas().mostrarPuntero(codigo);
}

const std::string& FicheroAyuda() {
    return ficheroAyuda;
}

void FijarFicheroAyuda(const std::string& ruta) {
    ficheroAyuda = ruta;
}

std::string CambiarFicheroAyuda(const std::string& fichero) {
    std::string anterior = ficheroAyuda;
    ficheroAyuda = DirectorioPrograma() + fichero;
    return anterior;
}

void RestaurarFicheroAyuda(const std::string& anterior) {
    ficheroAyuda = anterior;
}

} // namespace cliente
