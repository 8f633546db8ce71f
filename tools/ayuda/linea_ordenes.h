// The command line of the help viewer (winhlp32.exe and winhelp.exe, one
// program):
//
//   winhlp32 [-g] [-n NÚMERO] [-p] FICHERO
//
//   FICHERO   the help document, a Windows path ("C:\castamar\mirasol.hlp");
//             a name without folder is looked for in the current directory
//             and then in C:\WINDOWS
//   -g        prepares the document: checks it and writes its index beside it
//             ("mirasol.gid"), then ends without a window (exit code 0, or 1
//             when the document cannot be read)
//   -n NÚMERO opens at that topic; without it the window opens at the
//             contents (or at the first topic when there is no ".cnt")
//   -p        shows the topic in a small pop-up window that closes at the next
//             click or key, as what's-this help does
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ayuda {

struct Orden {
    bool preparar = false;  // -g
    bool emergente = false; // -p
    uint32_t tema = 0;      // -n; 0 = none
    std::string fichero;    // as given (Windows-1252)
};

// The arguments after the program's name (Windows-1252). None, with `error`
// (UTF-8) set, when they do not form a command line of the viewer.
std::optional<Orden> leerOrden(const std::vector<std::string>& argumentos, std::string* error);

// The host file of the document named on the command line, or none when the
// name cannot be a file of the machine.
std::optional<std::filesystem::path> ficheroDeAyuda(const std::string& nombre);

// "-g": checks the document and writes its index. 0 when the document is
// sound (an index that cannot be written is only reported), 1 otherwise;
// what went wrong goes to `errores`.
int preparar(const std::filesystem::path& documento, std::ostream& errores);

} // namespace ayuda
