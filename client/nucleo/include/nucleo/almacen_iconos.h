// The connection icons' store: HKCU Software\Castamar\Mirasol\iconos holds
// one key per connection with an icon, with NumeroOrden (its position on
// the panel, from 0) and FicheroIcono (a bare file name in the program's
// iconos\ folder, or a path). The panel shows the positions in order; a
// position holds one icon at most, and a position freed between icons stays
// free until an icon is added.
//
// Every change is written at once, as one write, and then reported to the
// windows (Ventanas::iconosCambiados).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cliente {

// The largest icon file that is copied into iconos\ or read for the panel:
// an icon of a few sizes takes a few kilobytes.
inline constexpr uint64_t MAXIMO_BYTES_ICONO = 1024 * 1024;

struct EntradaIcono {
    bool enUso = false;
    std::string nombre;  // connection name (Windows-1252)
    std::string fichero; // icon file: a bare name in iconos\, or a path
};

// The positions as the last load or change left them.
const std::vector<EntradaIcono>& IconosGuardados();

// Reads the store. An icon whose position is beyond the count of icons, or
// taken twice, would need room the store does not have: it takes a free
// position below, and the store is written back. False, after the store's
// error box, when it cannot be read.
bool CargarIconos();
// Writes the positions as they are; false, after the error box, when it
// cannot (the store is then left as it was).
bool GuardarIconos();
// Gives the connection its icon file: in its position when it has one, in
// the first free position otherwise. A file of the icon folder is kept by
// its bare name.
bool AnadirIcono(const std::string& nombre, const std::string& fichero);
// Removes the connection's icon (nothing when it has none).
bool QuitarIcono(const std::string& nombre);
// Swaps the icons of two positions.
bool IntercambiarIconos(int a, int b);
// The position of the connection's icon, -1 when it has none.
int PosicionIcono(const std::string& nombre);

} // namespace cliente
