// The program's registry helpers over the machine's registry.
#include "nucleo/registro.h"

#include "nucleo/textos.h"
#include "platform/encoding.h"
#include "platform/registry.h"

#include <algorithm>

namespace cliente {
namespace {

namespace reg = platform::registry;

// Longest text the reader takes, in bytes.
constexpr uint32_t MAXIMO_TEXTO = 1024;
// Longest names the enumerations keep (the system's buffers).
constexpr size_t MAXIMO_SUBCLAVE = 127;
constexpr size_t MAXIMO_NOMBRE_VALOR = 1023;

// A key opened for the length of one helper; always closed again.
class ClaveAbierta {
public:
    // With `crear` the key is made if needed; without it a missing key is a failure. Either
    // failure leaves the handle at 0, which is what the conversion to bool tests.
    ClaveAbierta(uint32_t raiz, std::string_view ruta, bool crear) {
        reg::Status s =
            crear ? reg::createKey(raiz, ruta, &clave_) : reg::openKey(raiz, ruta, &clave_);
        if (s != reg::OK)
            clave_ = 0;
    }
    ~ClaveAbierta() { reg::closeKey(clave_); }
    // Not copyable, because two objects would close the same handle.
    ClaveAbierta(const ClaveAbierta&) = delete;
    ClaveAbierta& operator=(const ClaveAbierta&) = delete;
    explicit operator bool() const { return clave_ != 0; }
    reg::Key get() const { return clave_; }

private:
    reg::Key clave_ = 0;
};

// The value's bytes when it has the type asked for; at most `maximo` bytes
// (0: any size), as the system's reader takes a text into its fixed buffer.
bool leerBytes(uint32_t raiz, std::string_view clave, std::string_view valor, uint32_t tipo,
               uint32_t maximo, std::vector<uint8_t>* datos) {
    uint32_t tipoLeido = 0;
    std::string bytes;
    // A value of another type is treated like a missing one, and `datos` is not touched in either
    // case.
    if (reg::readValue(raiz, clave, valor, &tipoLeido, &bytes) != reg::OK || tipoLeido != tipo)
        return false;
    // A longer value is cut, not refused: with a limit of 1024, a text of 1500 bytes gives its
    // first 1024.
    if (maximo != 0 && bytes.size() > maximo)
        bytes.resize(maximo);
    datos->assign(bytes.begin(), bytes.end());
    return true;
}

bool escribir(uint32_t raiz, std::string_view clave, std::string_view valor, uint32_t tipo,
              const void* datos, uint32_t tamano) {
    // Opening for creation means that writing a value also brings its key into being, which lets
    // copiar fill a destination that does not exist yet.
    ClaveAbierta k(raiz, clave, true);
    return k && reg::setValue(k.get(), valor, tipo, datos, tamano) == reg::OK;
}

std::string unir(std::string_view clave, std::string_view nombre) {
    // An empty key gives the name alone, with no leading backslash, and a key that already ends in
    // one does not get a second: both "A" and "A\" joined with "B" give "A\B".
    if (clave.empty())
        return std::string(nombre);
    std::string r(clave);
    if (r.back() != '\\')
        r += '\\';
    r += nombre;
    return r;
}

bool mismoValor(const ValorRegistro& a, const ValorRegistro& b) {
    // All the data fields can be compared whatever the type, because ListarValores fills only the
    // one that belongs to it.
    return a.tipo == b.tipo && a.texto == b.texto && a.numero == b.numero && a.bytes == b.bytes;
}

// Every subkey and value under `origen` is also under `destino`, with the
// same type and data.
bool contenida(uint32_t raizOrigen, const std::string& origen, uint32_t raizDestino,
               const std::string& destino) {
    // The test goes one way: what `destino` has in excess does not matter. Value names are matched
    // without regard to case, and only the types that ListarValores returns take part.
    std::vector<ValorRegistro> suyos = ListarValores(raizDestino, destino);
    for (const ValorRegistro& v : ListarValores(raizOrigen, origen)) {
        auto igual = std::find_if(suyos.begin(), suyos.end(), [&](const ValorRegistro& s) {
            return platform::encoding::equalNoCase(s.nombre, v.nombre);
        });
        if (igual == suyos.end() || !mismoValor(*igual, v))
            return false;
    }
    for (const std::string& sub : ListarSubclaves(raizOrigen, origen))
        if (!contenida(raizOrigen, unir(origen, sub), raizDestino, unir(destino, sub)))
            return false;
    return true;
}

bool copiar(uint32_t raizOrigen, const std::string& origen, uint32_t raizDestino,
            const std::string& destino) {
    // Goes down into the subkeys before writing this key's own values and stops at the first
    // failure. It deletes nothing in the destination, so whatever the source lacks remains there.
    for (const std::string& sub : ListarSubclaves(raizOrigen, origen))
        if (!copiar(raizOrigen, unir(origen, sub), raizDestino, unir(destino, sub)))
            return false;
    for (const ValorRegistro& v : ListarValores(raizOrigen, origen)) {
        bool hecho = false;
        switch (v.tipo) {
        case reg::REG_SZ:
            hecho = EscribirRegistro(raizDestino, destino, v.nombre, std::string_view(v.texto));
            break;
        case reg::REG_DWORD:
            hecho = EscribirRegistro(raizDestino, destino, v.nombre, v.numero);
            break;
        // ListarValores returns only text, numbers and binary data, so what arrives here is
        // REG_BINARY.
        default:
            hecho = EscribirRegistro(raizDestino, destino, v.nombre, v.bytes);
            break;
        }
        if (!hecho)
            return false;
    }
    return true;
}

} // namespace

bool LeerRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                  std::string* texto) {
    // On failure `texto` keeps its former content. Callers rely on this to supply a default, as
    // leerTexto in pais.cpp does with an empty string.
    std::vector<uint8_t> datos;
    if (!leerBytes(raiz, clave, valor, reg::REG_SZ, MAXIMO_TEXTO, &datos))
        return false;
    *texto = CortarEnCero(std::string(datos.begin(), datos.end()));
    return true;
}

