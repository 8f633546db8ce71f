// The first icon of a program file (a Windows executable's first icon
// group, rebuilt as an icon file), or of an icon file itself. Program files
// are outside input: the file, the resource tree and the icon are bounded,
// and every offset is checked before it is read.
#pragma once

#include <QPixmap>
#include <string>

namespace cliente {

// Larger files are not read for their icon (an icon file: larger than
// MAXIMO_BYTES_ICONO, nucleo/almacen_iconos.h).
inline constexpr qint64 MAXIMO_BYTES_EJECUTABLE = 32 * 1024 * 1024;

// Icon 0 of the file (Windows path), its 32 x 32 image (or the nearest size,
// scaled); false when the file has no icon (no resources, not a Windows
// program, damaged, unreadable).
bool ExtraerIcono(const std::string& ruta, QPixmap* icono);

// The same from the file's bytes.
bool IconoDeBytes(const std::string& bytes, QPixmap* icono);

} // namespace cliente
