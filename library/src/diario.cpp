// The session log diario.msl: a file of 128-byte records. Record 0 is the
// header (four little-endian 32-bit numbers: record count with the header,
// next overwrite position, capacity in records, read position; then zeros);
// records 1 onwards are the lines. A log with a capacity is a ring: once the
// record count reaches it, each new line replaces the oldest.
//
// While open, the file is shared for reading only (others may read it, no
// one else may write it). The header is kept in memory, so that writing a
// line is two positioned writes; lines are read a block of records at a time.
#include "marco.h"
#include "platform/files.h"

#include <cstring>
#include <string>
#include <vector>

namespace mirasol {

namespace files = platform::files;

namespace {

constexpr uint32_t REGISTRO = 128;
// Eight records make one kilobyte.
constexpr uint32_t REGISTROS_POR_KBYTE = 1024 / REGISTRO;
// A file of the machine's file system holds at most 4 GiB - 1 bytes, so no
// log can have more records than this, whatever its header says or however
// large a sparse file claims to be; the 32-bit count can then never wrap.
constexpr uint32_t MAX_REGISTROS = UINT32_MAX / REGISTRO;
// Records read at once by a line read (32 KiB).
constexpr uint32_t REGISTROS_BLOQUE = 256;

enum Resultado : int32_t {
    HECHO = 0,
    NO_SE_ABRE = 1,
    CABECERA = 2,
    ENTRADA_SALIDA = 3,
    NO_HAY_LINEA = 4,
    LIMITE = 5,
};

struct Diario {
    files::File fichero;
    uint32_t registros = 0; // record count, the header included
    uint32_t siguiente = 0; // next overwrite position of a full ring
    uint32_t capacidad = 0; // 0: no limit
    uint32_t lectura = 0;   // next line of the sequential reading

    // A block of consecutive records read at once, so that reading the log
    // line after line costs one read per block. It is valid only for the
    // ring it was read from: any write, opening or compaction forgets it.
    std::vector<uint8_t> bloque;
    uint32_t bloquePrimero = 0, bloqueCuantos = 0; // records of the file it holds
    uint32_t bloqueRegistros = 0, bloqueSiguiente = 0;

