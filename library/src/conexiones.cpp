// Connection records: one key per connection under HKEY_CURRENT_USER
// Software\Castamar\Mirasol\conexiones\<name> with the values "telefono"
// (REG_SZ), "identidad" (REG_SZ), "clave" (REG_BINARY, scrambled) and "dns"
// (REG_DWORD); and the connection files of the earlier version.
#include "conexiones.h"

#include "marcado.h"
#include "platform/clock.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mirasol {

namespace {

constexpr const char* CLAVE_CONEXIONES = "Software\\Castamar\\Mirasol\\conexiones";
constexpr size_t MAXIMA_RUTA = 1023;
// Buffers of the reading sequence: the longest text and its NUL, rounded.
constexpr size_t BUFFER_TELEFONO = 648;
constexpr size_t BUFFER_TEXTO = 260;
constexpr uint32_t BUFFER_CLAVE = 1024;
// obtenerConexion copies the fields into the caller's buffers of the sizes
// that mirasol.h publishes.
static_assert(MAXIMO_BLOQUE + MAXIMO_NUMERO <= MIRASOL_BUFFER_TELEFONO);
static_assert(MAXIMO_IDENTIDAD <= MIRASOL_BUFFER_IDENTIDAD &&
              MAXIMO_CLAVE <= MIRASOL_BUFFER_IDENTIDAD);
constexpr char BLOQUE = '\x01';

// The connection files of the earlier version.
struct FormatoViejo {
    size_t tamano;
    size_t telefono, identidad, clave; // offsets
    size_t tamanoTelefono, tamanoIdentidad, tamanoClave;
    bool conDns; // the first four bytes are the name server
};
constexpr FormatoViejo FORMATOS_VIEJOS[] = {
    {336, 272, 293, 314, 21, 21, 22, true},
    {348, 276, 297, 318, 21, 21, 30, false},
};

void copiarSinTerminador(char* destino, const char* texto) {
    if (destino)
        std::memcpy(destino, texto, std::strlen(texto));
}

// A text field of a fixed-size record: up to its first NUL, and never past
// the field when the NUL is missing.
std::string campoFijo(const uint8_t* registro, size_t desplazamiento, size_t tamano) {
    const char* inicio = reinterpret_cast<const char*>(registro + desplazamiento);
    return std::string(inicio, strnlen(inicio, tamano));
}

bool leerTexto(Clave clave, const char* nombre, Campo campo, char* destino) {
    const char* texto = leerCadena(clave, nombre);
    if (!texto) {
        mostrarError(Mensaje::ERROR_REGISTRO);
        return false;
    }
    if (!validarCampo(campo, texto)) {
        mostrarError(Mensaje::DATOS_CONEXION);
        return false;
    }
    std::strcpy(destino, texto);
    return true;
}

bool leerClave(Clave clave, char* destino) {
    uint8_t cifrada[BUFFER_CLAVE];
    uint32_t longitud = leerValor(clave, "clave", cifrada, sizeof cifrada);
    if (longitud < 2) {
        mostrarError(Mensaje::ERROR_REGISTRO);
        return false;
    }
    std::string clara = descifrarClave(cifrada, longitud);
    if (!validarCampo(Campo::CLAVE, clara)) {
        mostrarError(Mensaje::DATOS_CONEXION);
        return false;
    }
    std::memcpy(destino, clara.data(), clara.size());
    destino[clara.size()] = '\0';
    return true;
}

} // namespace

const uint8_t TABLA_CLAVES[32] = {
    0x78, 0x22, 0x71, 0x40, 0x71, 0xC7, 0xA8, 0xE1, 0x7D, 0x75, 0x1C, 0xCF, 0x92, 0x57, 0x10, 0xCC,
    0x34, 0x77, 0xA7, 0xAA, 0x84, 0x1D, 0x17, 0x63, 0xE1, 0x6B, 0x77, 0x72, 0x39, 0x94, 0xA3, 0x36,
};

uint8_t nuevaSal() {
    return static_cast<uint8_t>(platform::clock::tickCount() + static_cast<uint32_t>(std::rand()));
}

std::string cifrarClave(const char* clara) {
    std::string cifrada;
    cifrada += static_cast<char>(nuevaSal());
    cifrada += static_cast<char>(nuevaSal());
    for (size_t i = 0; clara[i]; ++i)
        cifrada += static_cast<char>(static_cast<uint8_t>(clara[i]) ^ TABLA_CLAVES[i % 32] ^
                                     static_cast<uint8_t>(cifrada[i % 2]));
    return cifrada;
}

