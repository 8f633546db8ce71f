// Reading the session log diario.msl without changing it: a reader of its
// ring for the programs that only look at the log (mirasol-marcar's "diario"
// and "resumen", the accounts, the budget check before a call).
//
// The library writes the log and is the only one that does: its open takes
// write access, applies the preferences' size limit and may rewrite the
// file. A reader must do none of that, must read a log of any length the
// format allows, and must get in while mirasol.exe holds the log open for
// writing (it shares reading only). So this reader opens the file for
// reading alone, sharing read and write with every other opener, and reads
// the records itself: record 0 is the header (record count with the header,
// next overwrite position, capacity in records; little-endian 32-bit
// numbers), records 1 onwards are the lines, 128 bytes each; a full log is a
// ring whose oldest line is the next overwrite position.
//
// The lines are those the header counted when the log was opened: a line
// that the writer adds meanwhile is not read, and a line that it writes over
// the oldest of a full ring meanwhile may be read in its newer form. While
// the reader holds the file, the library's emptying and compaction cannot
// replace it (the platform's sharing rules, as on Windows).
#pragma once

#include "biblioteca.h"
#include "platform/files.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sesion {

inline constexpr uint32_t REGISTRO_DIARIO = 128; // bytes of a record

// The log's Windows path as the library works it out: the installation
// directory that it reports, a "\" when it does not end in one, and
// "diario.msl"; the name alone when there is no installation directory.
std::string rutaDiario(const Biblioteca& b);

class LectorDiario {
public:
    enum class Apertura {
        ABIERTO,    // the lines can be read
        NO_EXISTE,  // there is no log: an empty one
        NO_SE_ABRE, // it is there and cannot be opened (a folder, no permission)
        CABECERA,   // its header is not one the library can have written
    };

    // Opens the log at `ruta` (a Windows path) for reading.
    Apertura abrir(const std::string& ruta);
    // Lines of the log as its header counted them at the opening.
    uint32_t lineas() const { return lineas_; }
    // The next line's 128 bytes, oldest first, valid until the next call;
    // null after the newest line, or when a read fails (fallo() then).
    const char* siguiente();
    bool fallo() const { return fallo_; }

private:
    platform::files::File fichero_;
    uint32_t lineas_ = 0;
    // The ring's records in line order: [tramo_[0].primero, tramo_[0].fin)
    // and then [tramo_[1].primero, tramo_[1].fin).
    struct Tramo {
        uint32_t primero = 0, fin = 0;
    } tramo_[2];
    int tramoActual_ = 0;
    uint32_t proximo_ = 0; // next record to read from the file
    std::vector<char> bloque_;
    size_t enBloque_ = 0, usados_ = 0; // records in the block, records handed out
    bool fallo_ = false;

    bool leerBloque();
};

// The four fields of a line: the text between its zero bytes (a field with
// no zero byte after it runs to the end of the record); the fourth ends at
// the first zero byte of the padding.
struct CamposLinea {
    std::string_view fecha, hora, accion, informacion;
};
CamposLinea camposDe(const char* registro);

} // namespace sesion
