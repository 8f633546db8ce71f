// The main window FormArranque itself: its controls, layout, start, help
// windows, keys, closing, the hidden diagnostic and dropped files. Its
// menus and tool bars are form_arranque_menus.cpp, the status strip with
// the connection state form_arranque_estado.cpp, the icon panel
// form_arranque_iconos.cpp.
#include "principal/form_arranque.h"

#include "comun/convenciones.h"
#include "comun/imagenes.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_espera.h"
#include "nucleo/conexiones.h"
#include "nucleo/cpi.h"
#include "nucleo/libreria.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"
#include "platform/clock.h"
#include "principal/instalar_ventanas.h"
#include "qtadapter/adapter.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace cliente {
namespace {

// Set by the constructor and cleared by the destructor; if a second window were made, the newest
// would be the one found.
FormArranque* unica = nullptr;

// The window's design, twips: the client area at its making, the line
// under the menu bar, the margin around the logo and the icon panel.
constexpr int ANCHO_CLIENTE = 8400, ALTO_CLIENTE = 4650;
constexpr int ALTO_LINEA_MENU = 30;
// In twips, like the other design sizes, so it must pass through aPixeles before it is used as
// geometry: at 96 dpi, 60 twips are 4 pixels.
constexpr int MARGEN = 60;
// The room the window's width at start-up leaves beyond the logo with its
// margins, and beyond the parts of the status strip.
constexpr int HOLGURA_LOGO = 120, HOLGURA_TIRA = 300;

} // namespace

FormArranque* formArranque() {
    return unica;
}

void FormArranque::ayudaContexto(QObject* objeto, int tema) {
    objeto->setProperty("HelpContextID", tema);
}

// ---- construction