    void olvidarBloque() { bloqueCuantos = 0; }
    bool abierto() const { return fichero.isOpen(); }
    bool lleno() const { return capacidad != 0 && registros >= capacidad; }
};

Diario& diario() {
    static Diario d;
    return d;
}

// Worked out at the first use and kept for the life of the library.
const std::string& rutaDiario() {
    static const std::string ruta = [] {
        std::string r = directorioInstalacion();
        anadirBarra(r);
        return r + "diario.msl";
    }();
    return ruta;
}

uint32_t capacidadDe(uint32_t limiteKbytes) {
    uint64_t capacidad = uint64_t(limiteKbytes) * REGISTROS_POR_KBYTE;
    return static_cast<uint32_t>(capacidad < MAX_REGISTROS ? capacidad : MAX_REGISTROS);
}

// ⌈registros × 128 / 1024⌉
uint32_t kbytesDe(uint32_t registros) {
    return registros / REGISTROS_POR_KBYTE + (registros % REGISTROS_POR_KBYTE != 0);
}

void ponerNumero(uint8_t* destino, uint32_t n) {
    for (int i = 0; i < 4; ++i)
        destino[i] = static_cast<uint8_t>(n >> (8 * i));
}

uint32_t tomarNumero(const uint8_t* origen) {
    return uint32_t(origen[0]) | uint32_t(origen[1]) << 8 | uint32_t(origen[2]) << 16 |
           uint32_t(origen[3]) << 24;
}

bool escribirCabecera(const Diario& d) {
    uint8_t cabecera[REGISTRO] = {};
    ponerNumero(cabecera, d.registros);
    ponerNumero(cabecera + 4, d.siguiente);
    ponerNumero(cabecera + 8, d.capacidad);
    ponerNumero(cabecera + 12, d.lectura);
    return d.fichero.writeAt(cabecera, REGISTRO, 0) == REGISTRO;
}

// A header that this library cannot have written (no header record, a
// position outside the ring, an overwrite position in a ring that is not
// full yet, more records than the capacity, than the file holds or than any
// file can hold) is unreadable: trusting it would put lines anywhere.
bool cabeceraCoherente(const Diario& d) {
    if (d.registros == 0 || d.registros > MAX_REGISTROS || d.siguiente == 0)
        return false;
    if (d.capacidad != 0 && (d.registros > d.capacidad || d.siguiente >= d.capacidad))
        return false;
    // Overwriting starts only once the ring is full.
    if (!d.lleno() && d.siguiente != 1)
        return false;
    auto tamano = d.fichero.size();
    return tamano && *tamano >= uint64_t(d.registros) * REGISTRO;
}

bool leerCabecera(Diario& d) {
    uint8_t cabecera[REGISTRO];
    if (d.fichero.readAt(cabecera, REGISTRO, 0) != REGISTRO)
        return false;
    d.registros = tomarNumero(cabecera);
    d.siguiente = tomarNumero(cabecera + 4);
    d.capacidad = tomarNumero(cabecera + 8);
    return cabeceraCoherente(d);
}

// `error` (may be null) receives the system's reason when the file does not open.
int32_t abrirFichero(Diario& d, const std::string& ruta, files::Disposition modo,
                     uint32_t limiteKbytes, uint32_t* error = nullptr) {
    d.olvidarBloque();
    d.fichero = files::open(ruta, files::READ_WRITE, files::SHARE_READ, modo, error);
    if (!d.fichero.isOpen())
        return NO_SE_ABRE;
    bool nuevo = modo == files::Disposition::CreateNew ||
                 (modo == files::Disposition::OpenAlways && !d.fichero.existed());
    bool bien;
    if (nuevo) {
        d.registros = 1;
        d.siguiente = 1;
        d.capacidad = capacidadDe(limiteKbytes);
        d.lectura = 1;
        bien = escribirCabecera(d);
    } else {
        bien = leerCabecera(d);
    }
    if (!bien) {
        d.fichero.close();
        return CABECERA;
    }
    d.lectura = 1;
    return HECHO;
}

// The record that holds line i (1 = oldest) of a log.
uint32_t registroDeLinea(const Diario& d, uint32_t linea) {
    if (!d.lleno())
        return linea;
    uint64_t p = uint64_t(d.siguiente) + linea - 1;
    if (p >= d.capacidad)
        p -= d.capacidad - 1;
    return static_cast<uint32_t>(p);
}

int32_t leerLinea(Diario& d, uint32_t linea, void* buffer) {
    if (linea == 0 || linea >= d.registros)
        return NO_HAY_LINEA;
    if (!d.abierto())
        return ENTRADA_SALIDA;
    uint32_t r = registroDeLinea(d, linea);
    bool enBloque = d.bloqueCuantos != 0 && d.bloqueRegistros == d.registros &&
                    d.bloqueSiguiente == d.siguiente && r >= d.bloquePrimero &&
                    r - d.bloquePrimero < d.bloqueCuantos;
    if (!enBloque) {
        // The records from this one to the end of the file, a block at most.
        uint32_t cuantos = d.registros - r < REGISTROS_BLOQUE ? d.registros - r : REGISTROS_BLOQUE;
        d.bloque.resize(size_t(REGISTROS_BLOQUE) * REGISTRO);
        size_t bytes = size_t(cuantos) * REGISTRO;
        d.olvidarBloque();
        if (d.fichero.readAt(d.bloque.data(), bytes, uint64_t(r) * REGISTRO) !=
            static_cast<int64_t>(bytes))
            return ENTRADA_SALIDA;
        d.bloquePrimero = r;
        d.bloqueCuantos = cuantos;
        d.bloqueRegistros = d.registros;
        d.bloqueSiguiente = d.siguiente;
    }
    std::memcpy(buffer, d.bloque.data() + size_t(r - d.bloquePrimero) * REGISTRO, REGISTRO);
    d.lectura = linea + 1;
    return HECHO;
}

int32_t escribirLinea(Diario& d, const void* bytes, uint32_t cuenta) {
    if (!d.abierto())
        return ENTRADA_SALIDA;
    uint8_t registro[REGISTRO] = {};
    if (bytes)
        std::memcpy(registro, bytes, cuenta < REGISTRO ? cuenta : REGISTRO);
    // The numbers change only once the line is in the file.
    uint32_t destino = d.registros;
    uint32_t registros = d.registros + 1;
    uint32_t siguiente = d.siguiente;
    // As a full disk would: the file cannot grow any more.
    if (!d.lleno() && d.registros >= MAX_REGISTROS)
        return ENTRADA_SALIDA;
    if (d.lleno()) {
        destino = d.siguiente;
        registros = d.registros;
        siguiente = d.siguiente + 1 >= d.capacidad ? 1 : d.siguiente + 1;
    }
    d.olvidarBloque();
    if (d.fichero.writeAt(registro, REGISTRO, uint64_t(destino) * REGISTRO) != REGISTRO)
        return ENTRADA_SALIDA;
    d.registros = registros;
    d.siguiente = siguiente;
    return escribirCabecera(d) ? HECHO : ENTRADA_SALIDA;
}

// A full ring gets the limit L: its lines are copied oldest first into a new
// log made under a temporary name, which then replaces diario.msl in one
// step (a rename over it), so that a failure at any point leaves the old
// lines where they were.
int32_t compactar(uint32_t limiteKbytes) {
    Diario& viejo = diario();
    uint32_t lectura = viejo.lectura;
    auto temporal = files::uniqueTempFile(directorioInstalacion(), "msl");
    if (!temporal) {
        viejo.fichero.close();
        return LIMITE;
    }
    files::removeFile(*temporal);
    Diario nuevo;
    bool bien =
        abrirFichero(nuevo, *temporal, files::Disposition::CreateNew, limiteKbytes) == HECHO;
    uint8_t linea[REGISTRO];
    for (uint32_t i = 1; bien; ++i) {
        int32_t r = leerLinea(viejo, i, linea);
        if (r == NO_HAY_LINEA)
            break;
        bien = r == HECHO && escribirLinea(nuevo, linea, REGISTRO) == HECHO;
    }
    bien = viejo.fichero.close() && bien;
    bien = (!nuevo.abierto() || nuevo.fichero.close()) && bien;
    bien = bien && files::moveFile(*temporal, rutaDiario()) &&
           abrirFichero(viejo, rutaDiario(), files::Disposition::OpenExisting, 0) == HECHO;
    files::removeFile(*temporal);
    if (!bien) {
        viejo.fichero.close();
        return LIMITE;
    }
    viejo.lectura = lectura;
    return HECHO;
}

int32_t aplicarLimite(uint32_t limiteKbytes) {
    Diario& d = diario();
    if (kbytesDe(d.capacidad) == limiteKbytes)
        return HECHO;
    // A log is never cut down by opening it.
    if (limiteKbytes != 0 && kbytesDe(d.registros) > limiteKbytes) {
        d.fichero.close();
        return LIMITE;
    }
    if (d.siguiente != 1)
        return compactar(limiteKbytes);
    uint32_t anterior = d.capacidad;
    d.capacidad = capacidadDe(limiteKbytes);
    if (!escribirCabecera(d)) {
        d.capacidad = anterior;
        d.fichero.close();
        return LIMITE;
    }
    return HECHO;
}

} // namespace

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API int32_t vbAbrirDiarioSesiones(uint32_t limiteKbytes) {
    Diario& d = diario();
    if (!d.abierto()) {
        int32_t r = abrirFichero(d, rutaDiario(), files::Disposition::OpenAlways, limiteKbytes);
        if (r != HECHO)
            return r;
    }
    return aplicarLimite(limiteKbytes);
}

MIRASOL_API int32_t vbCerrarDiarioSesiones(void) {
    Diario& d = diario();
    if (!d.abierto())
        return HECHO;
    d.olvidarBloque();
    return d.fichero.close() ? HECHO : ENTRADA_SALIDA;
}

MIRASOL_API int32_t vbEscribirDiarioSesiones(const void* linea, uint32_t longitud) {
    return escribirLinea(diario(), linea, longitud);
}

MIRASOL_API int32_t vbLeerDiarioSesiones(uint32_t linea, void* buffer128) {
    return leerLinea(diario(), linea, buffer128);
}

MIRASOL_API int32_t vbLeerSecuencialDiarioSesiones(void* buffer128) {
    return leerLinea(diario(), diario().lectura, buffer128);
}

MIRASOL_API int32_t vbLineasDiarioSesiones(uint32_t* lineas) {
    Diario& d = diario();
    if (d.abierto()) {
        if (lineas)
            *lineas = d.registros - 1;
        return HECHO;
    }
    Diario consulta;
    uint32_t error = 0;
    int32_t r = abrirFichero(consulta, rutaDiario(), files::Disposition::OpenExisting, 0, &error);
    if (r == CABECERA)
        return CABECERA;
    // Only a missing log is an empty one; one that is there and does not
    // open (a folder in its place, another writer) cannot be read.
    if (r == NO_SE_ABRE && error != files::ERR_FILE_NOT_FOUND && error != files::ERR_PATH_NOT_FOUND)
        return NO_SE_ABRE;
    uint32_t n = 0;
    if (r == HECHO) {
        n = consulta.registros - 1;
        consulta.fichero.close();
    }
    if (lineas)
        *lineas = n;
    return HECHO;
}

MIRASOL_API int32_t vbKbytesDiarioSesiones(uint32_t* kbytes) {
    uint32_t lineas = 0;
    int32_t r = vbLineasDiarioSesiones(&lineas);
    if (r == HECHO && kbytes)
        *kbytes = kbytesDe(lineas);
    return r;
}

MIRASOL_API int32_t vbVaciarDiarioSesiones(void) {
    Diario& d = diario();
    if (!d.abierto())
        return files::removeFile(rutaDiario()) ? HECHO : ENTRADA_SALIDA;
    uint32_t limite = d.capacidad / REGISTROS_POR_KBYTE;
    if (!d.fichero.close() || !files::removeFile(rutaDiario()))
        return ENTRADA_SALIDA;
    return vbAbrirDiarioSesiones(limite);
}

} // extern "C"
