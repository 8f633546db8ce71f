// The icon store.
#include "nucleo/almacen_iconos.h"

#include "nucleo/mensajes.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "nucleo/textos.h"
#include "nucleo/ventanas.h"
#include "platform/encoding.h"
#include "platform/registry.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace cliente {
namespace {

namespace reg = platform::registry;

// Keeps the icon list as a vector of positions in memory and mirrors it in the registry, one key
// per icon holding its position and its file. A change is written to the registry first. Only when
// that succeeds do ocupar and liberar bring the vector, the name index and the free positions into
// line, and avisar then tells the windows what moved. CargarIconos fills the memory side from the
// registry and repairs stored positions that cannot be kept. All the functions share the same
// unguarded namespace variables.
const std::string CLAVE_ICONOS = std::string(CLAVE_MIRASOL) + "\\iconos";

// The positions, the position of each name (folded as the registry folds
// key names) and the free positions below the end.
std::vector<EntradaIcono> entradas;
// Keys are folded names, so a lookup ignores case while the entry keeps the spelling it was stored
// under.
std::unordered_map<std::string, int> indice;
// Ordered, so that begin() is the lowest gap and EliminarIconoYCompactar can walk the gaps
// upwards. Positions at or past the end of entradas must not stay in it.
std::set<int> libres;
int enUso = 0;
CambioIconos ultimo;
TrabajoAlmacen trabajo;

void errorAlmacen() {
    MensajeError(lineas(
        {"Se ha producido un error accediendo al", "registro de configuraciones para leer o",
         "escribir los datos correspondientes a los", "iconos de las conexiones. Reinicie Mirasol",
         "y, si el problema persiste, consulte con el", "proveedor de la aplicación."_cp1252}));
}

std::string claveDe(const std::string& nombre) {
    return CLAVE_ICONOS + "\\" + nombre;
}

bool escribirOrden(const std::string& nombre, int p) {
    // Counted before the write is tried, so failed and rolled back writes count too.
    ++trabajo.valoresEscritos;
    return EscribirRegistro(HKEY_CURRENT_USER, claveDe(nombre), "NumeroOrden",
                            static_cast<uint32_t>(p));
}

bool escribirFichero(const std::string& nombre, const std::string& fichero) {
    ++trabajo.valoresEscritos;
    return EscribirRegistro(HKEY_CURRENT_USER, claveDe(nombre), "FicheroIcono",
                            std::string_view(fichero));
}

// Runs `escritura` as one write: all of it or nothing, the error box when
// it fails.
template <typename F> bool comoUnaEscritura(F escritura) {
    // A false from the callback becomes CANTWRITE, which makes the group fail. Callers change the
    // memory side only after true comes back, so a failure leaves both sides as they were.
    if (reg::atomically([&] { return escritura() ? reg::OK : reg::CANTWRITE; }) == reg::OK)
        return true;
    errorAlmacen();
    return false;
}

// The lookup structures again from the positions.
void indexar() {
    indice.clear();
    indice.reserve(entradas.size());
    libres.clear();
    enUso = 0;
    for (size_t p = 0; p < entradas.size(); ++p) {
        // A free position stays in the vector as an entry with enUso false; its place is what
        // gives the other icons their numbers.
        if (!entradas[p].enUso) {
            libres.insert(static_cast<int>(p));
            continue;
        }
        indice[platform::encoding::fold(entradas[p].nombre)] = static_cast<int>(p);
        ++enUso;
    }
}

// Puts an entry at p, growing the list when p is the end. p must not be greater than the size:
// positions skipped by the resize would be free without being in libres.
void ocupar(int p, EntradaIcono e) {
    if (p >= static_cast<int>(entradas.size()))
        entradas.resize(static_cast<size_t>(p) + 1);
    if (!entradas[static_cast<size_t>(p)].enUso)
        ++enUso;
    // Must come before the last line, which moves the name out of e.
    indice[platform::encoding::fold(e.nombre)] = p;
    libres.erase(p);
    entradas[static_cast<size_t>(p)] = std::move(e);
}

// Empties p but does not shrink the vector, so the positions after it keep their numbers. On a
// free position it does nothing.
void liberar(int p) {
    EntradaIcono& e = entradas[static_cast<size_t>(p)];
    if (!e.enUso)
        return;
    // The name is needed to find the index entry, so this comes before the entry is reset.
    indice.erase(platform::encoding::fold(e.nombre));
    e = EntradaIcono{};
    libres.insert(p);
    --enUso;
}

// Reported to the windows: the whole store, or these positions.
void avisar(std::vector<int> posiciones, bool todo = false) {
    // ultimo is filled before the windows are called, because UltimoCambio is where they can read
    // what changed.
    ultimo.todo = todo;
    ultimo.posiciones = std::move(posiciones);
    ventanas().iconosCambiados();
}

struct Leida {
    uint32_t orden;
    EntradaIcono entrada;
};

// Every icon key with its two values, in enumeration order; false when the
// store cannot be opened or a key lacks a value. The whole store is one
// query, whatever its size.
bool leerAlmacen(std::vector<Leida>* leidas) {
    if (!CrearClave(HKEY_CURRENT_USER, CLAVE_ICONOS))
        return false;
    struct Parcial {
        Leida leida;
        bool conOrden = false, conFichero = false;
    };
    std::vector<Parcial> parciales;
    reg::Status s = reg::readSubkeyValues(
        reg::CURRENT_USER, CLAVE_ICONOS,
        [&](std::string_view clave, const std::string* valor, uint32_t tipo,
            std::string_view datos) {
            // The values of one key arrive together, so a name other than the last one begins a
            // new record. The record is made even when the key has no value, which lets the check
            // at the end notice it.
            if (parciales.empty() || parciales.back().leida.entrada.nombre != clave)
                parciales.push_back({Leida{0, EntradaIcono{true, std::string(clave), {}}}});
            Parcial& p = parciales.back();
            if (!valor)
                return;
            if (!p.conOrden && platform::encoding::equalNoCase(*valor, "NumeroOrden")) {
                // A value of the wrong type or size leaves conOrden false, and the key then counts
                // as incomplete.
                if (tipo != reg::REG_DWORD || datos.size() != 4)
                    return;
                auto byte = [&](size_t i) {
                    return static_cast<uint32_t>(static_cast<uint8_t>(datos[i]));
                };
                // The lowest byte comes first: the bytes 02 01 00 00 give 2 + 256 = 258.
                p.leida.orden = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
                p.conOrden = true;
            } else if (!p.conFichero && platform::encoding::equalNoCase(*valor, "FicheroIcono")) {
                if (tipo != reg::REG_SZ)
                    return;
                // At most 1024 bytes, cut at the first zero, as the
                // program's reader takes a text.
                p.leida.entrada.fichero = CortarEnCero(std::string(datos.substr(0, 1024)));
                p.conFichero = true;
            }
        });
    if (s != reg::OK)
        return false;
    bool bien = true;
    for (Parcial& p : parciales) {
        // One incomplete key makes the whole read fail. The complete ones are still collected, but
        // CargarIconos drops them.
        if (!p.conOrden || !p.conFichero) {
            bien = false;
            continue;
        }
        leidas->push_back(std::move(p.leida));
    }
    return bien;
}

} // namespace

