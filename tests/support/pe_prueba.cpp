#include "pe_prueba.h"

#include <cstring>

namespace prueba {

void poner16(std::string& bytes, size_t en, uint32_t valor) {
    bytes[en] = static_cast<char>(valor);
    bytes[en + 1] = static_cast<char>(valor >> 8);
}

void poner32(std::string& bytes, size_t en, uint32_t valor) {
    poner16(bytes, en, valor & 0xFFFF);
    poner16(bytes, en + 2, valor >> 16);
}

std::string dwords(std::initializer_list<uint32_t> valores) {
    std::string bytes;
    for (uint32_t valor : valores) {
        bytes.resize(bytes.size() + 4);
        poner32(bytes, bytes.size() - 4, valor);
    }
    return bytes;
}

std::string utf16(std::string_view texto) {
    std::string bytes;
    for (char c : texto)
        bytes += {c, '\0'};
    return bytes + std::string(2, '\0');
}

namespace {

void alinear(std::string& bytes) {
    bytes.resize((bytes.size() + 3) & ~size_t(3), '\0');
}

} // namespace

std::string bloque(std::string_view clave, const std::string& valor, bool texto,
                   std::initializer_list<std::string> hijos) {
    std::string bytes(6, '\0');
    poner16(bytes, 2, static_cast<uint32_t>(texto ? valor.size() / 2 : valor.size()));
    poner16(bytes, 4, texto ? 1 : 0);
    bytes += utf16(clave);
    alinear(bytes);
    bytes += valor;
    for (const auto& hijo : hijos) {
        alinear(bytes);
        bytes += hijo;
    }
    poner16(bytes, 0, static_cast<uint32_t>(bytes.size()));
    return bytes;
}

std::string informacionDeVersion(const OpcionesPe& opciones) {
    std::string fija = dwords({0xFEEF04BD, 0x00010000, 0x00020014, 0x00000000, // file 2.20.0.0
                               opciones.productoAlta, opciones.productoBaja,   // product version
                               0x3F, 0, opciones.sistema, 1, 0, 0, 0});
    return bloque(
        "VS_VERSION_INFO", fija, false,
        {bloque("StringFileInfo", "", true,
                {bloque("040A04E4", "", true,
                        {bloque("CompanyName", utf16("Castamar"), true),
                         bloque("ProductVersion", utf16("2.20.3.17"), true)})}),
         bloque("VarFileInfo", "", true, {bloque("Translation", dwords({0x04E4040A}), false)})});
}

std::string ficheroPe(const OpcionesPe& opciones) {
    const std::string version = informacionDeVersion(opciones);
    std::string rsrc(0x58, '\0');
    poner16(rsrc, 0x0E, 1); // root: one id entry
    poner32(rsrc, 0x10, opciones.tipo);
    poner32(rsrc, 0x14, 0x80000000 | 0x18);
    poner16(rsrc, 0x18 + 0x0E, 1); // type: one id entry, name 1
    poner32(rsrc, 0x18 + 0x10, 1);
    poner32(rsrc, 0x18 + 0x14, 0x80000000 | 0x30);
    poner16(rsrc, 0x30 + 0x0E, 1); // name: one language entry, a leaf
    poner32(rsrc, 0x30 + 0x10, 0x0C0A);
    poner32(rsrc, 0x30 + 0x14, 0x48);
    poner32(rsrc, 0x48, 0x1000 + 0x58); // leaf: data address and size
    poner32(rsrc, 0x4C, static_cast<uint32_t>(version.size() + opciones.relleno));
    rsrc += version + std::string(opciones.relleno, '\0');
    uint32_t crudo = static_cast<uint32_t>((rsrc.size() + 0x1FF) & ~size_t(0x1FF));

    std::string pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    poner32(pe, 0x3C, 0x40);
    std::memcpy(&pe[0x40], "PE\0\0", 4);
    poner16(pe, 0x44, 0x14C);  // i386
    poner16(pe, 0x46, 1);      // sections
    poner16(pe, 0x54, 0xE0);   // optional header size
    poner16(pe, 0x56, 0x0102); // executable, 32-bit
    const size_t opcional = 0x58;
    poner16(pe, opcional, 0x10B);   // PE32
    poner32(pe, opcional + 92, 16); // data directories
    if (opciones.recursos) {
        poner32(pe, opcional + 96 + 2 * 8, 0x1000);
        poner32(pe, opcional + 96 + 2 * 8 + 4, static_cast<uint32_t>(rsrc.size()));
    }
    const size_t seccion = opcional + 0xE0;
    std::memcpy(&pe[seccion], ".rsrc", 5);
    poner32(pe, seccion + 8, static_cast<uint32_t>(rsrc.size()));
    poner32(pe, seccion + 12, 0x1000);
    poner32(pe, seccion + 16, crudo);
    poner32(pe, seccion + 20, 0x200);
    rsrc.resize(crudo, '\0');
    return pe + rsrc;
}

} // namespace prueba