std::string descifrarClave(const uint8_t* cifrada, size_t longitud) {
    std::string clara;
    for (size_t i = 0; i + 2 < longitud; ++i)
        clara += static_cast<char>(cifrada[i + 2] ^ TABLA_CLAVES[i % 32] ^ cifrada[i % 2]);
    return clara;
}

bool validarCampo(Campo campo, std::string_view texto) {
    switch (campo) {
    case Campo::TELEFONO: {
        if (texto.empty() || texto[0] != BLOQUE)
            return texto.size() <= MAXIMO_NUMERO;
        size_t bloque = texto.rfind(BLOQUE) + 1;
        return bloque <= MAXIMO_BLOQUE && texto.size() - bloque <= MAXIMO_NUMERO;
    }
    case Campo::IDENTIDAD:
        return texto.size() <= MAXIMO_IDENTIDAD;
    case Campo::CLAVE:
        return texto.size() <= MAXIMO_CLAVE;
    }
    return false;
}

const char* numeroMarcable(const char* telefono) {
    if (telefono[0] != BLOQUE)
        return telefono;
    return std::strrchr(telefono, BLOQUE) + 1;
}

bool textoADireccion(const char* texto, uint32_t* direccion) {
    return texto && platform::encoding::parseIpv4(texto, direccion);
}

std::string direccionATexto(uint32_t direccion) {
    return platform::encoding::ipv4Text(direccion);
}

uint32_t dnsPorDefecto() {
    Clave clave = abrirClave(HKEY_CURRENT_USER, "Software\\Castamar\\Mirasol\\ip");
    uint32_t direccion = 0;
    const char* texto = clave ? leerCadena(clave, "mirasol") : nullptr;
    if (texto && !textoADireccion(texto, &direccion))
        direccion = 0;
    cerrarClave(clave);
    return direccion;
}

bool rutaConexion(const char* nombre, std::string* ruta) {
    // A "\" in the name would make the path address another key (a key
    // below another record, or the list of records itself).
    if (!nombre || !*nombre || std::strchr(nombre, '\\'))
        return false;
    std::string r = std::string(CLAVE_CONEXIONES) + "\\" + nombre;
    if (r.size() > MAXIMA_RUTA)
        return false;
    *ruta = std::move(r);
    return true;
}

Clave abrirConexion(const char* nombre) {
    std::string ruta;
    if (!rutaConexion(nombre, &ruta))
        return 0;
    return abrirClave(HKEY_CURRENT_USER, ruta.c_str());
}

bool escribirDatosConexion(Clave clave, const char* telefono, const char* identidad,
                           const char* clave_, uint32_t dns) {
    struct Texto {
        const char* valor;
        const char* nombre;
        Campo campo;
    };
    for (const Texto& t :
         {Texto{telefono, "telefono", Campo::TELEFONO},
          Texto{identidad, "identidad", Campo::IDENTIDAD}, Texto{clave_, "clave", Campo::CLAVE}}) {
        if (!t.valor)
            continue;
        if (!validarCampo(t.campo, t.valor)) {
            mostrarError(Mensaje::DATOS_CONEXION);
            return false;
        }
        bool escrito;
        if (t.campo == Campo::CLAVE) {
            std::string cifrada = cifrarClave(t.valor);
            escrito = escribirBinario(clave, t.nombre, cifrada.data(),
                                      static_cast<uint32_t>(cifrada.size()));
        } else {
            escrito = escribirCadena(clave, t.nombre, t.valor);
        }
        if (!escrito) {
            mostrarError(Mensaje::ERROR_REGISTRO);
            return false;
        }
    }
    if (dns != 0 && !escribirEntero(clave, "dns", dns)) {
        mostrarError(Mensaje::ERROR_REGISTRO);
        return false;
    }
    return true;
}

bool leerDatosConexion(Clave clave, char* telefono, char* identidad, char* clave_, uint32_t* dns) {
    if (telefono && !leerTexto(clave, "telefono", Campo::TELEFONO, telefono))
        return false;
    if (identidad && !leerTexto(clave, "identidad", Campo::IDENTIDAD, identidad))
        return false;
    if (clave_ && !leerClave(clave, clave_))
        return false;
    if (dns && !leerEntero(clave, "dns", dns)) {
        mostrarError(Mensaje::ERROR_REGISTRO);
        return false;
    }
    return true;
}

