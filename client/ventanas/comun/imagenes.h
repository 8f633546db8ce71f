// Pictures from files of the machine: the picture-loading rule (the default
// picture when a file cannot be loaded) with bounds on the file and the
// picture's size, and the program's own pictures (traffic lights,
// hourglass, tool bar, trash can, default icon).
#pragma once

#include <QPixmap>
#include <cstdint>
#include <string>
#include <vector>

namespace cliente {

// Bounds on what a picture file may be: larger files and pictures are not
// decoded (their header is read first). An icon file (".ico") is bounded by
// MAXIMO_BYTES_ICONO (nucleo/almacen_iconos.h) instead.
inline constexpr qint64 MAXIMO_BYTES_IMAGEN = 16 * 1024 * 1024;
inline constexpr int MAXIMO_LADO_IMAGEN = 2048;

// The picture of a file (Windows path); false when it cannot be loaded
// (missing, unreadable, damaged, too large).
bool LeerImagen(const std::string& ruta, QPixmap* imagen);

// The picture-loading rule: the file's picture, or the default picture and
// false.
bool CargarImagen(const std::string& ruta, QPixmap* imagen);

// The default picture (the default icon of the installation, or one drawn
// here when even that cannot be read).
const QPixmap& ImagenPorDefecto();

// Pixels a side of a connection icon's picture, as the icon panel draws it.
inline constexpr int LADO_ICONO = 32;
// The Windows path of a connection icon's file as the icon store names it
// (a bare name in the installation's iconos\ folder, or a path).
std::string RutaIcono(const std::string& fichero);
// A connection icon's picture: the picture-loading rule, scaled to
// LADO_ICONO pixels a side when it is not that size.
QPixmap ImagenDeIcono(const std::string& ruta);
// The same, read once for every icon that names the same file (Windows
// paths compared without regard to case): the picture is read again only
// when the file's size or modification time changed, which is looked at
// once after each RevisarImagenesIconos().
QPixmap ImagenDeIconoCompartida(const std::string& ruta);
// Files may have changed (an icon was added or changed): the next use of
// each shared picture looks at its file again.
void RevisarImagenesIconos();
// How many picture files have been decoded since the process started (the
// tests hold the panel's and the chooser's cost to what they show by it).
uint64_t ImagenesDecodificadas();

// The program's pictures, from the installation's "interfaz\" folder (a
// drawn stand-in of the same size for any that is missing).
std::vector<QPixmap> ImagenesSemaforo();     // 3 traffic lights, 16 x 16
std::vector<QPixmap> ImagenesArena();        // 14 hourglass frames (13 used), 17 x 17
std::vector<QPixmap> ImagenesHerramientas(); // 8 tool-bar pictures, 16 x 16
QPixmap ImagenPapelera();                    // the trash can, 32 x 32
QPixmap ImagenArrastrePapelera();            // its drag picture, 32 x 32

} // namespace cliente