FormArranque::FormArranque(QWidget* padre, bool componer) : QMainWindow(padre) {
    // From here on formArranque() finds this window, even while the constructor is still running.
    unica = this;
    setObjectName(QStringLiteral("FormArranque"));
    setWindowTitle(QStringLiteral("Mirasol"));
    ayudaContexto(this, 1);
    InstalarVentanas();
    fijarVentanaPrincipal(this);
    // The handle first: changing window flags afterwards would make another
    // X11 window behind the registered one.
    ventanaPlataforma_ = new qtadapter::Window(this, true);
    connect(ventanaPlataforma_, &qtadapter::Window::caracter, this, [this](int codigo) {
        if (codigo == 1)
            soltarFicheros();
    });

    // Filled by cargarImagenes once the installation directory is known.
    ImagenesSemaforo.resize(3);
    // Until then the entries are null pixmaps, so indexes 0 to 7 are valid although they draw
    // nothing.
    ImagenesHerramientas.resize(8);

    ContenedorPrincipal = new QWidget(this);
    ContenedorPrincipal->setObjectName(QStringLiteral("ContenedorPrincipal"));
    setCentralWidget(ContenedorPrincipal);
    LineaMenu = new QFrame(ContenedorPrincipal);
    LineaMenu->setObjectName(QStringLiteral("LineaMenu"));
    LineaMenu->setFrameStyle(QFrame::HLine | QFrame::Sunken);

    crearMenus();
    crearPanelEstado();
    crearPanelTrabajo();

    // Makes a named timer with its interval but does not start it.
    auto temporizador = [this](const char* nombre, int ms) {
        auto* t = new QTimer(this);
        t->setObjectName(QString::fromLatin1(nombre));
        t->setInterval(ms);
        return t;
    };
    TimerReloj = temporizador("TimerReloj", 5000);
    TemporizadorArena = temporizador("TemporizadorArena", 200);
    Temporizador = temporizador("Temporizador", 1000);
    TemporizadorDesconexion = temporizador("TemporizadorDesconexion", 1000);
    connect(TimerReloj, &QTimer::timeout, this, &FormArranque::tickReloj);
    connect(TemporizadorArena, &QTimer::timeout, this, &FormArranque::tickArena);
    // The two connection timers are passed on as signals, so the window needs no knowledge of the
    // connection workflow that answers them.
    connect(Temporizador, &QTimer::timeout, this, &FormArranque::sondeoConexion);
    connect(TemporizadorDesconexion, &QTimer::timeout, this, &FormArranque::sondeoDesconexion);

    // Defaults for the replaceable hooks, so that the window works before anything else is
    // attached. The empty name from elegirConexion counts as a cancelled choice.
    reloj = platform::clock::tickCount;
    instalarCPI = [](const std::string& ruta) { return InstalarFicheroCPI(ruta); };
    elegirConexion = [](const QString&) { return std::string(); };
    diarioVisible = [] { return false; };
    contarConexiones = [] {
        return ContarSubclaves(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\conexiones");
    };
    procedimientoSalida = [this] {
        hide();
        QCoreApplication::exit(0);
    };

    if (componer)
        Componer();
}

void FormArranque::Componer() {
    if (compuesto_)
        return;
    // Text is measured from here on, so the fonts must have been read first.
    qtadapter::waitForDrawing();
    // resizeEvent does nothing until this is set, so it comes before the resize() below.
    compuesto_ = true;
    MostrarEstado(1);
    MostrarBarra(1);
    cargarImagenes();
    resize(aPixeles(QSize(ANCHO_CLIENTE, ALTO_CLIENTE)));
    RedibujarIconos();
}

FormArranque::~FormArranque() {
    // Compared first, so that destroying an older window does not clear the registration of a
    // newer one.
    if (unica == this)
        unica = nullptr;
    if (ventanaPrincipal() == this)
        fijarVentanaPrincipal(nullptr);
}

uint32_t FormArranque::hwnd() const {
    return ventanaPlataforma_ ? ventanaPlataforma_->handle() : 0;
}

void FormArranque::crearPanelTrabajo() {
    PanelTrabajo = new QWidget(ContenedorPrincipal);
    PanelTrabajo->setObjectName(QStringLiteral("PanelTrabajo"));
    ContenedorLogotipo = new QLabel(PanelTrabajo);
    ContenedorLogotipo->setObjectName(QStringLiteral("ContenedorLogotipo"));
    ContenedorLogotipo->setAlignment(Qt::AlignCenter);
    // Lets eventFilter see mouse presses on the logo, where the hidden diagnostic is armed.
    ContenedorLogotipo->installEventFilter(this);
    ContenedorIconos = new QFrame(PanelTrabajo);
    ContenedorIconos->setObjectName(QStringLiteral("ContenedorIconos"));
    ContenedorIconos->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ContenedorIconosInterno = new SuperficieIconos(this, ContenedorIconos);
    BarraScroll = new QScrollBar(Qt::Vertical, ContenedorIconos);
    BarraScroll->setObjectName(QStringLiteral("BarraScroll"));
    BarraScroll->setEnabled(false);
    BarraScroll->setRange(0, 0);
    // Scrolling moves no widget; it only has the surface painted again.
    connect(BarraScroll, &QScrollBar::valueChanged, this,
            [this] { ContenedorIconosInterno->update(); });
    // Hidden labels that serve as holders of a pixmap; cargarImagenes fills ImagenIconoPorDefecto,
    // for example.
    auto oculta = [this](const char* nombre) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nombre));
        l->hide();
        return l;
    };
    ImagenIcono = oculta("ImagenIcono");
    ImagenIconoPorDefecto = oculta("ImagenIconoPorDefecto");
    ImagenTemporal = oculta("ImagenTemporal");
    ImagenDragIntercambio = oculta("ImagenDragIntercambio");
}

// ---- layout

void FormArranque::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    // disponiendo_ stops re-entry, since limiting the size below can itself cause another resize
    // event.
    if (disponiendo_ || isMinimized() || !compuesto_)
        return;
    disponiendo_ = true;
    ContenedorPrincipal->hide();
    // minimo_ is invalid until PrepararInicio sets it, so earlier resizes are not limited. The
    // call takes the height before the width.
    if (!isMaximized() && minimo_.isValid())
        LimitarTamano(this, minimo_.height(), minimo_.width());
    disponer();
    ContenedorPrincipal->show();
    disponiendo_ = false;
}