uint32_t obtenerDnsConexionActual() {
    if (estadoConexion() != CONEXION_ESTABLECIDA)
        return 0;
    Clave clave = abrirConexion(nombreConexionActual().c_str());
    uint32_t dns = 0;
    if (clave && !leerEntero(clave, "dns", &dns))
        dns = 0;
    cerrarClave(clave);
    return dns;
}

void guardarDnsConexionActual(uint32_t dns) {
    if (estadoConexion() != CONEXION_ESTABLECIDA || dns == 0)
        return;
    Clave clave = abrirConexion(nombreConexionActual().c_str());
    if (clave)
        escribirEntero(clave, "dns", dns);
    cerrarClave(clave);
}

} // namespace mirasol

using namespace mirasol;

extern "C" {

MIRASOL_API int16_t definirConexion(const char* nombre, const char* telefono, const char* identidad,
                                    const char* clave_, uint32_t dns) {
    std::string ruta;
    if (!rutaConexion(nombre, &ruta)) {
        mostrarError(Mensaje::DATOS_CONEXION);
        return 0;
    }
    Clave clave = abrirClave(HKEY_CURRENT_USER, ruta.c_str());
    if (clave != 0) {
        // An existing record keeps its name server.
        dns = 0;
    } else {
        clave = crearClave(HKEY_CURRENT_USER, ruta.c_str(), true);
        if (clave != 0 && dns == 0)
            dns = dnsPorDefecto();
    }
    bool escrito = clave != 0 && escribirDatosConexion(clave, telefono, identidad, clave_, dns);
    cerrarClave(clave);
    if (escrito)
        return 1;
    platform::registry::deleteKey(HKEY_CURRENT_USER, ruta);
    mostrarError(Mensaje::ERROR_REGISTRO);
    return 0;
}

MIRASOL_API int16_t obtenerConexion(const char* nombre, char* telefono, char* identidad,
                                    char* clave_) {
    Clave clave = abrirConexion(nombre);
    if (clave == 0)
        return 0;
    char t[BUFFER_TELEFONO], i[BUFFER_TEXTO], c[BUFFER_TEXTO];
    bool leido = leerDatosConexion(clave, t, i, c, nullptr);
    cerrarClave(clave);
    if (!leido) {
        mostrarError(Mensaje::ERROR_REGISTRO);
        return 0;
    }
    copiarSinTerminador(telefono, t);
    copiarSinTerminador(identidad, i);
    copiarSinTerminador(clave_, c);
    return 1;
}

MIRASOL_API int16_t obtenerConexionVieja(const char* ruta, char* telefono, char* identidad,
                                         char* clave_, uint32_t* dns) {
    namespace files = platform::files;
    if (!ruta)
        return 0;
    uint8_t registro[348];
    files::File fichero = files::openToRead(ruta, {.maxBytes = sizeof registro});
    if (!fichero.isOpen())
        return 0;
    std::optional<uint64_t> tamano = fichero.size();
    if (!tamano)
        return 0;
    const FormatoViejo* formato = nullptr;
    for (const FormatoViejo& f : FORMATOS_VIEJOS)
        if (*tamano == f.tamano)
            formato = &f;
    if (!formato)
        return 0;
    if (fichero.readAt(registro, formato->tamano, 0) != static_cast<int64_t>(formato->tamano))
        return 0;
    copiarSinTerminador(telefono,
                        campoFijo(registro, formato->telefono, formato->tamanoTelefono).c_str());
    copiarSinTerminador(identidad,
                        campoFijo(registro, formato->identidad, formato->tamanoIdentidad).c_str());
    copiarSinTerminador(clave_, campoFijo(registro, formato->clave, formato->tamanoClave).c_str());
    uint32_t direccion = 0;
    if (formato->conDns)
        std::memcpy(&direccion, registro, sizeof direccion);
    if (dns)
        *dns = direccion;
    fichero.close();
    return 1;
}

MIRASOL_API int32_t borrarConexion(const char* nombre) {
    std::string ruta;
    if (!rutaConexion(nombre, &ruta))
        return 0;
    return platform::registry::deleteKey(HKEY_CURRENT_USER, ruta) == platform::registry::OK ? 1 : 0;
}

MIRASOL_API int16_t conexionExistente(const char* nombre) {
    Clave clave = abrirConexion(nombre);
    if (clave == 0)
        return 0;
    cerrarClave(clave);
    return 1;
}

} // extern "C"
