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
// Names keep the registry's limits (platform/registry.h): a longer name or a
// deeper key is a bad line.
#pragma once

#include "platform/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace regedit {

using platform::registry::Key;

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

// Reads the bytes of a file. A line that cannot be understood is reported
// and skipped, and so are the values of a key that cannot be understood. In
// UTF-8, a character that Windows-1252 lacks becomes "?" and is reported
// (which, like any problem, keeps applyChanges from writing the file).
std::vector<Change> parse(std::string_view file, std::vector<Problem>* problems);

// Bytes in hexadecimal, "01,ff,2a" (blanks around them and a final comma
// allowed).
bool parseHexBytes(std::string_view list, std::string* bytes);

// Makes the changes in the registry as one write: all of them when
// `problems` is empty and stays so, none otherwise. Every change is tried
// and each failure is reported with its line. True when the changes were
// made.
bool applyChanges(const std::vector<Change>& changes, std::vector<Problem>* problems);

// The text of the key `path` with everything under it, or of every root
// when `path` is empty. NOT_FOUND when the key does not exist. Names that the
// text cannot hold (with a line break) are reported and left out.
platform::registry::Status exportText(std::string_view path, std::string* text,
                                      std::vector<Problem>* problems);

} // namespace regedit
