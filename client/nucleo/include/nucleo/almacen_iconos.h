// The connection icons' store: HKCU Software\Castamar\Mirasol\iconos holds
// one key per connection with an icon, with NumeroOrden (its position on
// the panel, from 0) and FicheroIcono (a bare file name in the program's
// iconos\ folder, or a path). The panel shows the positions in order; a
// position holds one icon at most, and a position freed between icons stays
// free until an icon is added.
//
// A change writes what it changes and nothing else (an added icon its two
// values, a new file its FicheroIcono, a swap two NumeroOrden), each change
// as one write, and then reports which positions it touched to the windows
// (Ventanas::iconosCambiados, UltimoCambio). GuardarIconos still writes the
// whole store as one write.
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
// How many positions hold an icon.
int IconosEnUso();

// What the last load or change touched: every position (`todo`), or only
// those listed (positions of the array as it is now; the array may have
// grown or shrunk by them).
struct CambioIconos {
    bool todo = true;
    std::vector<int> posiciones;
};
const CambioIconos& UltimoCambio();

// Reads the store. An icon whose position is beyond the count of icons, or
// taken twice, would need room the store does not have: it takes a free
// position below (the lowest stored positions first), and its new position
// is written back. False, after the store's error box, when it cannot be
// read.
bool CargarIconos();
// Writes the positions as they are, the whole store as one write; false,
// after the error box, when it cannot (the store is then left as it was).
bool GuardarIconos();
// Gives the connection its icon file: in its position when it has one, in
// the first free position otherwise. A file of the icon folder is kept by
// its bare name.
bool AnadirIcono(const std::string& nombre, const std::string& fichero);
// Removes the connection's icon (nothing when it has none); its position
// stays free.
bool QuitarIcono(const std::string& nombre);
// Removes the connection's icon and then leaves the positions as reading
// the store again would: as many positions as icons, an icon beyond them
// moved to the free one (what the panel's "Eliminar icono" does).
bool EliminarIconoYCompactar(const std::string& nombre);
// Swaps the icons of two positions.
bool IntercambiarIconos(int a, int b);
// The position of the connection's icon (names compared as the registry
// compares them), -1 when it has none.
int PosicionIcono(const std::string& nombre);
// The connection's entry, null when it has no icon.
const EntradaIcono* BuscarIcono(const std::string& nombre);

// What the store has done since the process started, for the tests that
// hold its cost to the size of a change: registry values written, icon keys
// deleted (one at a time, or the whole store), and entries compared with a
// connection's name by the lookups.
struct TrabajoAlmacen {
    uint64_t valoresEscritos = 0;
    uint64_t clavesBorradas = 0;
    uint64_t entradasComparadas = 0;
};
const TrabajoAlmacen& TrabajoAlmacenIconos();

} // namespace cliente
