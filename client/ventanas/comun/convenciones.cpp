// Dialog conventions.
#include "comun/convenciones.h"

#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "qtadapter/screen.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace cliente {
namespace {

// A dialog at its last closing: the left and top of its client area
// (twips), and the frame the window manager had put around it.
struct Posicion {
    QPoint cliente;
    std::optional<QMargins> marco;
};
QHash<QString, Posicion> posiciones;
// The frame of the last dialog seen framed: the manager frames the dialogs
// alike (the main window's resizable border may be thicker).
std::optional<QMargins> marcoDialogos;
bool configuracionAbierta = false;

// The window's screen, whole or without the desktop's panels.
QRect pantallaDe(const QWidget* ventana, bool disponible = false) {
    QScreen* s = ventana->screen() ? ventana->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1024, 768);
    return disponible ? s->availableGeometry() : s->geometry();
}

// The frame that the window manager has put around a shown window: as the
// manager tells it, which the toolkit's own frame geometry follows only
// some time after the window was framed.
std::optional<QMargins> marcoPuesto(const QWidget* ventana) {
    if (!ventana || !ventana->isVisible())
        return std::nullopt;
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return qtadapter::frameExtents(ventana);
    QRect fuera = ventana->frameGeometry(), dentro = ventana->geometry();
    if (fuera == dentro)
        return std::nullopt;
    return QMargins(dentro.left() - fuera.left(), dentro.top() - fuera.top(),
                    fuera.right() - dentro.right(), fuera.bottom() - dentro.bottom());
}

// The frame around a window, also before it has one: a window is placed
// while it is being shown, when the manager has not framed it yet. Its own
// when it has one, else the one it had when it last closed (`anterior`),
// else another dialog's, else the main window's; with no frame anywhere
// (no manager) there is none.
QMargins marcoDe(const QWidget* ventana, const std::optional<QMargins>& anterior = {}) {
    if (auto propio = marcoPuesto(ventana))
        return *propio;
    if (anterior)
        return *anterior;
    if (marcoDialogos)
        return *marcoDialogos;
    if (auto principal = marcoPuesto(ventanaPrincipal()))
        return *principal;
    return {};
}

// Places the window's client area at `punto`. Not move(): that places the
// frame's corner, and a window made but not framed yet has none, so the
// manager would add its frame above and to the left of the point.
void situarCliente(QWidget* ventana, QPoint punto) {
    ventana->setGeometry(QRect(punto, ventana->size()));
}

// The client point at which the window, frame (`m`) and all, lies on the
// screen's available area (as much of it as fits, from the top left).
QPoint dentroDePantalla(const QWidget* ventana, QPoint punto, const QMargins& m) {
    QRect area = pantallaDe(ventana, true);
    QRect fuera = QRect(punto, ventana->size()).marginsAdded(m);
    int x = std::max(area.left(), std::min(fuera.left(), area.right() + 1 - fuera.width()));
    int y = std::max(area.top(), std::min(fuera.top(), area.bottom() + 1 - fuera.height()));
    return QPoint(x + m.left(), y + m.top());
}

} // namespace

void CentrarVentana(QWidget* ventana) {
    QRect p = pantallaDe(ventana);
    QMargins m = marcoDe(ventana);
    QSize fuera = ventana->size().grownBy(m);
    QPoint esquina(p.x() + (p.width() - fuera.width()) / 2,
                   p.y() + (p.height() - fuera.height()) / 2);
    situarCliente(ventana, dentroDePantalla(ventana, esquina + QPoint(m.left(), m.top()), m));
}

void ControlarPuntero(QWidget* dialogo) {
    // A modal window above the dialog: one of the program's dialogs keeps
    // the pointer itself (this one's timer is as good as stopped
    // meanwhile); a box or the file dialog of the machine blocks the
    // dialog, as a disabled one.
    QWidget* arriba = QApplication::activeModalWidget();
    bool bloqueado = arriba && arriba != dialogo->window();
    if (bloqueado && qobject_cast<DialogoConfiguracion*>(arriba))
        return;
    QPoint raton = aTwips(QCursor::pos());
    QRect marco = dialogo->frameGeometry();
    QRect r(aTwips(marco.topLeft()), aTwips(marco.size()));
    bool fuera = raton.x() < r.left() || raton.x() > r.left() + r.width() || raton.y() < r.top() ||
                 raton.y() > r.top() + r.height();
    if (fuera || bloqueado || !dialogo->isEnabled()) {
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
    situarCliente(dialogo,
                  dentroDePantalla(dialogo, aPixeles(it->cliente), marcoDe(dialogo, it->marco)));
}

void RecordarPosicion(QWidget* dialogo, const QString& nombre) {
    std::optional<QMargins> marco = marcoPuesto(dialogo);
    if (marco)
        marcoDialogos = marco;
    posiciones.insert(nombre, {aTwips(dialogo->geometry().topLeft()), marco});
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
    // The fixed dialog border: the title and the close box, no minimise or
    // maximise box, which is what the window asks of the window manager.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setInterval(100);
    connect(timer1_, &QTimer::timeout, this, [this] { ControlarPuntero(this); });
}

void DialogoConfiguracion::showEvent(QShowEvent* evento) {
    // Nor can it be resized (nor maximised, then): the size it was given, or
    // its layout's, fixed before the window is mapped.
    if (minimumSize() != maximumSize())
        setFixedSize(testAttribute(Qt::WA_Resized) ? size() : sizeHint());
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
