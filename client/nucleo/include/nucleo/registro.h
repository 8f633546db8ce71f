// The program's own registry helpers: a reader and a writer whose registry
// type follows the kind of the variable, key existence, recursive copy and
// enumeration. The library keeps a set of its own; these are not those.
//
// Key paths, value names and texts are Windows-1252. A value of another type
// than the variable's kind reads as missing. A text is stored as REG_SZ with
// its terminating zero (the empty text is one zero byte), the form the
// library reads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cliente {

inline constexpr uint32_t HKEY_CURRENT_USER = 0x80000001;
inline constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002;

// The program's base key under both roots.
inline constexpr const char* CLAVE_MIRASOL = "Software\\Castamar\\Mirasol";

// A registry address: root, key path (no leading "\") and value name (empty:
// the key's unnamed value).
struct DireccionRegistro {
    uint32_t raiz = HKEY_CURRENT_USER;
    std::string clave;
    std::string valor;
};

// One enumerated value: REG_SZ (texto), REG_DWORD (numero) or REG_BINARY
// (bytes), as `tipo` says.
struct ValorRegistro {
    std::string nombre;
    uint32_t tipo = 0;
    std::string texto;
    uint32_t numero = 0;
    std::vector<uint8_t> bytes;
};

// Reads into the variable; false, and the variable unchanged, when the key
// or the value is missing or of another type. Texts are at most 1024 bytes
// and cut at their first zero.
bool LeerRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                  std::string* texto);
bool LeerRegistro(uint32_t raiz, std::string_view clave, std::string_view valor, uint32_t* numero);
bool LeerRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                  std::vector<uint8_t>* bytes);

// Creates the key when needed and writes the value with its kind's type.
bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      std::string_view texto);
bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      const char* texto);
bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      uint32_t numero);
bool EscribirRegistro(uint32_t raiz, std::string_view clave, std::string_view valor,
                      const std::vector<uint8_t>& bytes);

// Whether the value can be read as text; with the empty value name, whether
// the key exists.
bool ExisteClave(const DireccionRegistro& direccion);

// Copies the source key's subkeys (recursively, in order) and then its
// values to the destination, as one write: a copy that fails leaves nothing
// of itself, and gives false. A source that cannot be opened copies nothing
// and succeeds; a destination that holds every value already is not
// written at all.
bool CopiarClave(const DireccionRegistro& origen, const DireccionRegistro& destino);

// The two keys hold the same subkeys and values (names compared without
// regard to case, as the registry does); two missing keys are the same.
bool MismoContenido(const DireccionRegistro& a, const DireccionRegistro& b);

// The subkeys' names in enumeration order; empty when the key cannot be
// opened.
std::vector<std::string> ListarSubclaves(uint32_t raiz, std::string_view clave);
// How many subkeys the key has (0 when it cannot be opened), without
// listing them.
int ContarSubclaves(uint32_t raiz, std::string_view clave);
// The text, 32-bit and byte-array values in enumeration order; other types
// are skipped.
std::vector<ValorRegistro> ListarValores(uint32_t raiz, std::string_view clave);

// Opens the key, creating it when missing; true when it exists afterwards.
bool CrearClave(uint32_t raiz, std::string_view clave);

// Deletes the key with everything under it; true when it is gone.
bool BorrarClave(uint32_t raiz, std::string_view clave);

} // namespace cliente
