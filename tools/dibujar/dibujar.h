// The artwork renderer: SVG sources drawn on the pixel grid, rendered into
// the formats the machine's programs read (BMP of 4, 8 and 24 bits with
// fixed palettes, ICO of 16-colour images with their masks, PNG) and the
// desktop's (PNG and scalable SVG), after the list in
// installation/dibujos/dibujos.txt.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRgb>
#include <QSize>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dibujar {

enum class Formato { Bmp4, Bmp8, Bmp24, Ico, Ico8, Png, Svg };

// One line of the list: "salida formato tamaño fuente [CLAVE=valor ...]".
//   bmp4, bmp8, bmp24, png: tamaño "ANCHOxALTO", fuente one .svg file;
//   svg: the source itself (a scalable picture), which must be drawn on a
//        grid of tamaño "ANCHOxALTO";
//   ico, ico8: tamaño the image sides "16,32", fuente a prefix: fuente-16.svg, ...
// Every "{{CLAVE}}" of the source is replaced by its value before rendering.
struct Dibujo {
    std::string salida;
    Formato formato = Formato::Png;
    std::vector<QSize> tamanos;
    std::string fuente;
    std::vector<std::pair<std::string, std::string>> sustituciones;
    int linea = 0;
};

// The list's drawings; nothing and the reason (with its line) on a fault.
std::optional<std::vector<Dibujo>> leerLista(const std::string& texto, std::string* error);

// The source files a drawing reads, relative to the sources' folder.
std::vector<std::string> fuentesDe(const Dibujo& dibujo);

// The sixteen colours of the VGA palette, in the order of the Windows
// 16-colour palette (black, dark red, ..., white).
const std::vector<QRgb>& paletaVga();
// The fixed 256-colour palette: the sixteen VGA colours, a 6x6x6 colour cube
// and 24 greys between the cube's levels.
const std::vector<QRgb>& paleta256();

// The SVG rendered at `tamano`. Nítido: every pixel takes the colour at its
// centre (no blended edges), as an icon with its mask must; otherwise
// smoothed. A null image and the reason when the source cannot be read.
QImage renderizar(const QByteArray& svg, QSize tamano, bool nitido, std::string* error);

// Each pixel mapped to the nearest colour of `paleta` (no dithering), over
// the button-face grey where the picture is transparent.
QImage cuantificar(const QImage& imagen, const std::vector<QRgb>& paleta);

// The bytes of a BMP file (BITMAPINFOHEADER, bottom-up rows): 4 and 8 bits
// with `paleta` as colour table, 24 bits without one.
QByteArray escribirBmp(const QImage& imagen, int bits);
// The bytes of an ICO file: one image with its AND mask per picture, of 4
// bits (the VGA palette) or 8 (the 256-colour palette).
QByteArray escribirIco(const std::vector<QImage>& imagenes, int bits);

// Renders one drawing from `fuentes` into `destino`/salida.
bool dibujar(const Dibujo& dibujo, const std::filesystem::path& fuentes,
             const std::filesystem::path& destino, std::string* error);

// A contact sheet of the rendered files: each picture at its size and four
// times larger without smoothing, with its file name.
QImage hojaDeContactos(const std::vector<Dibujo>& dibujos, const std::filesystem::path& destino);

} // namespace dibujar
