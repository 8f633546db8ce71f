// Rendering the SVG sources and writing BMP, ICO and PNG files byte by byte
// (and the scalable sources themselves, for the desktop).
#include "dibujar.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

namespace dibujar {
namespace fs = std::filesystem;
namespace {

// Where a picture has no colour of its own (BMP has no transparency): the
// button face of the classic look.
const QRgb FONDO = qRgb(0xC0, 0xC0, 0xC0);

// A 16-colour picture is rendered this many times larger and each pixel
// takes the colour at the centre of its block: edges fall on whole pixels.
const int MUESTREO = 8;

// Matching is exact and case-sensitive. An unknown word gives nullopt, which leerLista turns into
// a fault of that line.
std::optional<Formato> formatoDe(const std::string& nombre) {
    if (nombre == "bmp4")
        return Formato::Bmp4;
    if (nombre == "bmp8")
        return Formato::Bmp8;
    if (nombre == "bmp24")
        return Formato::Bmp24;
    if (nombre == "ico")
        return Formato::Ico;
    if (nombre == "ico8")
        return Formato::Ico8;
    if (nombre == "png")
        return Formato::Png;
    if (nombre == "svg")
        return Formato::Svg;
    return std::nullopt;
}

// Reads a plain decimal number of one to four digits; anything else, a sign or a space included,
// gives 0. The callers refuse 0, so it serves as the failure value. The cap of four digits also
// keeps std::stoi from throwing on a value out of range.
int numero(const std::string& texto) {
    if (texto.empty() || texto.size() > 4 ||
        texto.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoi(texto);
}

// An empty vector means the text is not valid, and leerLista reports it. Icons take a list of
// square sides, so "16,32" gives 16x16 and 32x32; the other formats take one size, so "640x480"
// gives a single QSize.
std::vector<QSize> tamanosDe(Formato formato, const std::string& texto) {
    std::vector<QSize> r;
    if (formato == Formato::Ico || formato == Formato::Ico8) {
        std::stringstream s(texto);
        std::string lado;
        while (std::getline(s, lado, ',')) {
            // A side above 256 has no place in the icon's directory, which holds each side in one
            // byte. An empty item, as in "16,,32", reads as 0 and refuses the whole list.
            int n = numero(lado);
            if (n <= 0 || n > 256)
                return {};
            r.emplace_back(n, n);
        }
        return r;
    }
    size_t x = texto.find('x');
    if (x == std::string::npos)
        return {};
    // The text is cut at the first x, so in "48x48x2" the height would be "48x2", which numero
    // turns into 0.
    int ancho = numero(texto.substr(0, x)), alto = numero(texto.substr(x + 1));
    if (ancho <= 0 || alto <= 0)
        return {};
    return {QSize(ancho, alto)};
}

// A path that stays inside its folder: relative, without "..".
bool rutaInterior(const std::string& ruta) {
    // The check goes component by component, so a name such as "a..b" passes while "a/../b" does
    // not. It looks only at the text and never at the disk.
    fs::path p(ruta);
    if (ruta.empty() || p.is_absolute())
        return false;
    for (const auto& parte : p)
        if (parte == "..")
            return false;
    return true;
}

// Squared distance with weights 2, 4 and 3, so a difference in green counts most. The largest
// value, black against white, is 9 * 255 * 255 = 585225, which fits an int with ease.
int distancia(QRgb a, QRgb b) {
    int r = qRed(a) - qRed(b), g = qGreen(a) - qGreen(b), bl = qBlue(a) - qBlue(b);
    return 2 * r * r + 4 * g * g + 3 * bl * bl;
}

uint8_t masCercano(QRgb color, const std::vector<QRgb>& paleta) {
    int mejor = 0, menor = INT32_MAX;
    for (size_t i = 0; i < paleta.size(); ++i) {
        int d = distancia(color, paleta[i]);
        // The strict comparison keeps the first of several equal entries. It matters in paleta256,
        // where black stands at index 0 and again at 16: the result is 0.
        if (d < menor) {
            menor = d;
            mejor = static_cast<int>(i);
        }
    }
    return static_cast<uint8_t>(mejor);
}

// Blends a colour over FONDO and returns it opaque. Adding 127 before the division rounds to the
// nearest value: black at alpha 128 gives (0 * 128 + 192 * 127 + 127) / 255 = 96 per channel.
// Alpha 255 leaves the colour as it was and alpha 0 gives FONDO itself.
QRgb sobreFondo(QRgb c) {
    int a = qAlpha(c);
    auto mezcla = [a](int v, int f) { return (v * a + f * (255 - a) + 127) / 255; };
    return qRgb(mezcla(qRed(c), qRed(FONDO)), mezcla(qGreen(c), qGreen(FONDO)),
                mezcla(qBlue(c), qBlue(FONDO)));
}

// Low byte first, as BMP and ICO files require, whatever the byte order of the machine that runs
// this.
void poner16(QByteArray& b, uint16_t v) {
    b.append(static_cast<char>(v & 0xFF));
    b.append(static_cast<char>(v >> 8));
}

void poner32(QByteArray& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Bytes of one row rounded up to a multiple of four. A row of 17 pixels at 4 bits takes 68 bits:
// (68 + 31) / 32 = 3 words, so 12 bytes. A mask row of 16 pixels at 1 bit still takes 4 bytes.
int bytesFila(int ancho, int bits) {
    return (ancho * bits + 31) / 32 * 4;
}

// BITMAPINFOHEADER; `alto` as stored (an icon's counts its mask too).
void cabeceraInfo(QByteArray& b, int ancho, int alto, int bits, uint32_t bytesImagen,
                  uint32_t colores) {
    poner32(b, 40);
    poner32(b, static_cast<uint32_t>(ancho));
    // A positive height tells the reader that the rows are stored from the bottom up, which is the
    // order filas writes them in.
    poner32(b, static_cast<uint32_t>(alto));
    poner16(b, 1);
    poner16(b, static_cast<uint16_t>(bits));
    poner32(b, 0); // BI_RGB
    poner32(b, bytesImagen);
    poner32(b, 2835); // 72 dots an inch
    poner32(b, 2835);
    poner32(b, colores);
    poner32(b, 0);
}

// Writes exactly `entradas` entries of four bytes (blue, green, red, zero), filling with black
// when the table is shorter. The pixel data follows the table directly, so a wrong count would
// shift every pixel.
void tablaColores(QByteArray& b, const QList<QRgb>& tabla, int entradas) {
    for (int i = 0; i < entradas; ++i) {
        QRgb c = i < tabla.size() ? tabla[i] : qRgb(0, 0, 0);
        b.append(static_cast<char>(qBlue(c)));
        b.append(static_cast<char>(qGreen(c)));
        b.append(static_cast<char>(qRed(c)));
        b.append('\0');
    }
}

// The pixel rows bottom-up, each padded to four bytes; 1, 4 and 8 bits are
// indices.
QByteArray filas(const QImage& imagen, int bits) {
    QByteArray b;
    // Each row starts as zeros at its full padded length, so the padding needs no step of its own
    // and the packed depths can OR their bits in.
    int relleno = bytesFila(imagen.width(), bits);
    for (int y = imagen.height() - 1; y >= 0; --y) {
        QByteArray fila(relleno, '\0');
        for (int x = 0; x < imagen.width(); ++x) {
            if (bits == 24) {
                QRgb c = imagen.pixel(x, y);
                fila[3 * x] = static_cast<char>(qBlue(c));
                fila[3 * x + 1] = static_cast<char>(qGreen(c));
                fila[3 * x + 2] = static_cast<char>(qRed(c));
            } else if (bits == 8) {
                fila[x] = static_cast<char>(imagen.pixelIndex(x, y));
            } else if (bits == 4) {
                // Two pixels share a byte, the left one in the high half: indices 3 and 10 at x =
                // 0 and x = 1 give 0x3A.
                int i = imagen.pixelIndex(x, y) & 0x0F;
                fila[x / 2] = static_cast<char>(fila[x / 2] | (x % 2 ? i : i << 4));
            } else if (imagen.pixelIndex(x, y)) {
                // Eight pixels share a byte with the leftmost in the highest bit. At x = 10 the
                // bit is 0x80 >> 2 = 0x20 of byte 1. The shift binds tighter than the OR.
                fila[x / 8] = static_cast<char>(fila[x / 8] | 0x80 >> (x % 8));
            }
        }
        b += fila;
    }
    return b;
}

bool escribirFichero(const fs::path& ruta, const QByteArray& datos, std::string* error) {
    std::error_code e;
    // The result is not looked at: if the folder is missing, opening the file fails and the test
    // after the write reports it.
    fs::create_directories(ruta.parent_path(), e);
    std::ofstream f(ruta, std::ios::binary | std::ios::trunc);
    f.write(datos.constData(), datos.size());
    // The flush comes before the test because a write may still sit in the stream's buffer, where
    // an error of the disk has not shown yet. A failed open ends here too.
    if (!f.flush()) {
        *error = ruta.string() + ": no se puede escribir";
        return false;
    }
    return true;
}

// Reads a source and fills in its {{CLAVE}} marks. The replacement works on the raw text before
// any parsing, so a mark can stand in an attribute, in a style or in visible text. An empty file
// counts as unreadable.
std::optional<QByteArray> leerFuente(const fs::path& ruta, const Dibujo& d, std::string* error) {
    std::ifstream f(ruta, std::ios::binary);
    std::string texto((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (!f || texto.empty()) {
        *error = ruta.string() + ": no se puede leer";
        return std::nullopt;
    }
    for (const auto& [clave, valor] : d.sustituciones) {
        std::string marca = "{{" + clave + "}}";
        for (size_t p = texto.find(marca); p != std::string::npos; p = texto.find(marca, p))
            texto.replace(p, marca.size(), valor);
    }
    // A mark still present after all replacements has no value in the list. Stopping here keeps
    // the literal braces from being drawn into a picture.
    if (size_t p = texto.find("{{"); p != std::string::npos) {
        *error = ruta.string() + ": sin valor para " + texto.substr(p, texto.find("}}", p) - p + 2);
        return std::nullopt;
    }
    return QByteArray::fromStdString(texto);
}

} // namespace

// One faulty line discards the whole list, so the caller never gets part of it. Blank lines and
// lines with only a comment are skipped, and an empty text gives an empty list, not a fault.
std::optional<std::vector<Dibujo>> leerLista(const std::string& texto, std::string* error) {
    std::vector<Dibujo> r;
    std::set<std::string> salidas;
    std::stringstream lineas(texto);
    std::string linea;
    // The count includes blank and comment lines, so the number in a message is the one an editor
    // shows.
    for (int n = 1; std::getline(lineas, linea); ++n) {
        // A # starts a comment wherever it stands, even inside a field. A substitution value
        // therefore cannot hold one, and a colour's # has to be written in the SVG source.
        if (size_t c = linea.find('#'); c != std::string::npos)
            linea.erase(c);
        std::stringstream campos(linea);
        std::vector<std::string> c;
        // Fields are split at white space with no quoting, so neither a path nor a value can
        // contain a space.
        for (std::string campo; campos >> campo;)
            c.push_back(campo);
        if (c.empty())
            continue;
        // Writes the reason with the line number and returns nullopt, so a check can report and
        // leave in a single statement.
        auto falla = [&](const std::string& motivo) {
            *error = "línea " + std::to_string(n) + ": " + motivo;
            return std::nullopt;
        };
        if (c.size() < 4)
            return falla("faltan campos (salida formato tamaño fuente)");
        Dibujo d;
        d.linea = n;
        d.salida = c[0];
        d.fuente = c[3];
        auto formato = formatoDe(c[1]);
        if (!formato)
            return falla("formato desconocido " + c[1]);
        d.formato = *formato;
        d.tamanos = tamanosDe(d.formato, c[2]);
        if (d.tamanos.empty())
            return falla("tamaño no válido " + c[2]);
        // For icons `fuente` is only a prefix, but fuentesDe merely adds a suffix to it, so the
        // check holds for the final names too.
        if (!rutaInterior(d.salida) || !rutaInterior(d.fuente))
            return falla("ruta fuera de su carpeta");
        // Two lines with the same output would overwrite each other without notice. The names are
        // compared as written.
        if (!salidas.insert(d.salida).second)
            return falla("salida repetida " + d.salida);
        for (size_t i = 4; i < c.size(); ++i) {
            size_t igual = c[i].find('=');
            if (igual == std::string::npos || igual == 0)
                return falla("sustitución sin CLAVE=valor: " + c[i]);
            // The cut is at the first equals sign, so the value may contain more of them, and
            // "CLAVE=" gives an empty value. An empty key was refused above.
            d.sustituciones.emplace_back(c[i].substr(0, igual), c[i].substr(igual + 1));
        }
        r.push_back(std::move(d));
    }
    return r;
}

// The names come in the order of d.tamanos, and dibujar relies on that to pair name i with size i.
// For the prefix "iconos/pc" and sizes 16 and 32 they are "iconos/pc-16.svg" and
// "iconos/pc-32.svg". The other formats give exactly one name.
std::vector<std::string> fuentesDe(const Dibujo& d) {
    if (d.formato != Formato::Ico && d.formato != Formato::Ico8)
        return {d.fuente};
    std::vector<std::string> r;
    for (QSize t : d.tamanos)
        r.push_back(d.fuente + "-" + std::to_string(t.width()) + ".svg");
    return r;
}

// The position of a colour is the index written to the files, so the order must not change.
// escribirIco also counts on black being at index 0.
const std::vector<QRgb>& paletaVga() {
    static const std::vector<QRgb> vga = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return vga;
}

// Built once on first use. The count is 16 + 216 + 24 = 256, so an index fills a byte exactly and
// masCercano's result fits uint8_t.
const std::vector<QRgb>& paleta256() {
    static const std::vector<QRgb> p = [] {
        std::vector<QRgb> r = paletaVga();
        // Levels are 0, 51, 102, 153, 204 and 255. A cube colour stands at 16 + 36 * rojo + 6 *
        // verde + azul: (51, 102, 255) has steps 1, 2 and 5 and index 69.
        for (int rojo = 0; rojo < 6; ++rojo)
            for (int verde = 0; verde < 6; ++verde)
                for (int azul = 0; azul < 6; ++azul)
                    r.push_back(qRgb(rojo * 51, verde * 51, azul * 51));
        // Greys from 8 to 238 in steps of 10.
        for (int i = 0; i < 24; ++i)
            r.push_back(qRgb(8 + 10 * i, 8 + 10 * i, 8 + 10 * i));
        return r;
    }();
    return p;
}

// The drawing is stretched to `tamano` whatever size the SVG declares; dibujar checks the declared
// size itself where it matters.
QImage renderizar(const QByteArray& svg, QSize tamano, bool nitido, std::string* error) {
    QSvgRenderer lector(svg);
    if (!lector.isValid()) {
        *error = "SVG no válido";
        return {};
    }
    int escala = nitido ? MUESTREO : 1;
    QImage grande(tamano * escala, QImage::Format_ARGB32);
    // A new QImage holds undefined memory, so it must be cleared before painting or the places the
    // SVG leaves empty would show garbage.
    grande.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read or returned, so that all
        // drawing is complete by then.
        QPainter pintor(&grande);
        lector.render(&pintor, QRectF(QPointF(0, 0), QSizeF(tamano * escala)));
    }
    if (!nitido)
        return grande;
    QImage r(tamano, QImage::Format_ARGB32);
    // Takes one sample per block of 8x8. For x = 3 the block covers columns 24 to 31 and the
    // sample is column 3 * 8 + 4 = 28. Alpha is copied along with the colour, and escribirIco
    // needs it for the mask.
    for (int y = 0; y < tamano.height(); ++y)
        for (int x = 0; x < tamano.width(); ++x)
            r.setPixel(x, y, grande.pixel(x * escala + escala / 2, y * escala + escala / 2));
    return r;
}

// The result is an indexed image whose indices are positions in `paleta`, the form that filas
// needs for 4 and 8 bits.
QImage cuantificar(const QImage& imagen, const std::vector<QRgb>& paleta) {
    QImage r(imagen.size(), QImage::Format_Indexed8);
    // The table has to be set before the pixels: setPixel on an indexed image refuses an index
    // that its table does not have.
    r.setColorTable(QList<QRgb>(paleta.begin(), paleta.end()));
    QHash<QRgb, uint8_t> vistos;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            QRgb c = sobreFondo(imagen.pixel(x, y));
            // The nearest entry depends only on the blended colour, so it is remembered and the
            // search through the palette runs once per distinct colour.
            auto it = vistos.find(c);
            if (it == vistos.end())
                it = vistos.insert(c, masCercano(c, paleta));
            r.setPixel(x, y, *it);
        }
    return r;
}

// For 4 and 8 bits the image must already be indexed by cuantificar, with a table of at most 1 <<
// bits colours. For 24 bits it is blended over FONDO here, since no quantising step has done so.
QByteArray escribirBmp(const QImage& imagen, int bits) {
    QImage fuente = imagen;
    int colores = bits == 24 ? 0 : 1 << bits;
    if (bits == 24) {
        fuente = QImage(imagen.size(), QImage::Format_RGB32);
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                fuente.setPixel(x, y, sobreFondo(imagen.pixel(x, y)));
    }
    QByteArray pixeles = filas(fuente, bits);
    // Offset of the pixels: file header, info header and colour table. That is 54 at 24 bits, 54 +
    // 64 = 118 at 4 bits and 54 + 1024 = 1078 at 8 bits.
    uint32_t desde = 14 + 40 + 4 * colores;
    QByteArray b;
    b.append("BM");
    poner32(b, desde + static_cast<uint32_t>(pixeles.size()));
    poner32(b, 0);
    poner32(b, desde);
    cabeceraInfo(b, imagen.width(), imagen.height(), bits, static_cast<uint32_t>(pixeles.size()),
                 static_cast<uint32_t>(colores));
    if (colores)
        tablaColores(b, fuente.colorTable(), colores);
    return b + pixeles;
}

// The bodies are built first because the directory in front of them must state the size and offset
// of each. `bits` is 4 or 8 and picks the palette.
QByteArray escribirIco(const std::vector<QImage>& imagenes, int bits) {
    std::vector<QByteArray> cuerpos;
    int colores = 1 << bits;
    for (const QImage& i : imagenes) {
        QImage indices = cuantificar(i, bits == 4 ? paletaVga() : paleta256());
        // The AND mask: 1 where the screen shows through (its colour is black).
        QImage mascara(i.size(), QImage::Format_Indexed8);
        // Both entries are needed for setPixel to accept index 1; filas writes only the indices,
        // so these colours do not reach the file.
        mascara.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < i.height(); ++y)
            for (int x = 0; x < i.width(); ++x) {
                // The mask has a single bit per pixel, so alpha is cut at the middle: 127 shows
                // the screen and 128 is solid.
                bool transparente = qAlpha(i.pixel(x, y)) < 128;
                mascara.setPixel(x, y, transparente ? 1 : 0);
                // The icon's colours are XORed onto the masked screen, so only black, index 0,
                // leaves the screen unchanged. Here cuantificar had put the grey of FONDO, which
                // would alter it.
                if (transparente)
                    indices.setPixel(x, y, 0);
            }
        QByteArray color = filas(indices, bits), y = filas(mascara, 1);
        QByteArray b;
        // The height counts colour rows and mask rows. A 32x32 image at 4 bits states 64, with 512
        // bytes of colour and 128 of mask. The count of colours is 0, meaning the full table for
        // that depth.
        cabeceraInfo(b, i.width(), 2 * i.height(), bits,
                     static_cast<uint32_t>(color.size() + y.size()), 0);
        tablaColores(b, indices.colorTable(), colores);
        cuerpos.push_back(b + color + y);
    }
    QByteArray b;
    poner16(b, 0);
    poner16(b, 1); // an icon
    poner16(b, static_cast<uint16_t>(imagenes.size()));
    // The first body follows the 6-byte header and the 16-byte entries: with two images it starts
    // at 38. If that body has 744 bytes, the next starts at 782.
    uint32_t desde = 6 + 16 * static_cast<uint32_t>(imagenes.size());
    for (size_t n = 0; n < imagenes.size(); ++n) {
        b.append(static_cast<char>(imagenes[n].width() & 0xFF)); // 256 is written 0
        b.append(static_cast<char>(imagenes[n].height() & 0xFF));
        b.append(static_cast<char>(colores & 0xFF)); // 256 is written 0
        b.append('\0');
        poner16(b, 1);
        poner16(b, static_cast<uint16_t>(bits));
        poner32(b, static_cast<uint32_t>(cuerpos[n].size()));
        poner32(b, desde);
        desde += static_cast<uint32_t>(cuerpos[n].size());
    }
    // Same order as the entries, or the offsets above would point at the wrong bodies.
    for (const QByteArray& c : cuerpos)
        b += c;
    return b;
}

// Nothing is written until every source has been read and rendered, so a bad image in an icon
// leaves no partial file behind.
bool dibujar(const Dibujo& d, const fs::path& fuentes, const fs::path& destino,
             std::string* error) {
    std::vector<QImage> imagenes;
    auto nombres = fuentesDe(d);
    // Icons are drawn pixel by pixel: their mask has no half-transparent
    // edge to smooth into. A picture keeps its smoothed edges, which the
    // palette then snaps to its nearest colours: in 16 colours the greys of
    // the VGA palette hint the text's edges as a display of the time does.
    bool nitido = d.formato == Formato::Ico || d.formato == Formato::Ico8;
    QByteArray datos;
    for (size_t i = 0; i < nombres.size(); ++i) {
        auto svg = leerFuente(fuentes / nombres[i], d, error);
        if (!svg)
            return false;
        // A scalable picture is rendered too, although its image is not written: that is how an
        // invalid SVG is caught before it is copied.
        QImage imagen = renderizar(*svg, d.tamanos[i], nitido, error);
        if (imagen.isNull()) {
            *error = (fuentes / nombres[i]).string() + ": " + *error;
            return false;
        }
        // A scalable picture is its source, drawn on the grid it names.
        if (d.formato == Formato::Svg && QSvgRenderer(*svg).defaultSize() != d.tamanos[i]) {
            *error = (fuentes / nombres[i]).string() + ": no está dibujado a " +
                     std::to_string(d.tamanos[i].width()) + "x" +
                     std::to_string(d.tamanos[i].height());
            return false;
        }
        // For the svg format these bytes, with the substitutions already made, are what is
        // written.
        datos = *svg;
        imagenes.push_back(imagen);
    }
    // Outside the icon formats there is exactly one image, because fuentesDe gave one name, so
    // imagenes[0] exists.
    switch (d.formato) {
    case Formato::Bmp4:
        datos = escribirBmp(cuantificar(imagenes[0], paletaVga()), 4);
        break;
    case Formato::Bmp8:
        datos = escribirBmp(cuantificar(imagenes[0], paleta256()), 8);
        break;
    case Formato::Bmp24:
        datos = escribirBmp(imagenes[0], 24);
        break;
    case Formato::Ico:
        datos = escribirIco(imagenes, 4);
        break;
    case Formato::Ico8:
        datos = escribirIco(imagenes, 8);
        break;
    case Formato::Svg:
        break;
    case Formato::Png: {
        QBuffer b(&datos);
        b.open(QIODevice::WriteOnly);
        imagenes[0].save(&b, "PNG");
        break;
    }
    }
    return escribirFichero(destino / d.salida, datos, error);
}

// Reads the written files back instead of rendering again, so the sheet shows what other programs
// will find. It has to run after dibujar has written them.
QImage hojaDeContactos(const std::vector<Dibujo>& dibujos, const fs::path& destino) {
    struct Pieza {
        QString nombre;
        std::vector<QImage> imagenes;
    };
    std::vector<Pieza> piezas;
    for (const Dibujo& d : dibujos) {
        QImageReader lector(QString::fromStdString((destino / d.salida).string()));
        Pieza p{QString::fromStdString(d.salida), {}};
        // imageCount may be 0 when the format does not tell or the file cannot be read. One read
        // is tried in any case, and a failure leaves the piece without images, which the sheet
        // marks in text.
        for (int i = 0; i < std::max(1, lector.imageCount()); ++i) {
            if (i > 0 && !lector.jumpToImage(i))
                break;
            QImage imagen = lector.read();
            if (!imagen.isNull())
                p.imagenes.push_back(imagen);
        }
        piezas.push_back(std::move(p));
    }
    const int ANCHO = 1800, MARGEN = 8, LETRA = 14;
    // The names' font, measured before painting so that no name runs into
    // the next picture's.
    QFont letra;
    letra.setPixelSize(LETRA - 3);
    const QFontMetrics medidas(letra);
    // Lay out twice: once to measure, once to paint.
    auto colocar = [&](QPainter* pintor) {
        // The position starts afresh on each call, so both passes place every piece alike.
        int x = MARGEN, y = MARGEN, altoFila = 0;
        for (const Pieza& p : piezas) {
            int ancho = 0, alto = 0;
            for (const QImage& i : p.imagenes) {
                // Must match the steps of the painting below: the image, a margin, the image four
                // times larger and two margins. A side of 32 takes 5 * 32 + 24 = 184.
                ancho += i.width() * 5 + 3 * MARGEN;
                alto = std::max(alto, i.height() * 4);
            }
            ancho = std::max({ancho, 150, medidas.horizontalAdvance(p.nombre) + MARGEN});
            // The second condition lets a piece wider than the sheet stay at the start of its row;
            // without it an empty row would come first.
            if (x + ancho > ANCHO && x > MARGEN) {
                x = MARGEN;
                y += altoFila + MARGEN;
                altoFila = 0;
            }
            if (pintor) {
                pintor->setPen(Qt::white);
                pintor->drawText(x, y + LETRA - 3, p.nombre);
                int xi = x;
                for (const QImage& i : p.imagenes) {
                    pintor->drawImage(xi, y + LETRA, i);
                    xi += i.width() + MARGEN;
                    pintor->drawImage(QRect(xi, y + LETRA, i.width() * 4, i.height() * 4), i);
                    xi += i.width() * 4 + 2 * MARGEN;
                }
                if (p.imagenes.empty())
                    pintor->drawText(x, y + 2 * LETRA, QStringLiteral("(no se puede leer)"));
            }
            x += ancho + MARGEN;
            altoFila = std::max(altoFila, alto + LETRA + MARGEN);
        }
        return y + altoFila + MARGEN;
    };
    // The pass without a painter only returns the height that the image needs.
    QImage hoja(ANCHO, colocar(nullptr), QImage::Format_RGB32);
    hoja.fill(qRgb(0, 128, 128));
    QPainter pintor(&hoja);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // This must be the font that `medidas` measured, or the names would not fit the widths laid
    // out.
    pintor.setFont(letra);
    colocar(&pintor);
    return hoja;
}

} // namespace dibujar