bool LeerRegistro(uint32_t raiz, std::string_view clave, std::string_view valor, uint32_t* numero) {
    std::vector<uint8_t> datos;
    // A DWORD must be exactly four bytes. They are put together with the lowest first, whatever
    // the machine's own order: 00 01 00 00 gives 256.
    if (!leerBytes(raiz, clave, valor, reg::REG_DWORD, 0, &datos) || datos.size() != 4)
        return false;
    *numero = static_cast<uint32_t>(datos[0]) | static_cast<uint32_t>(datos[1]) << 8 |
              static_cast<uint32_t>(datos[2]) << 16 | static_cast<uint32_t>(datos[3]) << 24;
    return true;
}

bool LeerRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                  std::vector<uint8_t>* bytes) {
    return leerBytes(raiz, clave, valor, reg::REG_BINARY, 0, bytes);
}

bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      std::string_view texto) {
    std::string datos(texto);
    // The closing zero is stored as part of the value, so "es" takes three bytes.
    datos.push_back('\0');
    return escribir(raiz, clave, valor, reg::REG_SZ, datos.data(),
                    static_cast<uint32_t>(datos.size()));
}

bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      const char* texto) {
    // A null pointer is written as an empty text.
    return EscribirRegistro(raiz, clave, valor, std::string_view(texto ? texto : ""));
}

bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      uint32_t numero) {
    // Lowest byte first, the same order in which the reader puts the number together.
    uint8_t datos[4] = {static_cast<uint8_t>(numero), static_cast<uint8_t>(numero >> 8),
                        static_cast<uint8_t>(numero >> 16), static_cast<uint8_t>(numero >> 24)};
    return escribir(raiz, clave, valor, reg::REG_DWORD, datos, 4);
}

bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      const std::vector<uint8_t>& bytes) {
    return escribir(raiz, clave, valor, reg::REG_BINARY, bytes.data(),
                    static_cast<uint32_t>(bytes.size()));
}

bool ExisteClave(const DireccionRegistro& d) {
    // With no value name the question is whether the key can be opened. With one, the value must
    // exist and be text: a number under that name gives false.
    if (d.valor.empty())
        return static_cast<bool>(ClaveAbierta(d.raiz, d.clave, false));
    uint32_t tipo = 0;
    std::string datos;
    return reg::readValue(d.raiz, d.clave, d.valor, &tipo, &datos) == reg::OK &&
           tipo == reg::REG_SZ;
}

