#include "navsis.h"

#include "pagina.h"
#include "platform/encoding.h"

#include <sstream>

namespace navsis {

namespace {

bool empiezaPor(const std::string& texto, const char* prefijo) {
    std::string p(prefijo);
    return texto.size() > p.size() && platform::encoding::equalNoCase(texto.substr(0, p.size()), p);
}

std::string codificar(const std::string& ruta) {
    static const char* const HEX = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : ruta) {
        bool libre = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
        if (libre) {
            r += static_cast<char>(c);
        } else {
            r += '%';
            r += HEX[c >> 4];
            r += HEX[c & 15];
        }
    }
    return r;
}

} // namespace

std::optional<std::string> direccionAnfitrion(const std::string& pagina) {
    std::string direccion = pagina;
    size_t fin = direccion.find_last_not_of(" \t\r\n");
    direccion.erase(fin == std::string::npos ? 0 : fin + 1);
    direccion.erase(0, direccion.find_first_not_of(" \t\r\n"));
    if (empiezaPor(direccion, "http://") || empiezaPor(direccion, "https://") ||
        empiezaPor(direccion, "ftp://"))
        return platform::encoding::toUtf8(direccion);
    navegador::Pagina p = navegador::resolver(direccion);
    if (!p.host || !p.host->is_absolute())
        return std::nullopt;
    return "file://" + codificar(p.host->lexically_normal().string());
}

std::vector<std::vector<std::string>> ordenesNavegador(const char* browser,
                                                       const std::string& direccion) {
    std::vector<std::vector<std::string>> r;
    std::string lista = browser ? browser : "";
    std::stringstream entradas(lista);
    std::string entrada;
    while (std::getline(entradas, entrada, ':')) {
        std::vector<std::string> orden;
        bool sustituida = false;
        std::stringstream palabras(entrada);
        std::string palabra;
        while (palabras >> palabra) {
            for (size_t s = palabra.find("%s"); s != std::string::npos;
                 s = palabra.find("%s", s + direccion.size())) {
                palabra.replace(s, 2, direccion);
                sustituida = true;
            }
            orden.push_back(palabra);
        }
        if (orden.empty())
            continue;
        if (!sustituida)
            orden.push_back(direccion);
        r.push_back(std::move(orden));
    }
    if (r.empty())
        r.push_back({"xdg-open", direccion});
    return r;
}

} // namespace navsis
