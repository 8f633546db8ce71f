// Small services for the main program's dialogs: the product version of an
// executable, whether a file looks like a 32-bit Windows program, and the
// reversible text scramble (two salt bytes, then each byte mixed with the
// key table and the salt, escaped so that no zero byte appears).
#include "conexiones.h"
#include "marco.h"
#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace mirasol {

namespace files = platform::files;

namespace {

// The fixed file information (the version block's root) and its fields.
constexpr uint32_t TAMANO_INFO_FIJA = 52;
constexpr size_t VERSION_PRODUCTO_ALTA = 16;
constexpr size_t VERSION_PRODUCTO_BAJA = 20;
constexpr size_t SISTEMA_DESTINO = 32;
constexpr uint32_t VOS_WINDOWS32 = 4;

// Files are scanned in blocks this large (a multiple of the 32768-byte read
// buffer the scan was defined with; the answer does not depend on it).
constexpr size_t BLOQUE_LECTURA = 1 << 20;
// A 32-bit Windows program addresses its file with 32-bit offsets.
constexpr uint64_t MAXIMO_PROGRAMA = UINT32_MAX;
const char PATRON[] = "KERNEL32";
constexpr size_t LARGO_PATRON = sizeof PATRON - 1;

// Escapes of the scrambled string: 0 is stored as 1 1, 1 as 1 2.
constexpr uint8_t ESCAPE = 1;

uint32_t leerPalabra(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

char mayuscula(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the seven bytes before a '2' complete the pattern, letters a-z
// taken as A-Z. The pattern holds its first letter only once, so finding
// every occurrence this way gives the answers of a byte-by-byte scan that
// restarts its count at each mismatch.
bool terminaPatron(const char* dos) {
    const char* inicio = dos - (LARGO_PATRON - 1);
    for (size_t i = 0; i < LARGO_PATRON - 1; ++i)
        if (mayuscula(inicio[i]) != PATRON[i])
            return false;
    return true;
}

bool contienePatron(int fd) {
    // The last seven bytes of the previous block stay in front of the next,
    // so that a pattern across two blocks is found.
    constexpr size_t ARRASTRE = LARGO_PATRON - 1;
    std::vector<char> buffer(ARRASTRE + BLOQUE_LECTURA);
    size_t guardados = 0;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data() + ARRASTRE, BLOQUE_LECTURA);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        const char* inicio = buffer.data() + ARRASTRE - guardados;
        const char* fin = buffer.data() + ARRASTRE + n;
        // A '2' needs the seven bytes before it; those of the carried bytes
        // were looked at with the previous block.
        for (const char* p = inicio + ARRASTRE; p < fin;) {
            p = static_cast<const char*>(std::memchr(p, '2', fin - p));
            if (!p)
                break;
            if (terminaPatron(p))
                return true;
            ++p;
        }
        size_t total = fin - inicio;
        guardados = total < ARRASTRE ? total : ARRASTRE;
        std::memmove(buffer.data() + ARRASTRE - guardados, fin - guardados, guardados);
    }
}

} // namespace

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API int16_t vbObtenerVersionFichero(const char* ruta, uint32_t* alta, uint32_t* baja,
                                            char* texto, int16_t* es32Bits) {
    if (!ruta)
        return 0;
    auto info = files::versionInfo(ruta);
    if (!info || info->empty())
        return 0;
    const uint8_t* fija = nullptr;
    uint32_t largo = 0;
    if (!files::queryVersionValue(*info, "\\", &fija, &largo) || largo != TAMANO_INFO_FIJA)
        return 0;
    uint32_t va = leerPalabra(fija + VERSION_PRODUCTO_ALTA);
    uint32_t vb = leerPalabra(fija + VERSION_PRODUCTO_BAJA);
    if (alta)
        *alta = va;
    if (baja)
        *baja = vb;
    if (texto)
        std::snprintf(texto, MIRASOL_BUFFER_VERSION, "%d%c%d%c%d%c%d", int(va >> 16), '.',
                      int(va & 0xFFFF), '.', int(vb >> 16), '.', int(vb & 0xFFFF));
    if (es32Bits)
        *es32Bits = (leerPalabra(fija + SISTEMA_DESTINO) & VOS_WINDOWS32) != 0;
    return 1;
}

MIRASOL_API int16_t vbFichero32Bits(const char* ruta) {
    if (!ruta)
        return 0;
    files::File f = files::openToRead(ruta, {.maxBytes = MAXIMO_PROGRAMA});
    if (!f.isOpen())
        return 0;
    ::posix_fadvise(f.fd(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return contienePatron(f.fd());
}

MIRASOL_API void vbFX1(const char* plano, char* cifrado) {
    auto* salida = reinterpret_cast<uint8_t*>(cifrado);
    // A salt byte of 0 would put a terminator at the string's start, and
    // the result is promised to hold no zero byte: draw it again.
    for (int i = 0; i < 2; ++i) {
        do
            salida[i] = nuevaSal();
        while (salida[i] == 0);
    }
    size_t o = 2;
    for (size_t i = 0; plano[i] != '\0'; ++i) {
        uint8_t x = TABLA_CLAVES[i % 32] ^ salida[i % 2] ^ static_cast<uint8_t>(plano[i]);
        if (x <= ESCAPE) {
            salida[o++] = ESCAPE;
            x = static_cast<uint8_t>(x + 1);
        }
        salida[o++] = x;
    }
}

MIRASOL_API void vbFX2(char* plano, const char* cifrado) {
    const auto* entrada = reinterpret_cast<const uint8_t*>(cifrado);
    size_t i = 0;
    for (size_t o = 2; entrada[o] != 0; ++o) {
        uint8_t valor = entrada[o];
        if (valor == ESCAPE) {
            // An escape just before the terminator ends the string.
            if (entrada[o + 1] == 0)
                break;
            valor = entrada[++o] == ESCAPE ? 0 : 1;
        }
        plano[i] = static_cast<char>(TABLA_CLAVES[i % 32] ^ entrada[i % 2] ^ valor);
        ++i;
    }
}

} // extern "C"
