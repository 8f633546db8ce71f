#include "escritorio.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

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

std::string entradaEscritorio(const fs::path& orden, const std::optional<fs::path>& maquina) {
    std::string exec;
    if (maquina)
        exec = "env " + argumentoExec("MIRASOL_MAQUINA=" + maquina->string()) + " ";
    exec += argumentoExec(orden.string());
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.4\n"
           "Name=Mirasol\n"
           "GenericName=Acceso a la red Mirasol\n"
           "Comment=Conecta con los CPI de la red Mirasol por el módem\n"
           "Exec=" +
           exec +
           "\n"
           "TryExec=" +
           argumentoExec(orden.string()) +
           "\n"
           "Icon=" +
           NOMBRE_ICONO +
           "\n"
           "Terminal=false\n"
           "Categories=Network;Dialup;\n";
}

fs::path carpetaDatosUsuario() {
    const char* datos = std::getenv("XDG_DATA_HOME");
    if (datos && fs::path(datos).is_absolute())
        return datos;
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/") / ".local" / "share";
}

namespace {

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
    for (int n : TAMANOS_ICONO) {
        std::string tamano = std::to_string(n);
        fs::path origen = o.datos / "escritorio" / ("mirasol-" + tamano + ".png");
        std::ifstream f(origen, std::ios::binary);
        std::string png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (!f || png.empty()) {
            errores << "falta el icono " << origen.string() << "\n";
            return false;
        }
        fs::path destino = o.destino / "icons" / "hicolor" / (tamano + "x" + tamano) / "apps" /
                           (std::string(NOMBRE_ICONO) + ".png");
        if (!escribir(destino, png, errores))
            return false;
    }
    return escribir(o.destino / "applications" / NOMBRE_ENTRADA,
                    entradaEscritorio(o.orden, o.maquina), errores);
}

} // namespace instalar
