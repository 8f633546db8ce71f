// The connection icon panel's grid and captions, and its drawing surface,
// which hands what it draws and what it is told to the main window
// (form_arranque_iconos.cpp).
#include "principal/superficie_iconos.h"

#include "comun/convenciones.h"
#include "principal/form_arranque.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace cliente {
namespace {

constexpr int MARGEN_ROTULO = 60; // twips kept free at the sides of a caption line

// The line, or its longest prefix followed by "..." that fits; empty when
// no character can stay.
QString truncar(const QFontMetrics& m, const QString& linea) {
    const int disponible = ANCHO_CELDA - MARGEN_ROTULO;
    if (AnchoTexto(m, linea) <= disponible)
        return linea;
    for (qsizetype n = linea.size() - 1; n > 0; --n) {
        QString c = linea.left(n) + QStringLiteral("...");
        if (AnchoTexto(m, c) <= disponible)
            return c;
    }
    return {};
}

} // namespace

Rejilla calcularRejilla(int ancho, int alto, int iconos) {
    Rejilla r;
    r.columnas = static_cast<int>(
        std::lround(static_cast<double>(ancho - HUECO_MINIMO) / (ANCHO_CELDA + HUECO_MINIMO)));
    // A surface narrower than one cell still shows one column.
    r.columnas = std::max(1, r.columnas);
    r.hueco = std::max(0, (ancho - r.columnas * ANCHO_CELDA) / (r.columnas + 1));
    double filas = static_cast<double>(alto - HUECO_MINIMO) / (ALTO_CELDA + HUECO_MINIMO);
    filas = std::max(0.0, filas);
    r.filasCompletas = static_cast<int>(std::floor(filas));
    r.filasPantalla = r.filasCompletas + (filas > r.filasCompletas ? 1 : 0);
    r.filasNecesarias = (std::max(0, iconos) + r.columnas - 1) / r.columnas;
    r.scroll = r.filasNecesarias > r.filasCompletas;
    r.maximoScroll = r.scroll ? r.filasNecesarias - r.filasCompletas : 0;
    return r;
}

QStringList partirRotulo(const QFontMetrics& m, const QString& nombre) {
    if (AnchoTexto(m, nombre) <= ANCHO_CELDA)
        return {truncar(m, nombre)};
    if (!nombre.contains(QChar(' ')))
        return {truncar(m, nombre)};
    for (qsizetype i = nombre.lastIndexOf(QChar(' ')); i > 0;
         i = nombre.lastIndexOf(QChar(' '), i - 1)) {
        QString primera = nombre.left(i);
        if (AnchoTexto(m, primera) <= ANCHO_CELDA)
            return {truncar(m, primera), truncar(m, nombre.mid(i + 1))};
    }
    return {truncar(m, nombre)};
}

// ---- the drawing surface

SuperficieIconos::SuperficieIconos(FormArranque* ventana, QWidget* padre)
    : QWidget(padre), ventana_(ventana) {
    setObjectName(QStringLiteral("ContenedorIconosInterno"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    setMouseTracking(true);
}

void SuperficieIconos::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const Rejilla& r = ventana_->rejilla_;
    int primera = ventana_->primeraFila();
    int desde = primera * r.columnas;
    int hasta = std::min<int>(static_cast<int>(ventana_->iconos_.size()),
                              (primera + r.filasPantalla) * r.columnas);
    for (int p = desde; p < hasta; ++p)
        ventana_->dibujarCelda(pintor, p);
}

void SuperficieIconos::mousePressEvent(QMouseEvent* e) {
    ventana_->ratonPulsado(e);
}
void SuperficieIconos::mouseMoveEvent(QMouseEvent* e) {
    ventana_->ratonMovido(e);
}
void SuperficieIconos::mouseReleaseEvent(QMouseEvent* e) {
    ventana_->ratonSoltado(e);
}
void SuperficieIconos::mouseDoubleClickEvent(QMouseEvent* e) {
    ventana_->dobleClic(e);
}
void SuperficieIconos::keyReleaseEvent(QKeyEvent* e) {
    ventana_->teclaSoltada(e);
}

} // namespace cliente
