#include "iconos_pe.h"

#include "platform/files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace cliente {

namespace {

constexpr uint32_t RT_ICON = 3;
constexpr uint32_t RT_GROUP_ICON = 14;
// A resource tree is three levels deep (type, name, language); a deeper
// walk or a wide directory is a damaged or hostile file.
constexpr uint32_t MAXIMO_ENTRADAS = 4096;
constexpr int MAXIMO_IMAGENES = 64;

class Lector {
public:
    explicit Lector(const std::string& b) : b_(b) {}
    std::optional<uint32_t> u16(uint64_t en) const {
        if (en + 2 > b_.size())
            return std::nullopt;
        return byte(en) | byte(en + 1) << 8;
    }
    std::optional<uint32_t> u32(uint64_t en) const {
        if (en + 4 > b_.size())
            return std::nullopt;
        return byte(en) | byte(en + 1) << 8 | byte(en + 2) << 16 | byte(en + 3) << 24;
    }
    bool cabe(uint64_t en, uint64_t n) const { return en <= b_.size() && n <= b_.size() - en; }
    const std::string& bytes() const { return b_; }

private:
    uint32_t byte(uint64_t en) const { return static_cast<unsigned char>(b_[en]); }
    const std::string& b_;
};

struct Seccion {
    uint32_t direccion, tamano, desplazamiento, bruto;
};

// The PE file's sections and its resource tree's address (file offset).
struct Pe {
    std::vector<Seccion> secciones;
    uint64_t recursos = 0; // file offset of the root directory
    uint32_t rvaRecursos = 0;

