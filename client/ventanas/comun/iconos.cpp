// The first icon of a program file or of an icon file. The program's
// resources are read by the platform's PE reader (platform/files.h); what is
// done here is the icon file rebuilt from the first icon group and decoded.
#include "comun/iconos.h"

#include "nucleo/almacen_iconos.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cliente {

namespace {

namespace pf = platform::files;

constexpr int MAXIMO_IMAGENES = 64;

uint32_t u16(const std::vector<uint8_t>& b, size_t en) {
    return static_cast<uint32_t>(b[en] | b[en + 1] << 8);
}

void poner16(QByteArray& b, uint32_t v) {
    b.append(char(v & 0xFF)).append(char(v >> 8 & 0xFF));
}
void poner32(QByteArray& b, uint32_t v) {
    poner16(b, v & 0xFFFF);
    poner16(b, v >> 16);
}

// The icon file of the program's first icon group: the group's directory
// with the images appended.
std::optional<QByteArray> ficheroIcono(std::string_view programa) {
    const auto maximo = static_cast<uint32_t>(MAXIMO_BYTES_EJECUTABLE);
    auto grupo = pf::imageResource(programa, pf::RT_GROUP_ICON, std::nullopt, maximo);
    if (!grupo || grupo->size() < 6)
        return std::nullopt;
    const std::vector<uint8_t>& g = *grupo;
    uint32_t cuenta = u16(g, 4);
    if (cuenta == 0)
        return std::nullopt;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> imagenes; // (directory entry, image)
    for (uint32_t i = 0; i < cuenta && i < MAXIMO_IMAGENES; ++i) {
        size_t e = 6 + size_t(i) * 14;
        if (e + 14 > g.size())
            break;
        if (auto imagen = pf::imageResource(programa, pf::RT_ICON, u16(g, e + 12), maximo))
            imagenes.emplace_back(std::string(g.begin() + e, g.begin() + e + 8),
                                  std::move(*imagen));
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
        ico.append(reinterpret_cast<const char*>(par.second.data()), qsizetype(par.second.size()));
    return ico;
}

// The image of an icon file nearest to 32 x 32, at 32 x 32.
bool decodificar(const QByteArray& ico, QPixmap* icono) {
    QBuffer buffer;
    buffer.setData(ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer, "ico");
    // The icon files' reader alone, without loading and asking every other
    // picture plug-in first.
    lector.setAutoDetectImageFormat(false);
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
    auto ico = ficheroIcono(bytes);
    return ico && decodificar(*ico, icono);
}

bool ExtraerIcono(const std::string& ruta, QPixmap* icono) {
    if (ruta.empty())
        return false;
    // A regular file only, read without waiting on a FIFO or a device, and
    // within its kind's size: an icon file's, or a program's.
    bool esIcono = ruta.size() >= 4 && platform::encoding::equalNoCase(
                                           std::string_view(ruta).substr(ruta.size() - 4), ".ico");
    uint64_t maximo = esIcono ? MAXIMO_BYTES_ICONO : uint64_t(MAXIMO_BYTES_EJECUTABLE);
    auto bytes = pf::readWhole(ruta, {.maxBytes = maximo});
    if (!bytes || bytes->empty())
        return false;
    return IconoDeBytes(*bytes, icono);
}

} // namespace cliente
