// Directories, paths and the file check.
#include "nucleo/rutas.h"

#include "nucleo/libreria.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <algorithm>
#include <filesystem>

namespace cliente {
namespace {

// Kept as the host's path: the current directory may lie on no drive.
std::filesystem::path directorioRecordado;

} // namespace

std::string DirectorioPrograma() {
    // The installation directory does not move during a run: asked once the
    // library is there.
    static std::string conocido;
    if (!conocido.empty())
        return conocido;
    std::string directorio;
    const auto& b = biblioteca();
    if (b.vbObtenerDirectorioMirasol) {
        char buffer[MIRASOL_BUFFER_BLANCOS];
        std::fill(std::begin(buffer), std::end(buffer), ' ');
        if (b.vbObtenerDirectorioMirasol(buffer) == 1)
            directorio = recortarBlancos(buffer, sizeof buffer);
    }
    if (directorio.empty())
        return std::string(".\\");
    conocido = TerminarEnBarra(directorio);
    return conocido;
}

std::string debajoDelPrograma(std::string_view subdirectorio) {
    std::string r = DirectorioPrograma();
    r.append(subdirectorio);
    return r;
}

std::string DirectorioIconos() {
    return debajoDelPrograma("iconos\\");
}

std::string DirectorioBitmaps() {
    return debajoDelPrograma("bitmaps\\");
}

std::string DirectorioHtml() {
    return debajoDelPrograma("html");
}

std::string DirectorioWindows() {
    std::string w = platform::files::windowsDirectory();
    return w.empty() ? w : TerminarEnBarra(w);
}

Ruta SepararRuta(std::string_view ruta) {
    size_t barra = ruta.rfind('\\');
    if (barra == std::string_view::npos)
        return {{}, std::string(ruta)};
    return {std::string(ruta.substr(0, barra + 1)), std::string(ruta.substr(barra + 1))};
}

Unidad SepararUnidad(std::string_view ruta) {
    if (ruta.size() >= 2 && ruta[1] == ':')
        return {std::string(ruta.substr(0, 2)), std::string(ruta.substr(2))};
    return {{}, std::string(ruta)};
}

bool RutaAbsoluta(std::string_view ruta) {
    std::string resto = SepararUnidad(ruta).resto;
    return !resto.empty() && resto[0] == '\\';
}

std::string TerminarEnBarra(std::string_view ruta) {
    std::string r(ruta);
    if (r.empty() || r.back() != '\\')
        r += '\\';
    return r;
}

bool CambiarDirectorio(std::string_view directorio) {
    std::error_code e;
    directorioRecordado = std::filesystem::current_path(e);
    return platform::files::setCurrentDirectory(directorio);
}

void VolverDirectorio() {
    std::error_code e;
    if (!directorioRecordado.empty())
        std::filesystem::current_path(directorioRecordado, e);
}

bool FicheroValido(std::string_view ruta, std::string_view extension) {
    if (ruta.size() < extension.size() ||
        !platform::encoding::equalNoCase(ruta.substr(ruta.size() - extension.size()), extension))
        return false;
    namespace pf = platform::files;
    pf::File f = pf::open(ruta, pf::READ, pf::SHARE_READ, pf::Disposition::OpenExisting);
    return f.isOpen();
}

} // namespace cliente
