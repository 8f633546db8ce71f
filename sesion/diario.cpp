/*
 * Works out the log's path and walks its records oldest first, a block at a time. abrir checks the
 * header and turns it into at most two runs of record numbers; siguiente hands out records from
 * the block and calls leerBloque when they are used up. The pointers it returns go into that
 * block, and the views that camposDe cuts go into the record it is given, so neither owns any
 * text.
 */
#include "diario.h"

#include "sesion.h"

#include <cstring>
#include <fcntl.h>

namespace sesion {

namespace files = platform::files;

namespace {

// No file of the machine holds more than 4 GiB - 1 bytes, so no log has
// more records than this (the library's own bound).
constexpr uint32_t MAX_REGISTROS = UINT32_MAX / REGISTRO_DIARIO;
// Records read at once: 256 KiB, whatever the log's length.
constexpr size_t REGISTROS_BLOQUE = 2048;

// Each byte is widened before its shift, so the result does not depend on the host's byte order:
// 05 01 00 00 gives 5 + 256 = 261.
uint32_t numero(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

std::string rutaDiario(const Biblioteca& b) {
    std::string d = bufferBlancos();
    if (b.vbObtenerDirectorioMirasol(d.data()) != 1)
        d.clear();
    d = recortar(d);
    if (d.empty())
        return "diario.msl";
    if (d.back() != '\\')
        d += '\\';
    return d + "diario.msl";
}

LectorDiario::Apertura LectorDiario::abrir(const std::string& ruta) {
    lineas_ = 0;
    fallo_ = false;
    tramo_[0] = tramo_[1] = {};
    tramoActual_ = 0;
    enBloque_ = usados_ = 0;
    uint32_t error = 0;
    fichero_ = files::open(ruta, files::READ, files::SHARE_READ_WRITE,
                           files::Disposition::OpenExisting, &error);
    if (!fichero_.isOpen())
        return error == files::ERR_FILE_NOT_FOUND || error == files::ERR_PATH_NOT_FOUND
                   ? Apertura::NO_EXISTE
                   : Apertura::NO_SE_ABRE;
    unsigned char cabecera[REGISTRO_DIARIO];
    if (fichero_.readAt(cabecera, sizeof cabecera, 0) != REGISTRO_DIARIO)
        return Apertura::CABECERA;
    uint32_t registros = numero(cabecera), siguiente = numero(cabecera + 4),
             capacidad = numero(cabecera + 8);
    // What the library refuses to open, this reader refuses too.
    auto tamano = fichero_.size();
    // The bound on registros comes first, and the product is made in 64 bits, so the size test
    // cannot wrap round.
    if (registros == 0 || registros > MAX_REGISTROS || siguiente == 0 ||
        (capacidad != 0 && (registros > capacidad || siguiente >= capacidad)) || !tamano ||
        *tamano < uint64_t(registros) * REGISTRO_DIARIO) {
        fichero_.close();
        return Apertura::CABECERA;
    }
    lineas_ = registros - 1;
    if (capacidad != 0 && registros >= capacidad) {
        // A full ring: from the oldest line to the end, then from record 1.
        tramo_[0] = {siguiente, registros};
        // With 5 records, capacity 5 and next position 3, the runs are [3,5) and [1,3): records 3,
        // 4, 1, 2. With next position 1 this run is empty and leerBloque steps over it.
        tramo_[1] = {1, siguiente};
    } else {
        tramo_[0] = {1, registros};
    }
    proximo_ = tramo_[0].primero;
    ::posix_fadvise(fichero_.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return Apertura::ABIERTO;
}

bool LectorDiario::leerBloque() {
    // A loop, not a single test, because the second run may be empty too. A block never spans both
    // runs, since they are not adjacent in the file.
    while (tramoActual_ < 2 && proximo_ >= tramo_[tramoActual_].fin) {
        if (++tramoActual_ < 2)
            proximo_ = tramo_[tramoActual_].primero;
    }
    if (tramoActual_ >= 2)
        return false;
    size_t cuantos = tramo_[tramoActual_].fin - proximo_;
    if (cuantos > REGISTROS_BLOQUE)
        cuantos = REGISTROS_BLOQUE;
    bloque_.resize(REGISTROS_BLOQUE * REGISTRO_DIARIO);
    size_t bytes = cuantos * REGISTRO_DIARIO;
    if (fichero_.readAt(bloque_.data(), bytes, uint64_t(proximo_) * REGISTRO_DIARIO) !=
        static_cast<int64_t>(bytes)) {
        // A short read counts as a failure; siguiente then returns null until abrir clears the
        // flag.
        fallo_ = true;
        return false;
    }
    proximo_ += static_cast<uint32_t>(cuantos);
    enBloque_ = cuantos;
    usados_ = 0;
    return true;
}

const char* LectorDiario::siguiente() {
    if (fallo_ || !fichero_.isOpen())
        return nullptr;
    if (usados_ == enBloque_ && !leerBloque())
        return nullptr;
    return bloque_.data() + REGISTRO_DIARIO * usados_++;
}

CamposLinea camposDe(const char* registro) {
    std::string_view campos[4];
    size_t i = 0;
    // A field without a zero byte puts i at 129, which ends the loop and leaves the remaining
    // fields empty.
    for (int k = 0; k < 4 && i < REGISTRO_DIARIO; ++k) {
        const void* cero = std::memchr(registro + i, '\0', REGISTRO_DIARIO - i);
        size_t fin = cero ? static_cast<const char*>(cero) - registro : REGISTRO_DIARIO;
        campos[k] = std::string_view(registro + i, fin - i);
        i = fin + 1;
    }
    return {campos[0], campos[1], campos[2], campos[3]};
}

} // namespace sesion
