// Many connections at once.
#include "conexiones_masivas.h"

#include "platform/registry.h"

#include <cstdio>
#include <stdexcept>

namespace prueba {
namespace {

namespace reg = platform::registry;

const char* const BASE = "Software\\Castamar\\Mirasol\\";
const char* const FICHEROS[] = {"cpi.ico", "directorio.ico", "mirasol.ico", "es.ico"};

// The data goes in by pointer and length, so zero bytes inside it are kept and the caller decides
// whether a terminator is part of the value. A failed createKey is returned at once and nothing is
// set.
reg::Status escribir(const std::string& clave, const char* valor, uint32_t tipo,
                     const std::string& datos) {
    reg::UniqueKey k;
    if (reg::Status s = reg::createKey(reg::CURRENT_USER, clave, k.out()); s != reg::OK)
        return s;
    return reg::setValue(k.get(), valor, tipo, datos.data(), static_cast<uint32_t>(datos.size()));
}

// A REG_SZ value is stored with its terminator, and escribir counts datos.size(), so the zero has
// to be part of the string: "ab" becomes three bytes.
std::string texto(const std::string& t) {
    return t + '\0';
}

} // namespace

// A hex escape takes in every hex digit that follows it; here the "n" and the "m" end the two
// escapes. Five digits with leading zeros make name order equal number order up to 99999.
std::string nombreMasivo(int i) {
    char nombre[64];
    std::snprintf(nombre, sizeof nombre, "Conexi\xF3n n\xFAmero %05d", i);
    return nombre;
}

void conexionesMasivas(int n, bool conIconos) {
    // The first status other than OK leaves the lambda and comes back in `s`, which turns into the
    // exception below.
    reg::Status s = reg::atomically([&] {
        for (int i = 0; i < n; ++i) {
            std::string nombre = nombreMasivo(i);
            std::string conexion = std::string(BASE) + "conexiones\\" + nombre;
            // The password: two bytes of salt, then the scrambled text (any
            // bytes read back as some password).
            const std::string clave("\x12\x34\x56\x78\x9a", 5);
            // The braced list is built before the loop looks at it, so all three writes are tried
            // even when the first fails; the first error in list order is returned. For i = 8 the
            // number is 9005550008 and the identity "usuario8@cpi1".
            for (reg::Status e :
                 {escribir(conexion, "telefono", reg::REG_SZ,
                           texto(std::to_string(9005550000LL + i))),
                  escribir(conexion, "identidad", reg::REG_SZ,
                           texto("usuario" + std::to_string(i) + "@cpi" + std::to_string(i % 7))),
                  escribir(conexion, "clave", reg::REG_BINARY, clave)})
                if (e != reg::OK)
                    return e;
            if (!conIconos)
                continue;
            std::string icono = std::string(BASE) + "iconos\\" + nombre;
            uint32_t orden = static_cast<uint32_t>(i);
            std::string datos(reinterpret_cast<const char*>(&orden), sizeof orden);
            // The icon files repeat every four connections: i = 5 gives 5 % 4 = 1,
            // "directorio.ico". `datos` holds the four bytes of `orden` as they lie in memory.
            for (reg::Status e :
                 {escribir(icono, "NumeroOrden", reg::REG_DWORD, datos),
                  escribir(icono, "FicheroIcono", reg::REG_SZ, texto(FICHEROS[i % 4]))})
                if (e != reg::OK)
                    return e;
        }
        return reg::OK;
    });
    if (s != reg::OK)
        throw std::runtime_error("conexionesMasivas: registry error " + std::to_string(s));
}

} // namespace prueba