void FormArranque::disponer(bool forzar) {
    const int ancho = ContenedorPrincipal->width();
    const int alto = ContenedorPrincipal->height();
    // An unchanged size normally means nothing to do. `forzar` is for changes that the size does
    // not show, such as a new logo of another height.
    if (!forzar && dispuesto_ == QSize(ancho, alto))
        return;
    dispuesto_ = QSize(ancho, alto);
    const int altoLinea = aPixeles(ALTO_LINEA_MENU);
    LineaMenu->setGeometry(0, 0, ancho, altoLinea);
    const int altoEstado = aPixeles(ALTO_PANEL_ESTADO);
    PanelEstado->setGeometry(0, altoLinea, ancho, altoEstado);
    disponerPanelEstado();
    // The parts are stacked from the top. At 96 dpi the line takes 2 pixels and the status strip
    // 36, so the work panel starts at 38 and gets the remaining height, or none if the window is
    // too low.
    const int yTrabajo = altoLinea + altoEstado;
    PanelTrabajo->setGeometry(0, yTrabajo, ancho, std::max(0, alto - yTrabajo));
    QSize logo = ContenedorLogotipo->pixmap().size();
    const int margen = aPixeles(MARGEN);
    // A logo wider than the window gets a negative x and is cut equally on both sides.
    ContenedorLogotipo->setGeometry((ancho - logo.width()) / 2, margen, logo.width(),
                                    logo.height());
    // With a margin of 4 pixels and a logo 100 high, the icons start at 108. Without a logo its
    // size is 0 by 0 and only the two margins remain.
    const int yIconos = margen + logo.height() + margen;
    ContenedorIconos->setGeometry(margen, yIconos, std::max(0, ancho - 2 * margen),
                                  std::max(0, PanelTrabajo->height() - yIconos - margen));
    QRect dentro = ContenedorIconos->contentsRect();
    const int anchoScroll = BarraScroll->sizeHint().width();
    // QRect::right() is the last pixel inside, hence the + 1: from left 0 with width 200, a bar 16
    // wide starts at 184 and covers 184 to 199.
    BarraScroll->setGeometry(dentro.right() + 1 - anchoScroll, dentro.top(), anchoScroll,
                             dentro.height());
    ContenedorIconosInterno->setGeometry(
        dentro.left(), dentro.top(), std::max(0, dentro.width() - anchoScroll), dentro.height());
    RedibujarIconos();
}

// ---- start

// ---- start

bool FormArranque::CargarLogotipo() {
    std::string ruta = DirectorioBitmaps() + nombreLogotipo;
    QPixmap logo;
    bool cargado = CargarImagen(ruta, &logo);
    // Set even when loading failed, so the label does not keep an earlier logo's size for the
    // layout.
    ContenedorLogotipo->setPixmap(logo);
    if (!cargado)
        MensajeError(QStringLiteral("Revise su instalación. Mirasol no encuentra el bitmap") +
                     QChar('\r') + deMaquina(ruta));
    // A new logo moves the icon panel though the window's size is the same, so the layout is
    // forced. Before the window is shown, PrepararInicio does this.
    if (isVisible())
        disponer(true);
    return cargado;
}

