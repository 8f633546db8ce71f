// REGEDIT4 text: reading it into the machine's registry and writing the
// registry out in it (the command line is linea_ordenes.h).
//
// The text is Windows-1252 (or UTF-8 after a byte-order mark, converted on
// reading) with CR LF line ends (LF alone and CR alone are read as line
// ends too):
//
//   REGEDIT4
//
//   [HKEY_LOCAL_MACHINE\Software\Castamar]   a key, created with its path
//   "nombre"="C:\\castamar"                   REG_SZ, stored with its NUL;
//                                             \\ and \" are escaped
//   @="texto"                                 the key's default value
//   "n"=dword:0000001f                        REG_DWORD
//   "b"=hex:01,02,\                           REG_BINARY; a line ending in "\"
//     03                                      goes on in the next one
//   "e"=hex(2):25,00                          a value of any other type (the
//                                             type in hexadecimal)
//   "x"=-                                     deletes the value
//   [-HKEY_CURRENT_USER\Software\Vieja]       deletes the key and all below it
//
// Lines starting with ";" are comments. Written text keeps every byte: a
// REG_SZ that is not one NUL-terminated line of text is written as hex(1).
// Names and data keep the registry's limits (platform/registry.h): a longer
// name, a deeper key or larger data is a bad line, and so is a name that
// holds a NUL. A line, or the text of a value with the lines that continue
// it, of more than MAX_TEXTO bytes is a bad line too, and is not kept in
// memory whole: reading and writing take memory for one value at a time,
// whatever the size of the file or of the registry.
#pragma once

#include "platform/registry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regedit {

using platform::registry::Key;

// The text of one value in a file, in bytes: its line and the lines that
// continue it (room for the largest data as hexadecimal with blanks).
inline constexpr size_t MAX_TEXTO = 4 * platform::registry::MAX_VALUE_DATA;

// "HKEY_LOCAL_MACHINE\Software\..." (or HKLM, HKCU, HKCR, HKU), without
// regard to case.
struct KeyPath {
    Key root;
    std::string_view subkey; // without the leading "\"
};
std::optional<KeyPath> parseKeyPath(std::string_view path);
const char* rootName(Key root);

struct Problem {
    int line; // 0: not tied to a line
    std::string message;
};

// Where problems go as they are found, in the order of the file's lines.
using Informe = std::function<void(const Problem&)>;

// One change asked for by a file.
struct Change {
    enum Kind { KEY, DELETE_KEY, VALUE, DELETE_VALUE };
    Kind kind = KEY;
    int line = 0;
    Key root = 0;       // KEY, DELETE_KEY
    std::string subkey; // KEY, DELETE_KEY
    std::string name;   // VALUE, DELETE_VALUE: a value of the last KEY
    uint32_t type = 0;
    std::string data;
};

// Reads REGEDIT4 text as its bytes come, in pieces of any size, and hands
// on each change as soon as its lines are read. A line that cannot be
// understood is reported and skipped, and so are the values of a key that
// cannot be understood. In UTF-8, a character that Windows-1252 lacks
// becomes "?" and is reported (which, like any problem, keeps the file from
// being written).
class Lector {
public:
    Lector(std::function<void(Change&&)> cambio, Informe informe);
    ~Lector();
    Lector(const Lector&) = delete;
    Lector& operator=(const Lector&) = delete;

    // The next bytes of the file.
    void leer(std::string_view bytes);
    // The end of the file.
    void terminar();
    // Whether the text is not REGEDIT4 at all: what follows is not read.
    bool rechazado() const;

private:
    struct Estado;
    std::unique_ptr<Estado> estado_;
};

// The whole text of a file read with a Lector.
std::vector<Change> parse(std::string_view file, std::vector<Problem>* problems);

// Bytes in hexadecimal, "01,ff,2a" (blanks around them and a final comma
// allowed).
bool parseHexBytes(std::string_view list, std::string* bytes);

// Makes the changes in the registry as one write: all of them when
// `problems` is empty and stays so, none otherwise. Every change is tried
// and each failure is reported with its line; a failure of the store itself
// (no room, an I/O error) is reported once and ends the trying. True when
// the changes were made.
bool applyChanges(const std::vector<Change>& changes, std::vector<Problem>* problems);

// Reads a REGEDIT4 file from the descriptor `fd` to its end and makes its
// changes in the registry as they are read, all as one write: kept when no
// line failed, undone otherwise (a file is loaded whole or not at all). The
// problems go to `informe` as they are found. True when the file was loaded.
bool importar(int fd, const Informe& informe);

// Where an export goes: each call takes the next piece of the text (a few
// tens of kB); false when it could not, which ends the export.
using Salida = std::function<bool(std::string_view)>;

// Writes the text of the key `path` with everything under it, or of every
// root when `path` is empty, to `salida` as it is read. NOT_FOUND when the
// key does not exist; CANTWRITE when `salida` refused a piece (an export
// writes nothing into the registry, so nothing else answers it). What the
// text cannot hold (names with a line break or a NUL, data past the limit,
// keys too deep: only a store written outside these limits has them) is
// reported and left out.
platform::registry::Status exportar(std::string_view path, const Salida& salida,
                                    const Informe& informe);

// The same into a text.
platform::registry::Status exportText(std::string_view path, std::string* text,
                                      std::vector<Problem>* problems);

// What a registry status means, for messages ("no queda espacio en el disco").
std::string describe(platform::registry::Status st);

} // namespace regedit