// The live list, free positions included, so its size can be greater than IconosEnUso(). Check
// enUso before using an entry.
const std::vector<EntradaIcono>& IconosGuardados() {
    return entradas;
}

int IconosEnUso() {
    return enUso;
}

const CambioIconos& UltimoCambio() {
    return ultimo;
}

const TrabajoAlmacen& TrabajoAlmacenIconos() {
    return trabajo;
}

// Builds the new list aside and replaces entradas only at the end, so a failed read or write
// leaves the list in memory untouched.
bool CargarIconos() {
    std::vector<Leida> leidas;
    if (!leerAlmacen(&leidas)) {
        errorAlmacen();
        return false;
    }
    // Exactly as many positions as icons, so gaps do not outlive a load: two icons stored at 0 and
    // 2 come back at 0 and 1.
    std::vector<EntradaIcono> nuevas(leidas.size());
    std::vector<Leida*> sinSitio;
    for (Leida& l : leidas) {
        // A position past the end or already taken sends the icon to the second pass. With stored
        // positions 0, 0 and 7, the first icon keeps 0 and the others then get 1 and 2.
        if (l.orden >= nuevas.size() || nuevas[l.orden].enUso) {
            sinSitio.push_back(&l);
            continue;
        }
        nuevas[l.orden] = std::move(l.entrada);
    }
    // The lowest stored positions take the free ones first, in order: what a
    // store written in position order (as a whole save writes it) gives.
    std::stable_sort(sinSitio.begin(), sinSitio.end(),
                     [](const Leida* a, const Leida* b) { return a->orden < b->orden; });
    std::vector<int> movidas;
    size_t libre = 0;
    for (Leida* l : sinSitio) {
        while (libre < nuevas.size() && nuevas[libre].enUso)
            ++libre;
        if (libre == nuevas.size())
            break;
        nuevas[libre] = std::move(l->entrada);
        movidas.push_back(static_cast<int>(libre));
    }
    // Only the icons that got another position are written back; a store already in order costs no
    // write.
    if (!movidas.empty() && !comoUnaEscritura([&] {
            for (int p : movidas)
                if (!escribirOrden(nuevas[static_cast<size_t>(p)].nombre, p))
                    return false;
            return true;
        }))
        return false;
    entradas = std::move(nuevas);
    indexar();
    avisar({}, true);
    return true;
}

