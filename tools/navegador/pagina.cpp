#include "pagina.h"

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/machine.h"

#include <cctype>

namespace navegador {

std::string rutaIni(const std::string& ejecutable) {
    size_t barra = ejecutable.find_last_of('\\');
    size_t punto = ejecutable.find_last_of('.');
    if (punto == std::string::npos || (barra != std::string::npos && punto < barra))
        return ejecutable + ".ini";
    return ejecutable.substr(0, punto) + ".ini";
}

Pagina resolver(const std::string& direccion) {
    Pagina p;
    p.direccion = direccion;
    std::string ruta;
    const std::string local = "file:///";
    if (direccion.size() > local.size() &&
        platform::encoding::equalNoCase(direccion.substr(0, local.size()), local)) {
        // file:///c|/castamar/html/dir.htm: the drive's "|" stands for ":".
        ruta = direccion.substr(local.size());
        if (ruta.size() >= 2 && ruta[1] == '|')
            ruta[1] = ':';
        for (char& c : ruta)
            if (c == '/')
                c = '\\';
    } else if (direccion.size() >= 3 && direccion[1] == ':' && direccion[2] == '\\') {
        ruta = direccion;
    } else {
        return p;
    }
    // Only a whole path of a drive ("C:\..."): a page never depends on the
    // working folder.
    bool completa = ruta.size() >= 3 && std::isalpha(static_cast<unsigned char>(ruta[0])) &&
                    ruta[1] == ':' && ruta[2] == '\\';
    auto host = completa ? platform::files::toHost(ruta) : std::nullopt;
    if (host && platform::machine::contains(*host))
        p.host = host;
    else
        p.ajena = true;
    return p;
}

std::optional<std::string> leerPagina(const std::filesystem::path& host) {
    auto texto = platform::files::readWholeHost(host, {.maxBytes = MAXIMO_PAGINA});
    if (!texto)
        return std::nullopt;
    return platform::encoding::toUtf8(*texto);
}

} // namespace navegador
