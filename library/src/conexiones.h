// Connection records in the registry: the record key of a connection, its
// fields and their limits, the password scramble, and addresses as text.
#pragma once

#include "marco.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace mirasol {

// The record key's path for a connection name; false for a name that would
// address another key (empty, holding a backslash, or too long for the path).
bool rutaConexion(const char* nombre, std::string* ruta);
Clave abrirConexion(const char* nombre);
// Buffers or null for each field: telephone (648 bytes), identity and
// password (260), address; the reading sequence with its boxes.
bool leerDatosConexion(Clave clave, char* telefono, char* identidad, char* clave_, uint32_t* dns);
bool escribirDatosConexion(Clave clave, const char* telefono, const char* identidad,
                           const char* clave_, uint32_t dns);
const char* numeroMarcable(const char* telefono);
uint32_t dnsPorDefecto();
uint32_t obtenerDnsConexionActual();
void guardarDnsConexionActual(uint32_t dns);

// Limits of the dial-up parameters (characters).
inline constexpr size_t MAXIMO_NUMERO = 128;
inline constexpr size_t MAXIMO_BLOQUE = 512;
inline constexpr size_t MAXIMO_IDENTIDAD = 256;
inline constexpr size_t MAXIMO_CLAVE = 256;

enum class Campo { TELEFONO, IDENTIDAD, CLAVE };
bool validarCampo(Campo campo, std::string_view texto);

// The 32-byte key table shared by the password scramble and vbFX1/vbFX2.
extern const uint8_t TABLA_CLAVES[32];
// Salt byte: low 8 bits of tick count + the C library's next random number.
uint8_t nuevaSal();
// The stored password: two salt bytes, then each clear byte i XOR
// TABLA_CLAVES[i % 32] XOR salt[i % 2].
std::string cifrarClave(const char* clara);
// The clear password of a stored value of at least two bytes.
std::string descifrarClave(const uint8_t* cifrada, size_t longitud);

// IPv4 addresses as the records keep them: the dotted octets are the four
// bytes of the 32-bit value in storage order (little-endian).
bool textoADireccion(const char* texto, uint32_t* direccion);
std::string direccionATexto(uint32_t direccion);

} // namespace mirasol