// Deletes the whole key and writes each used position again. Both belong to one write, so a
// failure halfway brings the deleted icons back.
bool GuardarIconos() {
    bool bien = comoUnaEscritura([] {
        ++trabajo.clavesBorradas;
        if (!BorrarClave(HKEY_CURRENT_USER, CLAVE_ICONOS))
            return false;
        for (size_t p = 0; p < entradas.size(); ++p) {
            const EntradaIcono& e = entradas[p];
            if (e.enUso && (!escribirOrden(e.nombre, static_cast<int>(p)) ||
                            !escribirFichero(e.nombre, e.fichero)))
                return false;
        }
        return true;
    });
    if (bien)
        avisar({}, true);
    return bien;
}

bool AnadirIcono(const std::string& nombre, const std::string& fichero) {
    std::string guardado = fichero;
    Ruta partes = SepararRuta(fichero);
    // A file in the icon folder is stored by its bare name, any other with the path given. The
    // comparison with the stored entry below relies on this form.
    if (platform::encoding::equalNoCase(partes.directorio, DirectorioIconos()))
        guardado = partes.fichero;
    int p = PosicionIcono(nombre);
    if (p >= 0) {
        const EntradaIcono& e = entradas[static_cast<size_t>(p)];
        // Nothing to write when the store holds it already (the panel still
        // looks at the file, which an installation may have copied anew).
        if (e.nombre == nombre && e.fichero == guardado) {
            avisar({p});
            return true;
        }
        // The same key (under the spelling it was made with) takes the new
        // file; a new spelling of the name is the key made again.
        bool mismoNombre = e.nombre == nombre;
        if (!comoUnaEscritura([&] {
                if (mismoNombre)
                    return escribirFichero(nombre, guardado);
                ++trabajo.clavesBorradas;
                // Deletes by the stored spelling, then writes under the new one. The position is
                // written again because it went with the key.
                return BorrarClave(HKEY_CURRENT_USER, claveDe(e.nombre)) &&
                       escribirOrden(nombre, p) && escribirFichero(nombre, guardado);
            }))
            return false;
        liberar(p);
        ocupar(p, EntradaIcono{true, nombre, guardado});
        avisar({p});
        return true;
    }
    // The lowest gap is filled before the list grows: with four positions and 1 free the icon goes
    // to 1, with none free to 4.
    p = libres.empty() ? static_cast<int>(entradas.size()) : *libres.begin();
    if (!comoUnaEscritura(
            [&] { return escribirOrden(nombre, p) && escribirFichero(nombre, guardado); }))
        return false;
    ocupar(p, EntradaIcono{true, nombre, guardado});
    avisar({p});
    return true;
}

// Leaves a gap at the icon's position, unlike EliminarIconoYCompactar. A name that is not stored
// counts as removed.
bool QuitarIcono(const std::string& nombre) {
    int p = PosicionIcono(nombre);
    if (p < 0)
        return true;
    ++trabajo.clavesBorradas;
    if (!BorrarClave(HKEY_CURRENT_USER, claveDe(entradas[static_cast<size_t>(p)].nombre))) {
        errorAlmacen();
        return false;
    }
    liberar(p);
    avisar({p});
    return true;
}

