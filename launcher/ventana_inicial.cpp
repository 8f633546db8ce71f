#include "ventana_inicial.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <cstdint>
#include <cstring>

// Resources of a static library are registered by name, outside any namespace.
static void registrarRecursos() {
    Q_INIT_RESOURCE(recursos);
}

namespace lanzador {
namespace {

const QColor ROJO(255, 0, 0);
const QColor VERDE(0, 255, 0);

uint32_t leer(const QByteArray& datos, int desde, int bytes) {
    uint32_t valor = 0;
    for (int i = bytes - 1; i >= 0; --i)
        valor = valor << 8 | static_cast<uint8_t>(datos[desde + i]);
    return valor;
}

QByteArray leerRecurso(int recurso) {
    QFile fichero(rutaRecurso(recurso));
    return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
}

} // namespace

QString rutaRecurso(int recurso) {
    return QStringLiteral(":/lanzador/%1.%2")
        .arg(recurso)
        .arg(recurso == RECURSO_ICONO ? "ico" : "bmp");
}

QList<QRgb> tablaColores(const QByteArray& bmp) {
    // BITMAPFILEHEADER (14 bytes), then BITMAPINFOHEADER: its size at 14,
    // bits a pixel at 28, colours used at 46; the table follows the header
    // as blue, green, red, reserved.
    if (bmp.size() < 54 || !bmp.startsWith("BM"))
        return {};
    uint32_t cabecera = leer(bmp, 14, 4);
    uint32_t bits = leer(bmp, 28, 2);
    if (bits > 8 || cabecera < 40)
        return {};
    uint32_t entradas = 1u << bits;
    uint32_t usados = leer(bmp, 46, 4);
    // A shorter table is followed by the pixels: reading 2^bits entries
    // would take pixels for colours.
    if (usados != 0 && usados < entradas)
        entradas = usados;
    qsizetype inicio = 14 + cabecera;
    if (bmp.size() < inicio + 4 * static_cast<qsizetype>(entradas))
        return {};
    QList<QRgb> tabla;
    for (uint32_t i = 0; i < entradas; ++i) {
        int p = static_cast<int>(inicio + 4 * i);
        tabla.push_back(qRgb(static_cast<uint8_t>(bmp[p + 2]), static_cast<uint8_t>(bmp[p + 1]),
                             static_cast<uint8_t>(bmp[p])));
    }
    return tabla;
}

VentanaInicial::VentanaInicial(int profundidad) {
    registrarRecursos();
    setObjectName(QStringLiteral("VentanaInicial"));
    // A pop-up without caption; the picture draws its own frame.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_OpaquePaintEvent);

    QImage imagen;
    if (profundidad < 8) {
        recurso_ = RECURSO_IMAGEN_16;
        imagen.loadFromData(leerRecurso(recurso_), "BMP");
    } else {
        recurso_ = RECURSO_IMAGEN_256;
        QByteArray datos = leerRecurso(recurso_);
        imagen.loadFromData(datos, "BMP");
        if (profundidad < 24 && !imagen.isNull()) {
            paleta_ = tablaColores(datos);
            // The pixels are indices into the file's own table.
            if (imagen.format() == QImage::Format_Indexed8 && !paleta_.isEmpty())
                imagen.setColorTable(paleta_);
        }
    }
    if (imagen.isNull())
        return;
    imagen_ = QPixmap::fromImage(imagen);

    QRect pantalla = QGuiApplication::primaryScreen()->geometry();
    int ancho = imagen_.width();
    int alto = imagen_.height();
    setFixedSize(ancho, alto);
    move(pantalla.x() + (pantalla.width() - ancho) / 2,
         pantalla.y() + (pantalla.height() - alto) / 2);
}

QRect VentanaInicial::cuadro(int i) {
    return QRect(28 + 11 * i, 130, 10, 10);
}

void VentanaInicial::rellenar() {
    celdas_.at(actual_) = rojo_ ? ROJO : VERDE;
    update(cuadro(actual_));
    if (++actual_ == NUMERO_CUADROS) {
        actual_ = 0;
        rojo_ = !rojo_;
    }
}

void VentanaInicial::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    pintor.drawPixmap(0, 0, imagen_);
    for (int i = 0; i < NUMERO_CUADROS; ++i)
        if (celdas_.at(i))
            pintor.fillRect(cuadro(i), *celdas_.at(i));
}

} // namespace lanzador
