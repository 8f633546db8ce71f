// The desktop entry and its icons for the user (escritorio.h).
#include "escritorio.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace instalar {
namespace fs = std::filesystem;

std::string argumentoExec(std::string_view argumento) {
    // Reserved: blanks, quotes and the shell's characters.
    const std::string_view reservados = " \t\n\"'\\><~|&;$*?#()`";
    std::string arg;
    for (char c : argumento) {
        if (c == '%')
            arg += "%%";
        else
            arg += c;
    }
    std::string resultado;
    if (arg.find_first_of(reservados) == std::string::npos) {
        resultado = arg;
    } else {
        resultado = "\"";
        for (char c : arg) {
            if (c == '"' || c == '`' || c == '$' || c == '\\')
                resultado += '\\';
            resultado += c;
        }
        resultado += '"';
    }
    // The value is a string too: each backslash is written twice.
    std::string escrito;
    for (char c : resultado) {
        if (c == '\\')
            escrito += '\\';
        escrito += c;
    }
    return escrito;
}

std::string entradaEscritorio(std::string_view modelo, const fs::path& orden,
                              const std::optional<fs::path>& maquina) {
    std::string exec;
    if (maquina)
        exec = "env " + argumentoExec("MIRASOL_MAQUINA=" + maquina->string()) + " ";
    exec += argumentoExec(orden.string());
    // Line by line: the two keys of the main group take the command; every
    // other line (translations, comments, other groups) stays as it is.
    std::string texto;
    bool principal = false;
    while (!modelo.empty()) {
        auto corte = modelo.find('\n');
        std::string_view linea = modelo.substr(0, corte);
        modelo = corte == std::string_view::npos ? std::string_view{} : modelo.substr(corte + 1);
        if (linea.starts_with("["))
            principal = linea == "[Desktop Entry]";
        if (principal && linea.starts_with("Exec="))
            texto += "Exec=" + exec;
        else if (principal && linea.starts_with("TryExec="))
            texto += "TryExec=" + argumentoExec(orden.string());
        else
            texto += linea;
        texto += '\n';
    }
    return texto;
}

fs::path carpetaDatosUsuario() {
    const char* datos = std::getenv("XDG_DATA_HOME");
    if (datos && fs::path(datos).is_absolute())
        return datos;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".local" / "share";
}

namespace {

// The whole file, or nothing when it cannot be read.
std::string leer(const fs::path& fichero) {
    std::ifstream f(fichero, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Whole or not at all: a desktop that reads the folder meanwhile never sees
// half a file.
bool escribir(const fs::path& destino, const std::string& texto, std::ostream& errores) {
    std::error_code e;
    fs::create_directories(destino.parent_path(), e);
    fs::path temporal = destino;
    temporal += ".tmp";
    {
        std::ofstream f(temporal, std::ios::binary | std::ios::trunc);
        f << texto;
        if (!f.flush()) {
            errores << "no se puede escribir " << temporal.string() << "\n";
            return false;
        }
    }
    fs::rename(temporal, destino, e);
    if (e) {
        errores << "no se puede escribir " << destino.string() << ": " << e.message() << "\n";
        fs::remove(temporal, e);
        return false;
    }
    return true;
}

} // namespace

bool instalarEscritorio(const OpcionesEscritorio& o, std::ostream& errores) {
    std::string modelo = leer(o.modelo);
    if (modelo.empty()) {
        errores << "falta la entrada de escritorio " << o.modelo.string() << "\n";
        return false;
    }
    std::vector<std::string> iconos;
    for (int n : TAMANOS_ICONO)
        iconos.push_back(std::to_string(n) + "x" + std::to_string(n) + "/apps/" + NOMBRE_ICONO +
                         ".png");
    iconos.push_back(std::string("scalable/apps/") + NOMBRE_ICONO + ".svg");
    for (const auto& icono : iconos) {
        fs::path origen = o.iconos / "hicolor" / icono;
        std::string contenido = leer(origen);
        if (contenido.empty()) {
            errores << "falta el icono " << origen.string() << "\n";
            return false;
        }
        if (!escribir(o.destino / "icons" / "hicolor" / icono, contenido, errores))
            return false;
    }
    fs::path aplicaciones = o.destino / "applications";
    if (!escribir(aplicaciones / NOMBRE_ENTRADA, entradaEscritorio(modelo, o.orden, o.maquina),
                  errores))
        return false;
    // The earlier installers' entry (the same program under another desktop
    // id): known by the lines they began it with, so that nothing else of
    // that name goes.
    fs::path anterior = aplicaciones / NOMBRE_ENTRADA_ANTERIOR;
    if (leer(anterior).starts_with("[Desktop Entry]\nType=Application\nVersion=1.4\nName=Mirasol\n"
                                   "GenericName=Acceso a la red Mirasol\n")) {
        std::error_code e;
        fs::remove(anterior, e);
    }
    return true;
}

} // namespace instalar
