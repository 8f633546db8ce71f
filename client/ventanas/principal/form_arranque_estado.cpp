// The main window's status strip: the trash can, the hourglass, the time
// display and the state bar with the clock, and the connection state it
// shows (the traffic light and its text, the tool-bar variant, the menus
// and pointer of an idle or busy window).
#include "comun/convenciones.h"
#include "comun/imagenes.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/pais.h"
#include "platform/locale.h"
#include "principal/form_arranque.h"

#include <QCoreApplication>
#include <QTime>
#include <algorithm>

namespace cliente {
namespace {

struct DatosEstado {
    const char* texto;
    int semaforo; // 1-based index into ImagenesSemaforo
};
const DatosEstado ESTADOS[] = {
    {"No conectado", 1}, {"Conectando", 2}, {"Conectado", 3}, {"Desconectando", 2}};

// The system's short time format as Qt writes it ("tt" is the AM/PM mark).
QString formatoHora() {
    QString f = QString::fromStdString(platform::locale::timeFormat());
    f.replace(QLatin1String("tt"), QLatin1String("AP"));
    return f;
}

// The status strip's design, twips: the trash can and the hourglass, the
// margins at its ends and between its parts, the height of the time and
// state bars.
constexpr int LADO_PAPELERA = 480, LADO_ARENA = 255;
constexpr int MARGEN_TIRA = 30, SEPARACION = 60;
constexpr int ALTO_BARRAS = 300;

} // namespace

void FormArranque::crearPanelEstado() {
    PanelEstado = new QWidget(ContenedorPrincipal);
    PanelEstado->setObjectName(QStringLiteral("PanelEstado"));
    Papelera = new QLabel(PanelEstado);
    Papelera->setObjectName(QStringLiteral("Papelera"));
    Papelera->setFixedSize(aPixeles(QSize(LADO_PAPELERA, LADO_PAPELERA)));
    Papelera->setAlignment(Qt::AlignCenter);
    RelojArena = new QLabel(PanelEstado);
    RelojArena->setObjectName(QStringLiteral("RelojArena"));
    RelojArena->setFixedSize(aPixeles(QSize(LADO_ARENA, LADO_ARENA)));
    RelojArena->setAlignment(Qt::AlignCenter);
    RelojArena->hide();
    Reloj = new BarraEstado(QStringLiteral("Reloj"), {2522, 3528}, PanelEstado);
    Reloj->hide();
    Estado = new BarraEstado(QStringLiteral("Estado"), {441, 2381, 2381}, PanelEstado);
    Estado->panel(1)->setAlignment(Qt::AlignCenter);
    Estado->fijarTextoMasLargo(2, QStringLiteral("Desconectando"));
    Estado->fijarTextoMasLargo(3, QTime(23, 59, 59).toString(formatoHora()));
    Reloj->fijarTextoMasLargo(1, QStringLiteral("Tiempo pendiente:"));
    Reloj->fijarTextoMasLargo(2, QStringLiteral("999:59:59"));
}

void FormArranque::disponerPanelEstado() {
    const int alto = aPixeles(ALTO_PANEL_ESTADO);
    const int ancho = PanelEstado->width();
    const int margen = aPixeles(MARGEN_TIRA), separacion = aPixeles(SEPARACION);
    QSize tb = barra(barraVisible_)->sizeHint();
    for (QToolBar* b : BarraHerramientas)
        if (b)
            b->setGeometry(margen, (alto - tb.height()) / 2, tb.width(), tb.height());
    int x = margen + tb.width() + separacion;
    Papelera->move(x, (alto - Papelera->height()) / 2);
    x += Papelera->width() + separacion;
    RelojArena->move(x, (alto - RelojArena->height()) / 2);
    x += RelojArena->width() + separacion;
    const int altoBarra = aPixeles(ALTO_BARRAS);
    const int y = (alto - altoBarra) / 2;
    int resto = std::max(0, ancho - x - margen);
    int anchoEstado = std::min(Estado->anchoDiseno(), resto);
    int anchoReloj = 0;
    if (Reloj->isVisible()) {
        // Both bars: the design widths when they fit, else what their texts
        // need and the rest shared out as the design shares it.
        const int de = Estado->anchoDiseno(), dr = Reloj->anchoDiseno();
        const int ne = Estado->anchoNecesario(), nr = Reloj->anchoNecesario();
        if (resto >= de + dr) {
            anchoEstado = de;
        } else if (resto >= ne + nr) {
            anchoEstado = ne + (resto - ne - nr) * (de - ne) / std::max(1, de - ne + dr - nr);
        } else {
            anchoEstado = resto * ne / std::max(1, ne + nr);
        }
        anchoReloj = std::min(dr, resto - anchoEstado);
    }
    Estado->setGeometry(ancho - margen - anchoEstado, y, anchoEstado, altoBarra);
    Estado->disponer(anchoEstado);
    Reloj->setGeometry(ancho - margen - anchoEstado - anchoReloj, y, anchoReloj, altoBarra);
    Reloj->disponer(anchoReloj);
}

// ---- state, tool bars, pointer

void FormArranque::MostrarEstado(int estado) {
    if (estado == estado_ || estado < 1 || estado > 4)
        return;
    estado_ = estado;
    emit estadoCambiado(estado);
    const DatosEstado& d = ESTADOS[estado - 1];
    Estado->panel(1)->setPixmap(ImagenesSemaforo.at(d.semaforo - 1));
    Estado->fijarTexto(2, QString::fromUtf8(d.texto));
    if (isVisible())
        QCoreApplication::processEvents();
}

void FormArranque::MostrarBarra(int variante) {
    if (variante < 1 || variante > 4)
        return;
    barraVisible_ = variante;
    barra(variante);
    for (int v = 0; v < 4; ++v)
        if (BarraHerramientas[v])
            BarraHerramientas[v]->setVisible(v + 1 == variante);
    disponerPanelEstado();
}

void FormArranque::PrepararInterfaz(bool inactivo) {
    MostrarBarra(inactivo ? 1 : 2);
    Habilitar(MenuDesconectar, !inactivo);
    // Defining and modifying connections wait for the line as the icon
    // panel's commands do: the connection in use is read again when the
    // provider's name server makes it dial again.
    for (QAction* a : {MenuConectar, menuComunicaciones, menuModemsPropiedades, menuModemsEspera,
                       menNavegadores, MenuDefinirConexion, MenuModificarConexion})
        Habilitar(a, inactivo);
    FijarCursor(inactivo ? 0 : 1);
    Habilitar(ContenedorIconos, inactivo);
}

void FormArranque::FijarCursor(int modo) {
    int ventana = modo == 0 ? PUNTERO_DEFECTO : modo == 3 ? PUNTERO_PROHIBIDO : PUNTERO_ESPERA;
    if (ventana == PUNTERO_DEFECTO)
        unsetCursor();
    else
        setCursor(QCursor(static_cast<Qt::CursorShape>(formaPuntero(ventana))));
    // The tool bars keep the arrow (their own pointer, set when made): in
    // mode 1 the arrow, in the others the default, which is the arrow too.
}

// ---- time display

void FormArranque::IniciarContador(int modo, const QString& etiqueta, int64_t horas,
                                   int64_t minutos, int64_t segundos) {
    modoContador_ = modo;
    // Shown in whole hours, minutes and seconds from the start ("00:01:30",
    // not "00:00:90").
    int64_t total = std::max<int64_t>(0, (horas * 60 + minutos) * 60 + segundos);
    horas_ = total / 3600;
    minutos_ = total / 60 % 60;
    segundos_ = total % 60;
    Reloj->show();
    Reloj->fijarTexto(1, etiqueta);
    mostrarContador();
    base_ = reloj();
    if (modo == 1) {
        if (ImagenesArena.empty())
            ImagenesArena = cliente::ImagenesArena();
        fotograma_ = 1;
        RelojArena->clear();
        RelojArena->setPixmap(ImagenesArena.at(0));
        RelojArena->show();
        TemporizadorArena->start();
    } else {
        RelojArena->hide();
        TemporizadorArena->stop();
    }
    Temporizador->start();
    disponerPanelEstado();
}

void FormArranque::ActualizarContador() {
    uint32_t ahora = reloj();
    uint32_t transcurrido = (ahora - base_) / 1000;
    base_ += transcurrido * 1000;
    int64_t total = (horas_ * 60 + minutos_) * 60 + segundos_;
    total = modoContador_ == 1 ? std::max<int64_t>(0, total - transcurrido) : total + transcurrido;
    horas_ = total / 3600;
    minutos_ = total / 60 % 60;
    segundos_ = total % 60;
    mostrarContador();
}

QString FormArranque::textoContador() const {
    if (horas_ > 999)
        return QStringLiteral("999:59:59");
    return QStringLiteral("%1:%2:%3")
        .arg(horas_, 2, 10, QChar('0'))
        .arg(minutos_, 2, 10, QChar('0'))
        .arg(segundos_, 2, 10, QChar('0'));
}

void FormArranque::mostrarContador() {
    Reloj->fijarTexto(2, textoContador());
}

bool FormArranque::ContadorAgotado() const {
    return horas_ == 0 && minutos_ == 0 && segundos_ == 0;
}

void FormArranque::DetenerContador() {
    TemporizadorArena->stop();
    RelojArena->hide();
    Temporizador->stop();
    Reloj->hide();
    disponerPanelEstado();
}

void FormArranque::tickArena() {
    ++fotograma_;
    if (fotograma_ > 13)
        fotograma_ = 1;
    if (fotograma_ == 13 || fotograma_ == 1)
        RelojArena->clear();
    RelojArena->setPixmap(ImagenesArena.at(fotograma_ - 1));
}

// ---- clock

void FormArranque::paintEvent(QPaintEvent* evento) {
    QMainWindow::paintEvent(evento);
    if (primeraPintura_) {
        primeraPintura_ = false;
        TimerReloj->start();
    }
}

void FormArranque::MostrarReloj() {
    QString hora = QTime::currentTime().toString(formatoHora());
    if (Estado->texto(3) != hora)
        Estado->fijarTexto(3, hora);
}

void FormArranque::tickReloj() {
    MostrarReloj();
    if (!TimerReloj->isActive())
        return;
    // Not under an open settings dialog: a switch would put the country's
    // configuration away while the dialog holds edits of it, which it then
    // writes into the new country's. The next tick after it closes checks.
    if (DialogoConfiguracionAbierto())
        return;
    if (ActualizarPais(true)) {
        CargarLogotipo();
        RedibujarIconos();
    }
}

} // namespace cliente
