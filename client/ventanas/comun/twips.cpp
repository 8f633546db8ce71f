// The conversion between the design's twips and the screen's pixels.
#include "comun/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace cliente {
namespace {

constexpr double TWIPS_POR_PULGADA = 1440;
// Products of whole twips and a screen's dpi that are whole pixels stay
// whole through the floating point.
constexpr double HOLGURA = 1e-9;

} // namespace

double PuntosPorPulgada() {
    QScreen* pantalla = QGuiApplication::primaryScreen();
    double dpi = pantalla ? pantalla->logicalDotsPerInch() : 0;
    return dpi > 0 ? dpi : 96;
}

double TwipsPorPixel() {
    return TWIPS_POR_PULGADA / PuntosPorPulgada();
}

int aPixeles(int twips) {
    double pixeles = std::abs(twips) * PuntosPorPulgada() / TWIPS_POR_PULGADA;
    int entero = static_cast<int>(std::floor(pixeles + HOLGURA));
    return twips < 0 ? -entero : entero;
}

QPoint aPixeles(QPoint twips) {
    return {aPixeles(twips.x()), aPixeles(twips.y())};
}

QSize aPixeles(QSize twips) {
    return {aPixeles(twips.width()), aPixeles(twips.height())};
}

QRect aPixeles(const QRect& twips) {
    return {aPixeles(twips.topLeft()), aPixeles(twips.size())};
}

int aTwips(int pixeles) {
    double twips = std::abs(pixeles) * TwipsPorPixel();
    int entero = static_cast<int>(std::ceil(twips - HOLGURA));
    return pixeles < 0 ? -entero : entero;
}

QPoint aTwips(QPoint pixeles) {
    return {aTwips(pixeles.x()), aTwips(pixeles.y())};
}

QSize aTwips(QSize pixeles) {
    return {aTwips(pixeles.width()), aTwips(pixeles.height())};
}

} // namespace cliente
