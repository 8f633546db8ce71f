// The viewer's command line and its "-g" step.
#include "linea_ordenes.h"

#include "documento_ayuda.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <charconv>

namespace ayuda {
namespace fs = std::filesystem;

namespace {

// The whole text must be a decimal number: "12a" is refused because from_chars stops at the "a",
// and a sign or a leading space is not accepted. 0 is refused because Orden uses it for "no
// topic", and 3000000000 fits in 32 bits but exceeds NUMERO_MAXIMO.
std::optional<uint32_t> numeroDeTema(const std::string& texto) {
    uint32_t n = 0;
    auto [fin, e] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
    if (e != std::errc() || fin != texto.data() + texto.size() || n == 0 || n > NUMERO_MAXIMO)
        return std::nullopt;
    return n;
}

// A colon is enough, so "C:mirasol.hlp" counts as having a folder and is not searched for.
bool tieneCarpeta(const std::string& nombre) {
    return nombre.find_first_of("\\/:") != std::string::npos;
}

} // namespace

// `error` is written without a check, so it must not be null. Options and the file may come in any
// order.
std::optional<Orden> leerOrden(const std::vector<std::string>& argumentos, std::string* error) {
    Orden orden;
    for (size_t i = 0; i < argumentos.size(); ++i) {
        const std::string& a = argumentos[i];
        if (a == "-g" || a == "-G") {
            orden.preparar = true;
        } else if (a == "-p" || a == "-P") {
            orden.emergente = true;
        } else if ((a == "-n" || a == "-N") && i + 1 < argumentos.size()) {
            // Advances past the number, so that the loop does not take it for the file. A "-n" in
            // last place misses this branch and is refused as an option below.
            auto n = numeroDeTema(argumentos[++i]);
            if (!n) {
                *error = "número de tema no válido: " + platform::encoding::toUtf8(argumentos[i]);
                return std::nullopt;
            }
            orden.tema = *n;
        } else if (a.size() > 1 && a[0] == '-') {
            *error = "opción no válida: " + platform::encoding::toUtf8(a);
            return std::nullopt;
        } else if (orden.fichero.empty()) {
            orden.fichero = a;
        } else {
            *error = "sobra un argumento: " + platform::encoding::toUtf8(a);
            return std::nullopt;
        }
    }
    // An empty argument also ends here, since it leaves the name empty.
    if (orden.fichero.empty()) {
        *error = "no se ha indicado ningún fichero de ayuda";
        return std::nullopt;
    }
    return orden;
}

std::optional<fs::path> ficheroDeAyuda(const std::string& nombre) {
    if (tieneCarpeta(nombre))
        return platform::files::toHost(nombre);
    for (const std::string& carpeta :
         {platform::files::currentDirectory(), platform::files::windowsDirectory()}) {
        std::string ruta = carpeta;
        // A root such as "C:\" already ends in the separator.
        if (!ruta.empty() && ruta.back() != '\\')
            ruta += '\\';
        auto host = platform::files::toHost(ruta + nombre);
        std::error_code e;
        if (host && fs::is_regular_file(*host, e))
            return host;
    }
    // Found in neither folder: the path in the current directory is returned all the same, so the
    // failure appears when the document is opened.
    return platform::files::toHost(platform::files::currentDirectory() + "\\" + nombre);
}

int preparar(const fs::path& documento, std::ostream& errores) {
    std::string error;
    auto leido = abrirDocumento(documento, &error);
    if (!leido) {
        errores << error << '\n';
        return 1;
    }
    // The result stays 0 because the viewer can do without this file: llenarIndice builds the
    // index in memory when none is stored.
    if (!escribirIndice(documento, indice(*leido), &error))
        errores << error << '\n';
    return 0;
}

} // namespace ayuda
