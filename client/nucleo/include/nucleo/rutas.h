// The program's directories, path splitting and the file check. Paths are
// Windows paths (Windows-1252).
#pragma once

#include <string>
#include <string_view>

namespace cliente {

// The installation directory that the library reports, ending in "\"; ".\"
// when the library gives nothing.
std::string DirectorioPrograma();
std::string DirectorioIconos();  // DirectorioPrograma() + "iconos\"
std::string DirectorioBitmaps(); // DirectorioPrograma() + "bitmaps\"
std::string DirectorioHtml();    // DirectorioPrograma() + "html" (no final "\")
std::string DirectorioWindows(); // "C:\WINDOWS\"; empty when unknown

struct Ruta {
    std::string directorio; // up to and including the last "\"
    std::string fichero;
};
Ruta SepararRuta(std::string_view ruta);

struct Unidad {
    std::string unidad; // "C:" or empty
    std::string resto;
};
Unidad SepararUnidad(std::string_view ruta);

// The path without its drive begins with "\".
bool RutaAbsoluta(std::string_view ruta);
std::string TerminarEnBarra(std::string_view ruta);

// Remembers the current drive and directory and makes `directorio` current;
// VolverDirectorio goes back to the remembered one.
bool CambiarDirectorio(std::string_view directorio);
void VolverDirectorio();

// The path ends with `extension` (without regard to case) and the file can
// be opened for reading.
bool FicheroValido(std::string_view ruta, std::string_view extension);

} // namespace cliente