    std::optional<uint64_t> aFichero(uint32_t rva, uint32_t n, const Lector& l) const {
        for (const Seccion& s : secciones) {
            uint64_t tam = std::max(s.tamano, s.bruto);
            if (rva >= s.direccion && uint64_t(rva) + n <= s.direccion + tam) {
                uint64_t en = uint64_t(s.desplazamiento) + (rva - s.direccion);
                if (l.cabe(en, n))
                    return en;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
};

std::optional<Pe> leerPe(const Lector& l) {
    if (l.bytes().size() < 0x40 || l.bytes().compare(0, 2, "MZ") != 0)
        return std::nullopt;
    auto pe = l.u32(0x3C);
    if (!pe || !l.cabe(*pe, 24) || l.bytes().compare(*pe, 4, std::string("PE\0\0", 4)) != 0)
        return std::nullopt;
    auto nsecciones = l.u16(*pe + 6);
    auto topcional = l.u16(*pe + 20);
    uint64_t opcional = uint64_t(*pe) + 24;
    auto magia = l.u16(opcional);
    if (!nsecciones || !topcional || !magia)
        return std::nullopt;
    uint64_t directorios = *magia == 0x20B ? opcional + 112 : opcional + 96;
    auto ndirectorios = l.u32(directorios - 4);
    if (!ndirectorios || *ndirectorios < 3 || directorios + 3 * 8 > opcional + *topcional)
        return std::nullopt;
    Pe r;
    auto rva = l.u32(directorios + 2 * 8);
    if (!rva || *rva == 0)
        return std::nullopt;
    r.rvaRecursos = *rva;
    uint64_t tabla = opcional + *topcional;
    for (uint32_t i = 0; i < *nsecciones && i < 96; ++i) {
        uint64_t s = tabla + uint64_t(i) * 40;
        auto vt = l.u32(s + 8), va = l.u32(s + 12), bt = l.u32(s + 16), bd = l.u32(s + 20);
        if (!vt || !va || !bt || !bd)
            return std::nullopt;
        r.secciones.push_back({*va, *vt, *bd, *bt});
    }
    auto raiz = r.aFichero(*rva, 16, l);
    if (!raiz)
        return std::nullopt;
    r.recursos = *raiz;
    return r;
}

// The entries of one resource directory: (name or id, offset of data or
// subdirectory with its high bit).
struct Entrada {
    uint32_t nombre, destino;
};
std::vector<Entrada> entradas(const Lector& l, const Pe& pe, uint64_t directorio) {
    std::vector<Entrada> r;
    auto nombrados = l.u16(directorio + 12), numerados = l.u16(directorio + 14);
    if (!nombrados || !numerados)
        return r;
    uint32_t n = std::min<uint32_t>(*nombrados + *numerados, MAXIMO_ENTRADAS);
    for (uint32_t i = 0; i < n; ++i) {
        uint64_t e = directorio + 16 + uint64_t(i) * 8;
        auto nombre = l.u32(e), destino = l.u32(e + 4);
        if (!nombre || !destino)
            break;
        r.push_back({*nombre, *destino});
    }
    (void)pe;
    return r;
}

std::optional<uint64_t> subdirectorio(const Lector& l, const Pe& pe, const Entrada& e) {
    if (!(e.destino & 0x80000000u))
        return std::nullopt;
    uint64_t en = pe.recursos + (e.destino & 0x7FFFFFFFu);
    if (!l.cabe(en, 16))
        return std::nullopt;
    return en;
}

// The first language's data of an entry of the name level: its bytes.
std::optional<std::string> datos(const Lector& l, const Pe& pe, const Entrada& nombre) {
    auto idiomas = subdirectorio(l, pe, nombre);
    if (!idiomas)
        return std::nullopt;
    auto lista = entradas(l, pe, *idiomas);
    if (lista.empty() || (lista[0].destino & 0x80000000u))
        return std::nullopt;
    uint64_t entrada = pe.recursos + lista[0].destino;
    auto rva = l.u32(entrada), tam = l.u32(entrada + 4);
    if (!rva || !tam || *tam > MAXIMO_BYTES_EJECUTABLE)
        return std::nullopt;
    auto en = pe.aFichero(*rva, *tam, l);
    if (!en)
        return std::nullopt;
    return l.bytes().substr(*en, *tam);
}

std::vector<Entrada> tipo(const Lector& l, const Pe& pe, uint32_t id) {
    for (const Entrada& e : entradas(l, pe, pe.recursos))
        if (e.nombre == id)
            if (auto sub = subdirectorio(l, pe, e))
                return entradas(l, pe, *sub);
    return {};
}

void poner16(QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF));
}
void poner32(QByteArray& b, uint32_t v) {
    poner16(b, v & 0xFFFF);
    poner16(b, v >> 16);
}

// The icon file of the first group: its directory with the images appended.
std::optional<QByteArray> ficheroIcono(const Lector& l, const Pe& pe) {
    auto grupos = tipo(l, pe, RT_GROUP_ICON);
    if (grupos.empty())
        return std::nullopt;
    auto grupo = datos(l, pe, grupos[0]);
    if (!grupo)
        return std::nullopt;
    std::string g = *grupo;
    Lector lg(g);
    auto cuenta = lg.u16(4);
    if (!cuenta || *cuenta == 0)
        return std::nullopt;
    auto iconos = tipo(l, pe, RT_ICON);
    std::vector<std::pair<std::string, std::string>> imagenes; // (directory entry, image)
    for (uint32_t i = 0; i < *cuenta && i < MAXIMO_IMAGENES; ++i) {
        uint64_t e = 6 + uint64_t(i) * 14;
        auto id = lg.u16(e + 12);
        if (!id)
            break;
        for (const Entrada& icono : iconos) {
            if (icono.nombre != *id)
                continue;
            if (auto imagen = datos(l, pe, icono))
                imagenes.emplace_back(g.substr(e, 8), *imagen);
            break;
        }
    }
    if (imagenes.empty())
        return std::nullopt;
    QByteArray ico;
    poner16(ico, 0);
    poner16(ico, 1);
    poner16(ico, uint32_t(imagenes.size()));
    uint32_t desplazamiento = 6 + 16 * uint32_t(imagenes.size());
    for (const auto& [entrada, imagen] : imagenes) {
        ico.append(entrada.data(), 8);
        poner32(ico, uint32_t(imagen.size()));
        poner32(ico, desplazamiento);
        desplazamiento += uint32_t(imagen.size());
    }
    for (const auto& par : imagenes)
        ico.append(par.second.data(), qsizetype(par.second.size()));
    return ico;
}

// The image of an icon file nearest to 32 x 32, at 32 x 32.
bool decodificar(const QByteArray& ico, QPixmap* icono) {
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer, "ico");
    QImage mejor;
    int n = std::min(lector.imageCount(), MAXIMO_IMAGENES);
    for (int i = 0; i < std::max(n, 1); ++i) {
        if (i > 0 && !lector.jumpToImage(i))
            break;
        QSize tam = lector.size();
        if (tam.width() > 256 || tam.height() > 256)
            continue;
        QImage imagen = lector.read();
        if (imagen.isNull())
            continue;
        auto distancia = [](const QImage& im) { return std::abs(im.width() - 32); };
        if (mejor.isNull() || distancia(imagen) < distancia(mejor))
            mejor = imagen;
    }
    if (mejor.isNull())
        return false;
    if (mejor.size() != QSize(32, 32))
        mejor = mejor.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    *icono = QPixmap::fromImage(mejor);
    return true;
}

} // namespace

bool IconoDeBytes(const std::string& bytes, QPixmap* icono) {
    if (bytes.size() >= 4 && bytes.compare(0, 4, std::string("\0\0\1\0", 4)) == 0)
        return decodificar(QByteArray(bytes.data(), qsizetype(bytes.size())), icono);
    Lector l(bytes);
    auto pe = leerPe(l);
    if (!pe)
        return false;
    auto ico = ficheroIcono(l, *pe);
    return ico && decodificar(*ico, icono);
}

bool ExtraerIcono(const std::string& ruta, QPixmap* icono) {
    if (ruta.empty())
        return false;
    auto host = platform::files::toHost(ruta);
    if (!host)
        return false;
    std::error_code e;
    auto tamano = std::filesystem::file_size(*host, e);
    if (e || tamano == 0 || tamano > uint64_t(MAXIMO_BYTES_EJECUTABLE))
        return false;
    std::ifstream f(*host, std::ios::binary);
    std::string bytes(static_cast<size_t>(tamano), '\0');
    if (!f.read(bytes.data(), static_cast<std::streamsize>(bytes.size())))
        return false;
    return IconoDeBytes(bytes, icono);
}

} // namespace cliente
