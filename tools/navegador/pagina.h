// The demo browser's page: its start page as it finds it (its INI file
// beside it, [Main] "Home Page", or the command line) turned into a file of
// the machine or a page on the network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace navegador {

struct Pagina {
    std::string direccion;                     // as written (Windows-1252)
    std::optional<std::filesystem::path> host; // a local page: its host file
    // A local page that is no file of the machine: one without a drive
    // (nothing is looked up in the working folder), on the host-root drive
    // z:, or behind a link that leads out of the machine. It has no host
    // file and is not shown.
    bool ajena = false;
};

// The INI file of a browser at `ejecutable` (a Windows path): the same name
// with ".ini".
std::string rutaIni(const std::string& ejecutable);

// A local page ("file:///c|/castamar/html/dir.htm", "C:\castamar\mirasol.htm")
// gets its host file when it is a file of the machine; any other address
// (http://...) none.
Pagina resolver(const std::string& direccion);

// A page's file is what an address names: it is read only when it is a
// regular file of at most this many bytes (a FIFO or a device is refused
// at once).
inline constexpr uint64_t MAXIMO_PAGINA = 1 << 20;

// The page's text (Windows-1252) as UTF-8; none when the file cannot be read.
std::optional<std::string> leerPagina(const std::filesystem::path& host);

} // namespace navegador
