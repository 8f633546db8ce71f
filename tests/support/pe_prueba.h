// Test fixture support: small PE32 files with a version resource, written
// byte by byte (headers, one section holding the resource tree).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace prueba {

void poner16(std::string& bytes, size_t en, uint32_t valor);
void poner32(std::string& bytes, size_t en, uint32_t valor);
// Little-endian 32-bit words.
std::string dwords(std::initializer_list<uint32_t> valores);
// UTF-16LE with its terminator (for ASCII texts).
std::string utf16(std::string_view texto);

// One block of a version information: length, value length (characters for
// text), type, key, value, children, each part on a 4-byte boundary.
std::string bloque(std::string_view clave, const std::string& valor, bool texto,
                   std::initializer_list<std::string> hijos = {});

struct OpcionesPe {
    uint32_t tipo = 16; // RT_VERSION
    bool recursos = true;
    size_t relleno = 8;                 // bytes stored after the block
    uint32_t productoAlta = 0x00020014; // product version 2.20.3.17
    uint32_t productoBaja = 0x00030011;
    uint32_t sistema = 0x40004; // target system: 32-bit Windows NT
};

// The version information (VS_VERSION_INFO with its fixed file information,
// the file version 2.20.0.0, a string table and the translation).
std::string informacionDeVersion(const OpcionesPe& opciones = {});

// A PE32 file: MZ header, "PE\0\0" at 0x40, one section ".rsrc" at image
// address 0x1000 and file offset 0x200 holding the resource tree.
std::string ficheroPe(const OpcionesPe& opciones = {});

} // namespace prueba