void FormArranque::cargarImagenes() {
    // Before the library is loaded the directory is not known yet: the
    // start reads the pictures when it prepares the window.
    if (!bibliotecaCargada() || directorioImagenes_ == DirectorioPrograma())
        return;
    // Remembered so that later calls with the same directory return at once, while another
    // directory has the pictures read again.
    directorioImagenes_ = DirectorioPrograma();
    // The qualifier is needed: inside the class the plain name means the member, which hides the
    // function of the same name.
    ImagenesSemaforo = cliente::ImagenesSemaforo();
    ImagenesHerramientas = cliente::ImagenesHerramientas();
    // Emptied so that pictures from the former directory are not used again.
    ImagenesArena.clear();
    // -1 marks a position that gets no picture: action 2 takes picture 1, while actions 1, 4 and 6
    // take none.
    const int iconos[] = {0, -1, 1, 2, -1, 3, -1, 4}; // the buttons' pictures, in order
    for (QToolBar* b : BarraHerramientas) {
        if (!b)
            continue;
        const QList<QAction*> acciones = b->actions();
        // The limit of 8 is the length of iconos; further actions on a bar keep the icon they
        // have.
        for (int i = 0; i < acciones.size() && i < 8; ++i)
            if (iconos[i] >= 0)
                acciones[i]->setIcon(QIcon(ImagenesHerramientas.at(iconos[i])));
    }
    Papelera->setPixmap(ImagenPapelera());
    ImagenIconoPorDefecto->setPixmap(ImagenPorDefecto());
    int mostrado = estado_;
    // With the state cleared, MostrarEstado sees the same state as a new one and shows it with the
    // pictures just read.
    estado_ = 0;
    MostrarEstado(mostrado);
}

void FormArranque::PrepararInicio() {
    cargarImagenes();
    // The design's width, or more when it does not hold the logo with its
    // margins or the idle status strip whole (tool bar, trash can,
    // hourglass, state bar)...
    QSize logo = ContenedorLogotipo->pixmap().size();
    int anchoLogo = logo.width() + 2 * aPixeles(MARGEN) + aPixeles(HOLGURA_LOGO);
    // ... and, during a connection, the time bar beside the state bar with
    // their texts whole.
    int anchoTira =
        barra(1)->sizeHint().width() + Papelera->width() + RelojArena->width() +
        std::max(Estado->anchoDiseno(), Estado->anchoNecesario() + Reloj->anchoNecesario()) +
        aPixeles(HOLGURA_TIRA);
    // The widest need wins. At 96 dpi a logo of 500 pixels needs 500 + 8 + 8 = 516, less than the
    // design's 560, so the logo alone would not widen the window.
    int ancho = std::max({aPixeles(ANCHO_CLIENTE), anchoLogo, anchoTira});
    resize(ancho, aPixeles(ALTO_CLIENTE));
    // Kept in twips for resizeEvent, which applies it again on later resizes; setMinimumSize takes
    // the same size in pixels.
    minimo_ = aTwips(size());
    setMinimumSize(size());
    CentrarVentana(this);
    seleccionado_ = -1;
    MostrarEstado(1);
    PrepararInterfaz(true);
    FijarDialogoConfiguracion(false);
    ActualizarMenus();
    // Forced because the logo or the texts may have changed while the size stayed that of the last
    // layout.
    disponer(true);
    FijarCursor(0);
    MostrarReloj();
    ContenedorIconosInterno->setFocus();
}

// ---- help windows

void FormArranque::AbrirAyuda(const std::string& fichero) {
    const auto& b = biblioteca();
    std::string ruta = DirectorioPrograma() + fichero;
    FijarTextoEspera(QStringLiteral("Creando la ventana de ayuda."));
    AbrirEspera();
    // The loop below handles events, so without this the user could start another command, or a
    // second help window, during the wait.
    setEnabled(false);
    // A library without CrearTarea gives 0 and takes the same path as a task that could not be
    // created.
    MirasolTarea indice = b.CrearTarea ? b.CrearTarea(("winhlp32 -g " + ruta).c_str()) : 0;
    if (!indice) {
        setEnabled(true);
        CerrarEspera();
        MensajeError(QStringLiteral("No se puede crear la ventana de ayuda."));
        return;
    }
    // Waits for the first winhlp32 run to end, looking every 200 ms and handling events so that
    // the wait box stays painted. The second run, which shows the help, starts only after it.
    while (b.EsTareaExistente(indice)) {
        QCoreApplication::processEvents();
        platform::clock::sleepMs(200);
    }
    setEnabled(true);
    CerrarEspera();
    QCoreApplication::processEvents();
    MirasolTarea ventana = b.CrearTarea(("winhlp32 " + ruta).c_str());
    if (!ventana) {
        MensajeError(QStringLiteral("No se puede crear la ventana de ayuda."));
        return;
    }
    // The help window goes on by itself; only our descriptor of it is given back, and nobody waits
    // for it.
    b.LiberarDescriptorTarea(ventana);
}

