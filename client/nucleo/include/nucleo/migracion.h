// Migration of the connections of the earlier version: the list "cnx.glb",
// one ".cnx" file per connection and the icon list "iconos.icx", all in the
// program directory, become connection records with their icons; the old
// files are removed afterwards.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cliente {

// Offers the conversion while "cnx.glb" is there, converts on Yes, and
// removes the old files when there is no list or after a conversion.
// Always true.
bool MigrarConexiones();

// The icon file of `nombre` in the icon list `ruta` (the first record whose
// name field is exactly `nombre`); false when there is none or the list
// cannot be read.
bool BuscarIconoAntiguo(const std::string& ruta, const std::string& nombre, std::string* icono);

// The fields of the old text files, one after the other regardless of line
// breaks: separated by commas or line ends, blanks before a field skipped,
// a field optionally enclosed in double quotes. The reader is bounded: a
// field longer than MAXIMO_CAMPO, an unclosed quote or a file longer than
// MAXIMO_FICHERO is an error, not an endless read.
class LectorCampos {
public:
    static constexpr size_t MAXIMO_CAMPO = 1024;
    static constexpr size_t MAXIMO_FICHERO = 1024 * 1024;

    // Opens a file (Windows path); abierto() tells whether it could be read.
    explicit LectorCampos(const std::string& ruta);
    // Reads a text given in memory (a file its caller has read).
    static LectorCampos deTexto(std::string texto);

    bool abierto() const { return abierto_; }
    bool fin(); // nothing but blanks and line ends remain
    // The next field; false at the end or on an error (error() tells).
    bool campo(std::string* valor);
    bool error() const { return error_; }

private:
    LectorCampos() = default;
    std::string datos_;
    size_t pos_ = 0;
    bool abierto_ = false;
    bool error_ = false;
    bool demasiado_ = false; // the file is longer than MAXIMO_FICHERO
};

} // namespace cliente
