/*
 * Fills a table of function pointers to a library loaded at run time. The path comes from the
 * caller, else from the registry, else it is the bare file name, which leaves the search to the
 * loader. One lookup per name in mirasol_exportados.h follows, and the first that fails ends the
 * function, so after a false result the table may be partly filled.
 */
#include "biblioteca.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace sesion {

namespace {

namespace reg = platform::registry;

// The installed library of the machine (HKLM ...\general "mirasol").
std::string bibliotecaInstalada() {
    std::string directorio;
    if (!reg::readString(reg::LOCAL_MACHINE, "Software\\Castamar\\Mirasol\\general", "mirasol",
                         &directorio) ||
        directorio.empty())
        return {};
    if (directorio.back() != '\\')
        directorio += '\\';
    std::string ruta = directorio + "mirasol.dll";
    // A recorded directory without the file counts as no installation, so the caller falls back to
    // the bare name.
    return platform::files::attributes(ruta) ? ruta : std::string();
}

// F is deduced from the table's field, so each pointer gets the type declared for that function.
template <typename F> bool buscar(platform::module::Module m, const char* nombre, F* funcion) {
    *funcion = reinterpret_cast<F>(platform::module::function(m, nombre));
    return *funcion != nullptr;
}

} // namespace

bool cargarBiblioteca(const std::string& ruta, Biblioteca* b, std::string* error,
                      std::string* exportFaltante) {
    std::string nombre = ruta.empty() ? bibliotecaInstalada() : ruta;
    if (nombre.empty())
        nombre = "mirasol.dll";
    platform::module::Module m = platform::module::load(nombre);
    if (!m) {
        *error = "No se ha podido cargar la librería " + platform::encoding::toUtf8(nombre) + ".";
        // An empty name tells the caller that the load itself failed, not a lookup.
        if (exportFaltante)
            exportFaltante->clear();
        return false;
    }
    // The library stays loaded for the life of the process.
#define MIRASOL_EXPORTADO(f)                                                                       \
    if (!buscar(m, #f, &b->f)) {                                                                   \
        *error = "mirasol.dll no exporta " #f;                                                     \
        if (exportFaltante)                                                                        \
            *exportFaltante = #f;                                                                  \
        return false;                                                                              \
    }
#include "mirasol_exportados.h"
#undef MIRASOL_EXPORTADO
    return true;
}

} // namespace sesion