// ---- keys, closing, diagnostic, drops

void FormArranque::keyPressEvent(QKeyEvent* e) {
    teclaPulsada_ = e->key();
    if (e->key() == Qt::Key_F1) {
        AbrirAyuda(DialogoAyuda);
        e->accept();
        return;
    }
    // The digits 6 and 7 act only while the diagnostic is armed; otherwise they go to the base
    // class like other keys.
    if (diagnostico_ && e->text() == QLatin1String("6")) {
        // Zeroed, so if the library lacks the function the message shows an empty address.
        char ip[MIRASOL_BUFFER_IP] = {};
        if (biblioteca().vbObtenerMiDireccionIP)
            biblioteca().vbObtenerMiDireccionIP(ip);
        MensajeAviso(QStringLiteral("Su dirección IP es: ") +
                     deMaquina(CortarEnCero(std::string_view(ip, sizeof ip))));
        return;
    }
    // Disarms the diagnostic; the logo must be clicked again to arm it.
    if (diagnostico_ && e->text() == QLatin1String("7")) {
        diagnostico_ = false;
        return;
    }
    QMainWindow::keyPressEvent(e);
}

bool FormArranque::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && biblioteca().vbTerminarVentanaInicial)
        biblioteca().vbTerminarVentanaInicial();
    return QMainWindow::event(e);
}

void FormArranque::keyReleaseEvent(QKeyEvent* e) {
    teclaSoltada(e);
}

bool FormArranque::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ContenedorLogotipo && evento->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(evento);
        const Qt::KeyboardModifiers todas =
            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        QPoint p = e->position().toPoint();
        // Needs the right button with Shift, Ctrl and Alt together, within 100 twips of the logo's
        // top left corner: at 96 dpi pixel 6 is 90 twips and counts, pixel 7 is 105 and does not.
        // The press is not consumed and still reaches the base class.
        if (e->button() == Qt::RightButton && (e->modifiers() & todas) == todas &&
            aTwips(p.x()) <= 100 && aTwips(p.y()) <= 100)
            diagnostico_ = true;
    }
    return QMainWindow::eventFilter(objeto, evento);
}

void FormArranque::closeEvent(QCloseEvent* evento) {
    // Closing never closes the window: the exit procedure ends the program.
    evento->ignore();
    // This may return with the program still running, when the user cancels or a hang-up has to
    // finish first; the window must then still exist.
    procedimientoSalida();
}

void FormArranque::soltarFicheros() {
    if (!biblioteca().ObtenerDragDrop)
        return;
    // The library hands out one path per call and 0 ends the list. The result of instalarCPI is
    // not looked at, so a file that fails does not stop the next.
    for (;;) {
        char ruta[MIRASOL_BUFFER_RUTA_ARRASTRE] = {};
        if (biblioteca().ObtenerDragDrop(ruta) == 0)
            break;
        instalarCPI(CortarEnCero(std::string_view(ruta, sizeof ruta)));
    }
}

void FormArranque::conectarSeleccion() {
    // The selection may be -1 or point to an unused position, so both are checked before the name
    // is read. Without a usable icon the connection is chosen by name, and conectarPedido is
    // passed along as the signal to send.
    if (seleccionado_ >= 0 && seleccionado_ < static_cast<int>(iconos_.size()) &&
        iconos_[seleccionado_].enUso) {
        emit conectarPedido(deMaquina(iconos_[seleccionado_].nombre));
        return;
    }
    comandoConElegida(QStringLiteral("Conectar"), &FormArranque::conectarPedido);
}

} // namespace cliente
