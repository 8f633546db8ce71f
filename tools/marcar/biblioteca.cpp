/*
 * Finds mirasol.dll, loads it and fills a table of function pointers with its exports. The path
 * comes from the caller, else from the machine's registry, else it is the bare file name, left to
 * the module loader to find. Each export is looked up under the name of the field that receives
 * it, and the first failure ends the work with a message. The table may be used only after
 * cargarBiblioteca has returned true.
 */
#include "biblioteca.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace marcar {

namespace {

namespace reg = platform::registry;

// The installed library of the machine (HKLM ...\general "mirasol").
std::string bibliotecaInstalada() {
    // An empty result means that the value is missing or empty, or that no file is found at the
    // path made from it; the caller then falls back on the bare name.
    std::string directorio;
    if (!reg::readString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "mirasol",
                         &directorio) ||
        directorio.empty())
        return {};
    if (directorio.back() != '\\')
        directorio += '\\';
    std::string ruta = directorio + "mirasol.dll";
    return platform::files::attributes(ruta) ? ruta : std::string();
}

// F is deduced from the field, so the pointer takes the signature declared in mirasol.h. The
// lookup goes by name alone: nothing checks at run time that the export really has that signature.
template <typename F>
bool buscar(platform::module::Module m, const char* nombre, F* funcion, std::string* error) {
    *funcion = reinterpret_cast<F>(platform::module::function(m, nombre));
    if (!*funcion)
        *error = std::string("mirasol.dll no exporta ") + nombre;
    return *funcion != nullptr;
}

} // namespace

bool cargarBiblioteca(const std::string& ruta, Biblioteca* b, std::string* error) {
    // A path given by the caller is the one tried: if it fails to load, the installed library is
    // not used in its place.
    std::string nombre = ruta.empty() ? bibliotecaInstalada() : ruta;
    if (nombre.empty())
        nombre = "mirasol.dll";
    platform::module::Module m = platform::module::load(nombre);
    if (!m) {
        *error = "No se ha podido cargar la librería " + platform::encoding::toUtf8(nombre) + ".";
        return false;
    }
    // The library stays loaded for the life of the process.
#define MIRASOL_EXPORTACION(f) buscar(m, #f, &b->f, error)
    // The && chain stops at the first export not found, so `error` names that one and the fields
    // after it stay null. The macro makes both the looked-up name and the field from one word,
    // which is why a field must be called exactly like its export.
    return MIRASOL_EXPORTACION(iniciar) && MIRASOL_EXPORTACION(definirConexion) &&
           MIRASOL_EXPORTACION(obtenerConexion) && MIRASOL_EXPORTACION(borrarConexion) &&
           MIRASOL_EXPORTACION(conexionExistente) && MIRASOL_EXPORTACION(conectar) &&
           MIRASOL_EXPORTACION(conexionEstablecida) && MIRASOL_EXPORTACION(desconectar) &&
           MIRASOL_EXPORTACION(vbObtenerMiDireccionIP) &&
           MIRASOL_EXPORTACION(vbRestaurarIniciacionModem) &&
           MIRASOL_EXPORTACION(vbObtenerComandoDirectorio) &&
           MIRASOL_EXPORTACION(vbObtenerComandoTelecarga) &&
           MIRASOL_EXPORTACION(vbObtenerDirectorioMirasol) && MIRASOL_EXPORTACION(EjecutarDns) &&
           MIRASOL_EXPORTACION(EjecutarAplicacion) && MIRASOL_EXPORTACION(ObtenerErrorEjecucion) &&
           MIRASOL_EXPORTACION(CrearTarea) && MIRASOL_EXPORTACION(EsTareaExistente) &&
           MIRASOL_EXPORTACION(TerminarTarea) && MIRASOL_EXPORTACION(LiberarDescriptorTarea) &&
           MIRASOL_EXPORTACION(vbAbrirDiarioSesiones) &&
           MIRASOL_EXPORTACION(vbCerrarDiarioSesiones) &&
           MIRASOL_EXPORTACION(vbEscribirDiarioSesiones) &&
           MIRASOL_EXPORTACION(vbLeerDiarioSesiones) && MIRASOL_EXPORTACION(vbLineasDiarioSesiones);
#undef MIRASOL_EXPORTACION
}

} // namespace marcar
