// Reading pictures with bounds, and the program's pictures.
#include "comun/imagenes.h"

#include "nucleo/almacen_iconos.h"
#include "nucleo/rutas.h"
#include "platform/encoding.h"
#include "platform/files.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <optional>
#include <sys/stat.h>
#include <unordered_map>

namespace cliente {
namespace {

std::optional<QPixmap> defecto;
std::string directorioDefecto; // where the default picture was looked for
uint64_t decodificadas = 0;

// The shared pictures of icon files, by folded Windows path.
struct Compartida {
    QPixmap imagen;
    std::string sello;     // the file's size and modification time when read
    uint64_t revision = 0; // the revision at which the file was last looked at
};
std::unordered_map<std::string, Compartida> compartidas;
uint64_t revision = 1;

// The file's size and modification time, empty when it cannot be seen.
std::string selloDe(const std::string& ruta) {
    auto host = platform::files::toHost(ruta);
    struct stat datos {};
    if (!host || ::stat(host->c_str(), &datos) != 0)
        return {};
    return std::to_string(datos.st_size) + ":" + std::to_string(datos.st_mtim.tv_sec) + "." +
           std::to_string(datos.st_mtim.tv_nsec);
}

QString formatoDe(const std::string& ruta) {
    size_t punto = ruta.rfind('.');
    if (punto == std::string::npos)
        return {};
    return QString::fromLatin1(ruta.substr(punto + 1)).toLower();
}

// The format that the file's first bytes name (the pictures the system
// reads); empty for anything else. Choosing the reader by content would
// make the toolkit try every picture plug-in of the system.
QByteArray formatoPorFirma(const QByteArray& d) {
    auto empieza = [&](std::initializer_list<unsigned char> firma) {
        if (d.size() < static_cast<qsizetype>(firma.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : firma)
            if (static_cast<unsigned char>(d[i++]) != c)
                return false;
        return true;
    };
    if (empieza({'B', 'M'}))
        return "bmp";
    if (empieza({0, 0, 1, 0}))
        return "ico";
    if (empieza({0, 0, 2, 0}))
        return "cur";
    if (empieza({0x89, 'P', 'N', 'G'}))
        return "png";
    if (empieza({'G', 'I', 'F', '8'}))
        return "gif";
    if (empieza({0xFF, 0xD8, 0xFF}))
        return "jpeg";
    return {};
}

// A stand-in drawn here, so that no window ever shows a hole.
QPixmap dibujada(int lado, QColor color) {
    QPixmap p(lado, lado);
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    pintor.setPen(QPen(Qt::black, 1));
    pintor.setBrush(color);
    pintor.drawEllipse(QRectF(1.5, 1.5, lado - 3, lado - 3));
    return p;
}

QPixmap deInterfaz(const char* nombre, int lado, QColor color) {
    QPixmap p;
    if (LeerImagen(DirectorioPrograma() + "interfaz\\" + nombre, &p))
        return p.size() == QSize(lado, lado) ? p : p.scaled(lado, lado);
    return dibujada(lado, color);
}

} // namespace

bool LeerImagen(const std::string& ruta, QPixmap* imagen) {
    // What the icon store or the installation names may be anything: only a
    // regular file within its kind's size is read, and a FIFO or a device
    // is refused at once.
    uint64_t maximo = formatoDe(ruta) == QLatin1String("ico") ? MAXIMO_BYTES_ICONO
                                                              : uint64_t(MAXIMO_BYTES_IMAGEN);
    auto leidos = platform::files::readWhole(ruta, {.maxBytes = maximo});
    if (!leidos || leidos->empty())
        return false;
    QByteArray datos(leidos->data(), static_cast<qsizetype>(leidos->size()));
    QBuffer buffer(&datos);
    buffer.open(QIODevice::ReadOnly);
    QByteArray formato = formatoPorFirma(datos);
    QImageReader lector(&buffer, formato.isEmpty() ? formatoDe(ruta).toLatin1() : formato);
    lector.setDecideFormatFromContent(formato.isEmpty());
    // The format the bytes name is read by its own reader alone: with the
    // toolkit's detection left on, every picture plug-in of the system is
    // loaded and asked before the one named (before the built-in BMP
    // reader, all of them).
    lector.setAutoDetectImageFormat(formato.isEmpty());
    lector.setAllocationLimit(64); // megabytes
    // An icon file holds several sizes: the largest up to 32 x 32, the
    // size the windows draw icons at.
    if (lector.imageCount() > 1) {
        int mejor = 0, anchoMejor = 0;
        for (int i = 0; i < lector.imageCount() && lector.jumpToImage(i); ++i) {
            int w = lector.size().width();
            if (w <= 32 && w > anchoMejor) {
                mejor = i;
                anchoMejor = w;
            }
        }
        lector.jumpToImage(mejor);
    }
    QSize lado = lector.size();
    if (!lado.isValid() || lado.width() > MAXIMO_LADO_IMAGEN || lado.height() > MAXIMO_LADO_IMAGEN)
        return false;
    ++decodificadas;
    QImage leida = lector.read();
    if (leida.isNull())
        return false;
    *imagen = QPixmap::fromImage(leida);
    return true;
}

bool CargarImagen(const std::string& ruta, QPixmap* imagen) {
    if (LeerImagen(ruta, imagen))
        return true;
    *imagen = ImagenPorDefecto();
    return false;
}

const QPixmap& ImagenPorDefecto() {
    if (!defecto || directorioDefecto != DirectorioPrograma()) {
        directorioDefecto = DirectorioPrograma();
        QPixmap p;
        if (!LeerImagen(DirectorioPrograma() + "interfaz\\defecto.ico", &p))
            p = dibujada(32, QColor(0xC0, 0xC0, 0xC0));
        defecto = p;
    }
    return *defecto;
}

namespace {

// A picture list: `n` pictures of `lado` x `lado` side by side in one strip.
std::vector<QPixmap> lista(const char* nombre, int n, int lado, QColor color) {
    QPixmap tira;
    bool leida = LeerImagen(DirectorioPrograma() + "interfaz\\" + nombre, &tira) &&
                 tira.height() == lado && tira.width() >= n * lado;
    std::vector<QPixmap> r;
    for (int i = 0; i < n; ++i)
        r.push_back(leida ? tira.copy(i * lado, 0, lado, lado) : dibujada(lado, color));
    return r;
}

} // namespace

std::string RutaIcono(const std::string& fichero) {
    return SepararRuta(fichero).directorio.empty() ? DirectorioIconos() + fichero : fichero;
}

QPixmap ImagenDeIcono(const std::string& ruta) {
    QPixmap imagen;
    CargarImagen(ruta, &imagen);
    if (imagen.width() != LADO_ICONO || imagen.height() != LADO_ICONO)
        imagen =
            imagen.scaled(LADO_ICONO, LADO_ICONO, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return imagen;
}

QPixmap ImagenDeIconoCompartida(const std::string& ruta) {
    Compartida& c = compartidas[platform::encoding::fold(ruta)];
    if (c.revision == revision)
        return c.imagen;
    c.revision = revision;
    std::string sello = selloDe(ruta);
    // A file that cannot be seen is tried again at every revision.
    if (c.imagen.isNull() || sello.empty() || sello != c.sello) {
        c.imagen = ImagenDeIcono(ruta);
        c.sello = sello;
    }
    return c.imagen;
}

void RevisarImagenesIconos() {
    ++revision;
}

uint64_t ImagenesDecodificadas() {
    return decodificadas;
}

std::vector<QPixmap> ImagenesSemaforo() {
    return lista("semaforo.bmp", 3, 16, Qt::red);
}

std::vector<QPixmap> ImagenesArena() {
    return lista("arena.bmp", 14, 17, QColor(0xE0, 0xC0, 0x60));
}

std::vector<QPixmap> ImagenesHerramientas() {
    return lista("herramientas.bmp", 8, 16, QColor(0x00, 0x00, 0x80));
}

QPixmap ImagenPapelera() {
    return deInterfaz("papelera.bmp", 32, QColor(0x80, 0x80, 0x80));
}

QPixmap ImagenArrastrePapelera() {
    return deInterfaz("papelera_arrastre.ico", 32, QColor(0x80, 0x80, 0x80));
}

} // namespace cliente