bool EliminarIconoYCompactar(const std::string& nombre) {
    int p = PosicionIcono(nombre);
    if (p < 0)
        return true;
    // As many positions as icons remain: the icons beyond them, lowest
    // first, move to the free positions below, lowest first (there are as
    // many of those as of these).
    const int quedan = enUso - 1;
    // Example: positions 0, 2, 3 and 4 in use, 1 free, and 2 to be removed. Three icons remain,
    // the gaps are 1 and 2, and the icons at 3 and 4 move to 1 and 2.
    std::vector<int> huecos;
    for (int l : libres) {
        if (l >= quedan)
            break;
        huecos.push_back(l);
    }
    // The memory side is still unchanged, so p is not in libres yet and is added here, in its
    // sorted place.
    if (p < quedan)
        huecos.insert(std::lower_bound(huecos.begin(), huecos.end(), p), p);
    std::vector<std::pair<int, int>> movimientos; // from, to
    for (int desde = quedan; desde < static_cast<int>(entradas.size()); ++desde)
        if (desde != p && entradas[static_cast<size_t>(desde)].enUso &&
            movimientos.size() < huecos.size())
            movimientos.push_back({desde, huecos[movimientos.size()]});
    std::string borrada = entradas[static_cast<size_t>(p)].nombre;
    if (!comoUnaEscritura([&] {
            ++trabajo.clavesBorradas;
            if (!BorrarClave(HKEY_CURRENT_USER, claveDe(borrada)))
                return false;
            for (const auto& [desde, hasta] : movimientos)
                if (!escribirOrden(entradas[static_cast<size_t>(desde)].nombre, hasta))
                    return false;
            return true;
        }))
        return false;
    liberar(p);
    // Holds p and the destinations. The positions left behind lie past the new end, and p may too,
    // so a reader must check it against the size.
    std::vector<int> tocadas{p};
    for (const auto& [desde, hasta] : movimientos) {
        EntradaIcono e = entradas[static_cast<size_t>(desde)];
        liberar(desde);
        ocupar(hasta, std::move(e));
        tocadas.push_back(hasta);
    }
    entradas.resize(static_cast<size_t>(std::max(quedan, 0)));
    // AnadirIcono takes the lowest entry of libres unchecked, so those cut off with the tail must
    // go.
    libres.erase(libres.lower_bound(quedan), libres.end());
    avisar(std::move(tocadas));
    return true;
}

// Positions out of range give false without an error box. Equal ones give true with nothing
// written or reported.
bool IntercambiarIconos(int a, int b) {
    int n = static_cast<int>(entradas.size());
    if (a < 0 || b < 0 || a >= n || b >= n)
        return false;
    if (a == b)
        return true;
    EntradaIcono& ea = entradas[static_cast<size_t>(a)];
    EntradaIcono& eb = entradas[static_cast<size_t>(b)];
    if (!comoUnaEscritura([&] {
            // A free position has no key to write, so a swap with one simply moves the icon there.
            return (!ea.enUso || escribirOrden(ea.nombre, b)) &&
                   (!eb.enUso || escribirOrden(eb.nombre, a));
        }))
        return false;
    EntradaIcono primera = std::move(ea), segunda = std::move(eb);
    // Both positions are emptied before either is filled; ocupar then points each name at its new
    // position.
    liberar(a);
    liberar(b);
    if (primera.enUso)
        ocupar(b, std::move(primera));
    if (segunda.enUso)
        ocupar(a, std::move(segunda));
    avisar({a, b});
    return true;
}

// Gives -1 for an unknown name. Only a hit adds to entradasComparadas.
int PosicionIcono(const std::string& nombre) {
    auto i = indice.find(platform::encoding::fold(nombre));
    if (i == indice.end())
        return -1;
    ++trabajo.entradasComparadas;
    return i->second;
}

// The pointer goes into entradas and holds only until the store next changes.
const EntradaIcono* BuscarIcono(const std::string& nombre) {
    int p = PosicionIcono(nombre);
    return p < 0 ? nullptr : &entradas[static_cast<size_t>(p)];
}

} // namespace cliente
