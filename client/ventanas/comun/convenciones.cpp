// Dialog conventions.
#include "comun/convenciones.h"

#include "comun/twips.h"
#include "comun/ventanas_qt.h"

#include <QAction>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace cliente {
namespace {

QHash<QString, QPoint> posiciones; // left and top of each dialog at its closing, twips
bool configuracionAbierta = false;

QRect pantallaDe(const QWidget* ventana) {
    QScreen* s = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

void CentrarVentana(QWidget* ventana) {
    QRect p = pantallaDe(ventana);
    QRect marco = ventana->frameGeometry();
    ventana->move(p.x() + (p.width() - marco.width()) / 2,
                  p.y() + (p.height() - marco.height()) / 2);
}

void ControlarPuntero(QWidget* dialogo) {
    QPoint raton = aTwips(QCursor::pos());
    QRect marco = dialogo->frameGeometry();
    QRect r(aTwips(marco.topLeft()), aTwips(marco.size()));
    bool fuera = raton.x() < r.left() || raton.x() > r.left() + r.width() || raton.y() < r.top() ||
                 raton.y() > r.top() + r.height();
    if (fuera || !dialogo->isEnabled()) {
        if (PunteroPantalla() == PUNTERO_DEFECTO)
            FijarPunteroPantalla(PUNTERO_PROHIBIDO);
        return;
    }
    if (PunteroPantalla() == PUNTERO_PROHIBIDO)
        FijarPunteroPantalla(PUNTERO_DEFECTO);
}

void LimitarTamano(QWidget* ventana, int altoMinimo, int anchoMinimo) {
    QRect p = pantallaDe(ventana);
    int anchoPx = aPixeles(anchoMinimo), altoPx = aPixeles(altoMinimo);
    QRect marco = ventana->frameGeometry();
    QSize dentro = ventana->size();
    int bordeAncho = marco.width() - dentro.width(), bordeAlto = marco.height() - dentro.height();
    int x = marco.x(), y = marco.y();
    int w = dentro.width(), h = dentro.height();
    if (marco.width() < anchoPx) {
        if (x + anchoPx > p.right())
            x = p.right() + 1 - anchoPx;
        w = anchoPx - bordeAncho;
    }
    if (marco.height() < altoPx) {
        if (y + altoPx > p.bottom())
            y = p.bottom() + 1 - altoPx;
        h = altoPx - bordeAlto;
    }
    if (w != dentro.width() || h != dentro.height()) {
        ventana->move(x, y);
        ventana->resize(w, h);
    }
}

int AnchoTexto(const QFontMetrics& metrica, const QString& texto) {
    return aTwips(metrica.horizontalAdvance(texto));
}

QString AjustarTexto(const QFontMetrics& metrica, const QString& texto, int ancho) {
    if (texto.isEmpty())
        return texto;
    int disponible = ancho - 59;
    if (AnchoTexto(metrica, texto) <= disponible)
        return texto;
    const QString puntos = QStringLiteral("...");
    for (qsizetype n = texto.size() - 1; n >= 0; --n) {
        QString candidato = texto.left(n) + puntos;
        if (AnchoTexto(metrica, candidato) <= disponible)
            return candidato;
    }
    return {};
}

QPushButton* CrearBoton(QWidget* padre, const char* nombre, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    return b;
}

void Habilitar(QWidget* control, bool habilitado) {
    if (control && control->isEnabled() != habilitado)
        control->setEnabled(habilitado);
}

void Habilitar(QAction* elemento, bool habilitado) {
    if (elemento && elemento->isEnabled() != habilitado)
        elemento->setEnabled(habilitado);
}

void SituarDialogo(QWidget* dialogo, const QString& nombre) {
    auto it = posiciones.constFind(nombre);
    if (it == posiciones.constEnd()) {
        CentrarVentana(dialogo);
        return;
    }
    dialogo->move(aPixeles(*it));
}

void RecordarPosicion(QWidget* dialogo, const QString& nombre) {
    posiciones.insert(nombre, aTwips(dialogo->frameGeometry().topLeft()));
}

void OlvidarPosiciones() {
    posiciones.clear();
}

bool DialogoConfiguracionAbierto() {
    return configuracionAbierta;
}

void FijarDialogoConfiguracion(bool abierto) {
    configuracionAbierta = abierto;
}

DialogoConfiguracion::DialogoConfiguracion(QWidget* padre) : QDialog(padre) {
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, [this] { ControlarPuntero(this); });
}

void DialogoConfiguracion::showEvent(QShowEvent* evento) {
    if (!abierto_) {
        abierto_ = true;
        FijarDialogoConfiguracion(true);
        SituarDialogo(this, objectName());
        timer1_->start();
    }
    QDialog::showEvent(evento);
}

void DialogoConfiguracion::cerrado() {
    if (!abierto_)
        return;
    abierto_ = false;
    timer1_->stop();
    RecordarPosicion(this, objectName());
    FijarDialogoConfiguracion(false);
    FijarPunteroPantalla(PUNTERO_DEFECTO);
}

void DialogoConfiguracion::done(int resultado) {
    cerrado();
    QDialog::done(resultado);
}

void DialogoConfiguracion::closeEvent(QCloseEvent* evento) {
    cerrado();
    QDialog::closeEvent(evento);
}

} // namespace cliente