// Merges the source into the destination: equal names are overwritten and the rest stays, so a
// caller that wants an exact copy deletes the destination first. The value names in the two
// addresses are not used.
bool CopiarClave(const DireccionRegistro& origen, const DireccionRegistro& destino) {
    // Nothing is written when the destination already has it all. A source with no values or
    // subkeys to list also ends here, as a success that does not create the destination.
    if (contenida(origen.raiz, origen.clave, destino.raiz, destino.clave))
        return true;
    // The recursive copy makes many separate writes, so it runs as one atomic operation, and
    // CANTWRITE reports that one of them failed.
    return reg::atomically([&] {
               return copiar(origen.raiz, origen.clave, destino.raiz, destino.clave)
                          ? reg::OK
                          : reg::CANTWRITE;
           }) == reg::OK;
}

bool MismoContenido(const DireccionRegistro& a, const DireccionRegistro& b) {
    // Contained both ways means equal, so an extra value on either side gives false, unlike the
    // test in CopiarClave.
    return contenida(a.raiz, a.clave, b.raiz, b.clave) &&
           contenida(b.raiz, b.clave, a.raiz, a.clave);
}

std::vector<std::string> ListarSubclaves(uint32_t raiz, std::string_view clave) {
    std::vector<std::string> nombres;
    for (auto& nombre : reg::subkeyNames(raiz, clave)) {
        // A name of 127 bytes is kept and one of 128 is left out, so contenida and copiar do not
        // see it either.
        if (nombre.size() > MAXIMO_SUBCLAVE)
            continue; // the system's buffer cannot hold it: it cannot be opened by name
        nombres.push_back(std::move(nombre));
    }
    return nombres;
}

std::vector<ValorRegistro> ListarValores(uint32_t raiz, std::string_view clave) {
    std::vector<ValorRegistro> valores;
    ClaveAbierta k(raiz, clave, false);
    if (!k)
        return valores;
    // The index must advance past entries that are skipped. Each `continue` below, also those
    // inside the switch, goes on with the next index, while a status other than OK ends the list.
    for (uint32_t i = 0;; ++i) {
        ValorRegistro v;
        std::vector<uint8_t> datos;
        if (reg::enumValue(k.get(), i, &v.nombre, &v.tipo, &datos) != reg::OK)
            break;
        if (v.nombre.size() > MAXIMO_NOMBRE_VALOR)
            continue;
        switch (v.tipo) {
        case reg::REG_SZ:
            v.texto = CortarEnCero(std::string(datos.begin(), datos.end()));
            break;
        case reg::REG_DWORD:
            // A number of the wrong size is left out of the list, in line with LeerRegistro, which
            // refuses it.
            if (datos.size() != 4)
                continue;
            v.numero = static_cast<uint32_t>(datos[0]) | static_cast<uint32_t>(datos[1]) << 8 |
                       static_cast<uint32_t>(datos[2]) << 16 |
                       static_cast<uint32_t>(datos[3]) << 24;
            break;
        case reg::REG_BINARY:
            v.bytes = std::move(datos);
            break;
        default:
            continue;
        }
        valores.push_back(std::move(v));
    }
    return valores;
}

int ContarSubclaves(uint32_t raiz, std::string_view clave) {
    uint32_t n = 0;
    // A key that cannot be counted gives 0, the same as one without subkeys. Long names that
    // ListarSubclaves leaves out are not filtered here.
    return reg::countSubkeys(raiz, clave, &n) == reg::OK ? static_cast<int>(n) : 0;
}

bool CrearClave(uint32_t raiz, std::string_view clave) {
    ClaveAbierta k(raiz, clave, true);
    return static_cast<bool>(k);
}

bool BorrarClave(uint32_t raiz, std::string_view clave) {
    reg::Status s = reg::deleteKey(raiz, clave);
    // A key that was not there counts as deleted, so callers can clear a destination before
    // copying without checking that it exists.
    return s == reg::OK || s == reg::NOT_FOUND;
}

} // namespace cliente
