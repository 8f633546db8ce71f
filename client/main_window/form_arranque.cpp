// The main window: controls, menus, tool bars, layout, state display, time
// display, timers, help windows, the hidden diagnostic and dropped files.
#include "form_arranque.h"

#include "dialogs/frm_localizacion.h"
#include "dialogs/pais.h"
#include "platform/clock.h"
#include "platform/locale.h"
#include "platform/window.h"
#include "qtadapter/adapter.h"
#include "support/acerca.h"
#include "support/convenciones.h"
#include "support/espera.h"
#include "support/imagenes.h"
#include "support/libreria.h"
#include "support/registro.h"
#include "support/rutas.h"
#include "support/textos_interfaz.h"
#include "support/twips.h"
#include "support/ventanas_qt.h"
#include "workflows/cpi.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTime>
#include <QToolButton>
#include <algorithm>

namespace cliente {
namespace {

// Points to the form constructed last: the constructor sets it and the destructor clears it, so
// formArranque() gives null before and after the window's life.
FormArranque* unica = nullptr;

// One row per connection state. MostrarEstado takes states 1 to 4 and reads row estado - 1, so the
// order of the rows is part of the interface.
struct DatosEstado {
    const char* texto;
    int semaforo; // 1-based index into ImagenesSemaforo
};
// States 2 and 4, both transitions, share the second light. State 4, for example, reads row 3 and
// shows the picture at index 1 with the text "Desconectando".
const DatosEstado ESTADOS[] = {
    {"No conectado", 1}, {"Conectando", 2}, {"Conectado", 3}, {"Desconectando", 2}};

// Tool-bar variants: enabled state of Connect, Disconnect, Browsers.
struct Variante {
    bool conectar, desconectar, navegador;
};
// Indexed by variant - 1. PrepararInterfaz uses variant 1 when idle and variant 2 during a
// connection, where Disconnect is the one enabled button of the three. Exit and Help are not in
// the table because they stay enabled in each variant.
const Variante VARIANTES[] = {
    {true, false, true}, {false, true, false}, {true, false, false}, {false, false, false}};

// The window's design in twips: the margin around the logo, the client
// height, the status strip's height.
constexpr int MARGEN = 60;
// At 15 twips to the pixel, 4650 twips make 310 pixels and the status strip's 540 make 36. Sizes
// go through aPixeles before they reach Qt.
constexpr int ALTO_CLIENTE = 4650;
constexpr int ALTO_PANEL_ESTADO = 540;

void ayudaContexto(QObject* objeto, int tema) {
    objeto->setProperty("HelpContextID", tema);
}

// The system's short time format as Qt writes it ("tt" is the AM/PM mark).
QString formatoHora() {
    // Read afresh on each call, so a change of the system's time format shows up the next time the
    // clock is written.
    QString f = QString::fromStdString(platform::locale::timeFormat());
    // A format such as "h:mm tt" becomes "h:mm AP", which QTime writes as "3:05 PM".
    f.replace(QLatin1String("tt"), QLatin1String("AP"));
    return f;
}

} // namespace

// Null while no main window exists, so callers must be ready for that.
FormArranque* formArranque() {
    return unica;
}

// ---- BarraEstado

BarraEstado::BarraEstado(const QString& nombre, std::vector<int> anchosTwips, QWidget* padre)
    : QWidget(padre) {
    setObjectName(nombre);
    // The vectors run in parallel, one entry per panel, and must grow together. Panels are
    // numbered from 1 in the object names and in the calls that take n, but from 0 in the vectors.
    for (size_t i = 0; i < anchosTwips.size(); ++i) {
        auto* p = new QLabel(this);
        p->setObjectName(nombre + QStringLiteral("Panel%1").arg(i + 1));
        p->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        p->setIndent(2);
        p->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        paneles_.push_back(p);
        textos_.emplace_back();
        largos_.emplace_back();
        // No real width is -1, so the first fijarTexto for a panel never takes its early return,
        // even for an empty text.
        ajustadoA_.push_back(-1);
        anchos_.push_back(aPixeles(anchosTwips[i]));
    }
}

int BarraEstado::anchoDiseno() const {
    int total = 0;
    for (int a : anchos_)
        total += a;
    return total;
}

// Gives the pixels panel i needs to show its text whole, never more than its design width. A panel
// with a picture keeps its design width. The text measured is the longer, in characters, of the
// current one and the one reserved by fijarTextoMasLargo, so the layout does not shift as a clock
// or counter changes its digits.
int BarraEstado::necesario(size_t i) const {
    QLabel* p = paneles_[i];
    if (!p->pixmap().isNull())
        return anchos_[i];
    QString t = largos_[i].size() > textos_[i].size() ? largos_[i] : textos_[i];
    // Layout asks for the same few texts over and over, several times in one pass, so each
    // measured width is kept under its text.
    auto it = anchosTexto_.constFind(t);
    if (it == anchosTexto_.constEnd())
        it = anchosTexto_.insert(t, p->fontMetrics().horizontalAdvance(t));
    // Both frame edges, the indent and 8 spare pixels are added to the bare text. A text 60 wide
    // with a frame of 1 and an indent of 2 needs 60 + 2 + 2 + 8 = 72.
    int w = *it + 2 * p->frameWidth() + p->indent() + 8;
    return std::min(w, anchos_[i]);
}

int BarraEstado::anchoNecesario() const {
    int total = 0;
    for (size_t i = 0; i < paneles_.size(); ++i)
        total += necesario(i);
    return total;
}

// Reserves room without showing anything. It takes effect at the next layout, and a panel number
// out of range throws from at().
void BarraEstado::fijarTextoMasLargo(int n, const QString& texto) {
    largos_.at(n - 1) = texto;
}

// Keeps the full text in textos_ and puts a version shortened to the panel's width in the label.
// Because the full text is kept, a panel that grows again gets back what was cut.
void BarraEstado::fijarTexto(int n, const QString& t) {
    QLabel* p = panel(n);
    // Both the text and the width must be unchanged to skip the work: after a resize the same text
    // has to be fitted again.
    if (textos_.at(n - 1) == t && ajustadoA_.at(n - 1) == p->width())
        return;
    bool otro = textos_.at(n - 1) != t;
    textos_.at(n - 1) = t;
    ajustadoA_.at(n - 1) = p->width();
    QString ajustado = AjustarTexto(p->fontMetrics(), t, aTwips(p->width()));
    if (p->text() != ajustado)
        p->setText(ajustado);
    // Refitting an unchanged text to a new width is not a change of text, so listeners hear
    // nothing about it.
    if (otro)
        emit textoCambiado(n, t);
}

// Shares the given width among the panels in three ways: design widths when they fit, something
// between need and design when only the needs fit, and a proportional cut of the needs below that.
void BarraEstado::disponer(int ancho) {
    const int diseno = anchoDiseno(), minimo = anchoNecesario();
    int x = 0;
    for (size_t i = 0; i < paneles_.size(); ++i) {
        int w = anchos_[i];
        // Each panel gets its need plus a part of the spare room in proportion to what it lacks.
        // With designs 100 and 200, needs 60 and 100 and a width of 230, the spare is 70 of 140,
        // so the panels get 60 + 20 = 80 and 100 + 50 = 150.
        if (ancho < diseno && ancho >= minimo)
            w = necesario(i) +
                (ancho - minimo) * (anchos_[i] - necesario(i)) / std::max(1, diseno - minimo);
        else if (ancho < minimo)
            w = necesario(i) * ancho / std::max(1, minimo);
        // The last panel takes what is left, which absorbs the rounding of the integer divisions
        // and fills a bar wider than its design.
        if (i + 1 == paneles_.size())
            w = std::max(0, ancho - x);
        paneles_[i]->setGeometry(x, 0, w, height());
        x += w;
        // Panels with a picture are passed over because setting a text on a QLabel replaces its
        // picture. The others are refitted to the width just set.
        if (paneles_[i]->pixmap().isNull())
            fijarTexto(static_cast<int>(i) + 1, textos_[i]);
    }
}

// ---- FormArranque: construction

FormArranque::FormArranque(QWidget* padre, bool componer) : QMainWindow(padre) {
    unica = this;
    setObjectName(QStringLiteral("FormArranque"));
    setWindowTitle(QStringLiteral("Mirasol"));
    ayudaContexto(this, 1);
    InstalarVentanas();
    fijarVentanaPrincipal(this);
    // The handle first: changing window flags afterwards would make another
    // X11 window behind the registered one.
    ventanaPlataforma_ = new qtadapter::Window(this, true);
    // The platform window announces dropped files as character code 1. The paths do not come with
    // it: soltarFicheros fetches them from the library.
    connect(ventanaPlataforma_, &qtadapter::Window::caracter, this, [this](int codigo) {
        if (codigo == 1)
            soltarFicheros();
    });

    // Filled by cargarImagenes once the installation directory is known.
    ImagenesSemaforo.resize(3);
    // Null pictures hold the places from the start, because crearPanelEstado builds the first tool
    // bar below and reads this vector with at(), which would throw on an empty one.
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

    // No timer starts here. The clock's waits for the first paint, and the hourglass and counter
    // timers wait for IniciarContador.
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
    connect(Temporizador, &QTimer::timeout, this, &FormArranque::sondeoConexion);
    connect(TemporizadorDesconexion, &QTimer::timeout, this, &FormArranque::sondeoDesconexion);

    // These members are defaults that can be replaced from outside. The default elegirConexion
    // returns an empty name, which comandoConElegida takes as "nothing chosen", and the default
    // diarioVisible reports the session log as closed.
    reloj = platform::clock::tickCount;
    instalarCPI = InstalarFicheroCPI;
    elegirConexion = [](const QString&) { return std::string(); };
    diarioVisible = [] { return false; };
    // Counts the subkeys of "conexiones" in the current user's registry at each call, so the
    // number follows connections added or removed meanwhile.
    contarConexiones = [] {
        return static_cast<int>(
            ListarSubclaves(HKEY_CURRENT_USER, std::string(CLAVE_MIRASOL) + "\\conexiones").size());
    };
    procedimientoSalida = [this] {
        hide();
        QCoreApplication::exit(0);
    };

    if (componer)
        Componer();
}

// Does the first composition once; later calls return at once. With componer false the constructor
// leaves this to the caller, and until it has run resizeEvent does no layout.
void FormArranque::Componer() {
    if (compuesto_)
        return;
    qtadapter::waitForDrawing();
    // Set before the resize() below, since resizeEvent ignores a window that is not yet composed.
    compuesto_ = true;
    MostrarEstado(1);
    MostrarBarra(1);
    cargarImagenes();
    resize(aPixeles(8400), aPixeles(ALTO_CLIENTE));
    RedibujarIconos();
}

FormArranque::~FormArranque() {
    // If a second form has been made since, the pointers belong to that one and must survive this
    // destructor.
    if (unica == this)
        unica = nullptr;
    if (ventanaPrincipal() == this)
        fijarVentanaPrincipal(nullptr);
}

uint32_t FormArranque::hwnd() const {
    return ventanaPlataforma_ ? ventanaPlataforma_->handle() : 0;
}

QAction* FormArranque::accion(QMenu* menu, const char* nombre, const QString& texto) {
    QAction* a = menu->addAction(texto);
    a->setObjectName(QString::fromLatin1(nombre));
    return a;
}

void FormArranque::crearMenus() {
    auto menu = [this](const char* nombre, const char* texto, int tema) {
        QMenu* m = menuBar()->addMenu(QString::fromUtf8(texto));
        m->setObjectName(QString::fromLatin1(nombre));
        // The menu and its action on the bar carry the same name, so a lookup by name must also
        // give the type.
        m->menuAction()->setObjectName(QString::fromLatin1(nombre));
        ayudaContexto(m, tema);
        return m;
    };
    auto u = [](const char* t) { return QString::fromUtf8(t); };

    MenuArchivo = menu("MenuArchivo", "&Archivo", 3);
    MenuInstalarCPI = accion(MenuArchivo, "MenuInstalarCPI", u("&Instalar CPI"));
    MenuSalir = accion(MenuArchivo, "MenuSalir", u("&Salir"));

    MenuVer = menu("MenuVer", "&Ver", 4);
    MenuDiario = accion(MenuVer, "MenuDiario", u("&Diario de sesiones"));
    MenuDiario->setCheckable(true);

    MenuConexiones = menu("MenuConexiones", "&Conexiones", 5);
    MenuDefinirConexion = accion(MenuConexiones, "MenuDefinirConexion", u("&Definir"));
    MenuBorrarConexion = accion(MenuConexiones, "MenuBorrarConexion", u("&Borrar"));
    MenuModificarConexion = accion(MenuConexiones, "MenuModificarConexion", u("&Modificar"));
    MenuConectar = accion(MenuConexiones, "MenuConectar", u("&Conectar"));
    MenuDesconectar = accion(MenuConexiones, "MenuDesconectar", u("De&sconectar"));
    // Matches the idle state, in which there is nothing to disconnect. From here on
    // PrepararInterfaz switches it.
    MenuDesconectar->setEnabled(false);

    MenuIconos = menu("MenuIconos", "&Iconos", 6);
    MenuCrearIcono = accion(MenuIconos, "MenuCrearIcono", u("&Crear"));
    MenuModificarIcono = accion(MenuIconos, "MenuModificarIcono", u("&Modificar"));
    MenuEliminarIcono = accion(MenuIconos, "MenuEliminarIcono", u("&Eliminar"));

    MenuConfigurar = menu("MenuConfigurar", "Con&figurar", 7);
    menuComunicaciones = accion(MenuConfigurar, "menuComunicaciones", u("&Comunicaciones"));
    menuModemsPropiedades = accion(MenuConfigurar, "menuModemsPropiedades", u("&Modems"));
    menuModemsEspera = accion(MenuConfigurar, "menuModemsEspera", u("&Línea multiservicio"));
    MenuConfigurar->addSeparator();
    menNavegadores = accion(MenuConfigurar, "menNavegadores", u("&Navegadores"));
    MenuConfigurar->addSeparator();
    menuPreferencias = accion(MenuConfigurar, "menuPreferencias", u("&Preferencias"));
    MenuConfigurar->addSeparator();
    menuPais = accion(MenuConfigurar, "menuPais", u("Paí&s"));

    MenuAyuda = menu("MenuAyuda", "A&yuda", 1);
    MenuAyudaContenidos = accion(MenuAyuda, "MenuAyudaContenidos", u("&Contenidos"));
    MenuAyuda->addSeparator();
    MenuAyudaAcerca = accion(MenuAyuda, "MenuAyudaAcerca", u("&Acerca de Mirasol"));

    // Not on the menu bar: the icon panel's context menu.
    MenuPanelIconos = new QMenu(this);
    MenuPanelIconos->setObjectName(QStringLiteral("MenuPanelIconos"));
    MenuPanelBorrarCx = accion(MenuPanelIconos, "MenuPanelBorrarCx", u("&Borrar"));
    MenuPanelModificarCx = accion(MenuPanelIconos, "MenuPanelModificarCx", u("&Modificar"));
    MenuPanelEliminarIcono =
        accion(MenuPanelIconos, "MenuPanelEliminarIcono", u("&Eliminar icono"));
    MenuPanelModificarIcono =
        accion(MenuPanelIconos, "MenuPanelModificarIcono", u("Modificar &icono"));
    MenuPanelConectar = accion(MenuPanelIconos, "MenuPanelConectar", u("&Conectar"));

    // The hook is called through this at the moment of the click, so a procedimientoSalida
    // assigned after construction is the one that runs.
    auto salir = [this] { procedimientoSalida(); };
    connect(MenuSalir, &QAction::triggered, this, salir);
    connect(MenuInstalarCPI, &QAction::triggered, this, &FormArranque::instalarCPIPedido);
    // Asks for the opposite of what is on screen now, not of the check mark, which Qt has already
    // toggled by the time triggered arrives.
    connect(MenuDiario, &QAction::triggered, this, [this] { emit diarioPedido(!diarioVisible()); });
    // The log can be opened or closed by other means, so the check mark is set from its real state
    // each time the menu opens.
    connect(MenuVer, &QMenu::aboutToShow, this,
            [this] { MenuDiario->setChecked(diarioVisible()); });
    connect(MenuDefinirConexion, &QAction::triggered, this, &FormArranque::definirConexionPedido);
    connect(MenuModificarConexion, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Modificar conexión"),
                          &FormArranque::modificarConexionPedido);
    });
    connect(MenuBorrarConexion, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Borrar conexión"), &FormArranque::borrarConexionPedido);
    });
    connect(MenuCrearIcono, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Crear icono"), &FormArranque::crearIconoPedido);
    });
    connect(MenuModificarIcono, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Modificar icono"), &FormArranque::modificarIconoPedido);
    });
    connect(MenuEliminarIcono, &QAction::triggered, this, [this] { EliminarIcono(); });
    connect(MenuConectar, &QAction::triggered, this, [this] {
        comandoConElegida(QStringLiteral("Conectar"), &FormArranque::conectarPedido);
    });
    connect(MenuDesconectar, &QAction::triggered, this, &FormArranque::desconectarPedido);
    // The library entry may be absent. Then the pointer changes and changes back and nothing else
    // happens. The Modems command works the same way.
    connect(menuComunicaciones, &QAction::triggered, this, [this] {
        FijarCursor(3);
        if (biblioteca().editarAccesoRemoto)
            biblioteca().editarAccesoRemoto();
        FijarCursor(0);
    });
    connect(menuModemsPropiedades, &QAction::triggered, this, [this] {
        FijarCursor(3);
        if (biblioteca().configurarModems)
            biblioteca().configurarModems();
        FijarCursor(0);
    });
    connect(MenuConfigurar, &QMenu::aboutToShow, this, &FormArranque::menuConfigurarAbierto);
    connect(menuModemsEspera, &QAction::triggered, this, &FormArranque::lineaMultiservicioPedida);
    connect(menNavegadores, &QAction::triggered, this, &FormArranque::navegadoresPedido);
    connect(menuPreferencias, &QAction::triggered, this, &FormArranque::preferenciasPedidas);
    // When the dialog reports no change, nothing is reloaded. Otherwise the logo and the icons are
    // drawn anew under the wait pointer.
    connect(menuPais, &QAction::triggered, this, [this] {
        if (!MostrarLocalizacion())
            return;
        FijarPunteroPantalla(PUNTERO_ESPERA);
        CargarLogotipo();
        RedibujarIconos();
        FijarPunteroPantalla(PUNTERO_DEFECTO);
    });
    connect(MenuAyudaContenidos, &QAction::triggered, this, [this] { AbrirAyuda(DialogoAyuda); });
    connect(MenuAyudaAcerca, &QAction::triggered, this, [] { MostrarAcercaDe(); });

    // Makes a slot that emits the given signal with the name of the icon the context menu was
    // opened on. The name is read at the click, not when the slot is made, because it changes with
    // each opening; an empty name emits nothing.
    auto delMenu = [this](void (FormArranque::*senal)(const QString&)) {
        return [this, senal] {
            if (!menuContextualNombre_.empty())
                emit(this->*senal)(deMaquina(menuContextualNombre_));
        };
    };
    connect(MenuPanelBorrarCx, &QAction::triggered, this,
            delMenu(&FormArranque::borrarConexionPedido));
    connect(MenuPanelModificarCx, &QAction::triggered, this,
            delMenu(&FormArranque::modificarConexionPedido));
    connect(MenuPanelModificarIcono, &QAction::triggered, this,
            delMenu(&FormArranque::modificarIconoPedido));
    connect(MenuPanelConectar, &QAction::triggered, this, delMenu(&FormArranque::conectarPedido));
    connect(MenuPanelEliminarIcono, &QAction::triggered, this, [this] {
        if (!menuContextualNombre_.empty())
            EliminarIcono(menuContextualNombre_);
    });
}

// Shared path of the menu commands that act on one connection: asks for a name with the given
// title, then emits the given signal with it. An empty answer, such as a cancelled choice, ends
// the command silently.
void FormArranque::comandoConElegida(const QString& titulo,
                                     void (FormArranque::*senal)(const QString&)) {
    std::string nombre = elegirConexion(titulo);
    if (!nombre.empty())
        emit(this->*senal)(deMaquina(nombre));
}

// Gives the tool bar for a variant from 1 to 4 and makes it on first use. A number outside that
// range throws from at().
QToolBar* FormArranque::barra(int variante) {
    QToolBar*& b = BarraHerramientas.at(variante - 1);
    if (!b) {
        b = crearBarra(variante);
        // A later variant is put where the first one stands, so it does not appear at the corner
        // before the next layout. For variant 1 this is the bar itself and changes nothing.
        QToolBar* primera = BarraHerramientas[0];
        if (primera)
            b->setGeometry(primera->geometry());
    }
    return b;
}

// Each variant is a complete bar of its own with the same buttons; they differ only in which are
// enabled. Switching state is then a matter of showing another bar.
QToolBar* FormArranque::crearBarra(int variante) {
    struct Boton {
        const char* nombre;
        const char* consejo;
        int imagen; // index into ImagenesHerramientas
    };
    // A null name stands for a separator. cargarImagenes walks the finished bar by position with
    // its own list of picture indices, so a change in the order or number of entries here must be
    // made there as well.
    const Boton BOTONES[] = {{"BotonSalir", "Salir de Mirasol", 0},
                             {nullptr, nullptr, 0},
                             {"BotonConectar", "Conectar", 1},
                             {"BotonDesconectar", "Desconectar", 2},
                             {nullptr, nullptr, 0},
                             {"BotonNavegador", "Configurar navegadores", 3},
                             {nullptr, nullptr, 0},
                             {"BotonAyuda", "Ayuda de Mirasol", 4}};
    auto* barra = new QToolBar(PanelEstado);
    barra->setObjectName(QStringLiteral("BarraHerramientas(%1)").arg(variante));
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->setIconSize(QSize(16, 16));
    barra->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const Boton& b : BOTONES) {
        if (!b.nombre) {
            barra->addSeparator();
            continue;
        }
        QAction* a = barra->addAction(QIcon(ImagenesHerramientas.at(b.imagen)), QString());
        a->setObjectName(QString::fromLatin1(b.nombre));
        a->setToolTip(QString::fromUtf8(b.consejo));
        // The button widget gets its action's name too, so either can be found by name and type.
        if (QWidget* w = barra->widgetForAction(a))
            w->setObjectName(QString::fromLatin1(b.nombre));
        std::string nombre = b.nombre;
        if (nombre == "BotonSalir")
            connect(a, &QAction::triggered, this, [this] { procedimientoSalida(); });
        else if (nombre == "BotonConectar")
            connect(a, &QAction::triggered, this, [this] { conectarSeleccion(); });
        else if (nombre == "BotonDesconectar")
            connect(a, &QAction::triggered, this, &FormArranque::desconectarPedido);
        else if (nombre == "BotonNavegador")
            connect(a, &QAction::triggered, this, &FormArranque::navegadoresPedido);
        else
            connect(a, &QAction::triggered, this, [this] { AbrirAyuda(DialogoAyuda); });
    }
    const Variante& var = VARIANTES[variante - 1];
    // The lookups by name cannot give null, because the loop above has just made these actions as
    // children of this bar. Renaming an entry in BOTONES without changing these lines would break
    // that.
    barra->findChild<QAction*>(QStringLiteral("BotonConectar"))->setEnabled(var.conectar);
    barra->findChild<QAction*>(QStringLiteral("BotonDesconectar"))->setEnabled(var.desconectar);
    barra->findChild<QAction*>(QStringLiteral("BotonNavegador"))->setEnabled(var.navegador);
    // Normally hidden when made, unless it is the variant in force. MostrarBarra sets
    // barraVisible_ before it asks for the bar for this reason.
    barra->setVisible(variante == barraVisible_);
    barra->setCursor(Qt::ArrowCursor);
    return barra;
}

void FormArranque::crearPanelEstado() {
    PanelEstado = new QWidget(ContenedorPrincipal);
    PanelEstado->setObjectName(QStringLiteral("PanelEstado"));
    barra(1);
    Papelera = new QLabel(PanelEstado);
    Papelera->setObjectName(QStringLiteral("Papelera"));
    Papelera->setFixedSize(aPixeles(480), aPixeles(480));
    Papelera->setAlignment(Qt::AlignCenter);
    RelojArena = new QLabel(PanelEstado);
    RelojArena->setObjectName(QStringLiteral("RelojArena"));
    RelojArena->setFixedSize(aPixeles(255), aPixeles(255));
    RelojArena->hide();
    Reloj = new BarraEstado(QStringLiteral("Reloj"), {2522, 3528}, PanelEstado);
    Reloj->hide();
    Estado = new BarraEstado(QStringLiteral("Estado"), {441, 2381, 2381}, PanelEstado);
    Estado->panel(1)->setAlignment(Qt::AlignCenter);
    // Reserves room for the widest expected contents, so the panels keep their widths while the
    // state, the time or the counter changes. "999:59:59" is also where textoContador stops.
    Estado->fijarTextoMasLargo(2, QStringLiteral("Desconectando"));
    Estado->fijarTextoMasLargo(3, QTime(23, 59, 59).toString(formatoHora()));
    Reloj->fijarTextoMasLargo(1, QStringLiteral("Tiempo pendiente:"));
    Reloj->fijarTextoMasLargo(2, QStringLiteral("999:59:59"));
}

void FormArranque::crearPanelTrabajo() {
    PanelTrabajo = new QWidget(ContenedorPrincipal);
    PanelTrabajo->setObjectName(QStringLiteral("PanelTrabajo"));
    ContenedorLogotipo = new QLabel(PanelTrabajo);
    ContenedorLogotipo->setObjectName(QStringLiteral("ContenedorLogotipo"));
    ContenedorLogotipo->setAlignment(Qt::AlignCenter);
    // Lets eventFilter see mouse presses on the logo, which is where the diagnostic is switched
    // on.
    ContenedorLogotipo->installEventFilter(this);
    ContenedorIconos = new QFrame(PanelTrabajo);
    ContenedorIconos->setObjectName(QStringLiteral("ContenedorIconos"));
    ContenedorIconos->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ContenedorIconosInterno = new SuperficieIconos(this, ContenedorIconos);
    BarraScroll = new QScrollBar(Qt::Vertical, ContenedorIconos);
    BarraScroll->setObjectName(QStringLiteral("BarraScroll"));
    BarraScroll->setEnabled(false);
    // An empty range means there is nothing to scroll. The icon surface is repainted when the
    // value moves.
    BarraScroll->setRange(0, 0);
    connect(BarraScroll, &QScrollBar::valueChanged, this,
            [this] { ContenedorIconosInterno->update(); });
    // These labels are never shown by this code: they serve as named holders for pictures, as
    // ImagenIconoPorDefecto does for the default icon.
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
    // Hiding, limiting and showing below can bring further resize events, and disponiendo_ keeps
    // them from starting a layout inside this one. A minimized window has no useful size to lay
    // out.
    if (disponiendo_ || isMinimized() || !compuesto_)
        return;
    disponiendo_ = true;
    // Hidden during the layout so that half-moved controls are not painted.
    ContenedorPrincipal->hide();
    // minimo_ is invalid until PrepararInicio sets it, so earlier resizes are not limited.
    // LimitarTamano takes the height before the width, both in twips.
    if (!isMaximized() && minimo_.isValid())
        LimitarTamano(this, aTwips(minimo_.height()), aTwips(minimo_.width()));
    disponer();
    ContenedorPrincipal->show();
    disponiendo_ = false;
}

// Places the strip from both ends: tool bar, trash can and hourglass from the left, the state bar
// against the right edge and the time bar to its left. The two bars share what remains in the
// middle.
void FormArranque::disponerPanelEstado() {
    const int alto = aPixeles(ALTO_PANEL_ESTADO);
    const int ancho = PanelEstado->width();
    QSize tb = barra(barraVisible_)->sizeHint();
    // The bars already made all get the place of the visible one, so switching variants does not
    // move the buttons.
    for (QToolBar* b : BarraHerramientas)
        if (b)
            b->setGeometry(2, (alto - tb.height()) / 2, tb.width(), tb.height());
    int x = 2 + tb.width() + 4;
    Papelera->move(x, (alto - Papelera->height()) / 2);
    x += Papelera->width() + 4;
    RelojArena->move(x, (alto - RelojArena->height()) / 2);
    x += RelojArena->width() + 4;
    const int altoBarra = 20;
    const int y = (alto - altoBarra) / 2;
    int resto = std::max(0, ancho - x - 2);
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
            // With design widths 300 and 360, needs 200 and 160 and 500 pixels free, 140 are
            // spare. The state bar lacks 100 of the 300 missing in all, so it gets 200 + 140 * 100
            // / 300 = 246, and the time bar the other 254.
            anchoEstado = ne + (resto - ne - nr) * (de - ne) / std::max(1, de - ne + dr - nr);
        } else {
            // Below the needs, both shrink in proportion to them: 180 pixels for needs of 200 and
            // 160 give 100 and 80. The texts are then shortened by fijarTexto.
            anchoEstado = resto * ne / std::max(1, ne + nr);
        }
        anchoReloj = std::min(dr, resto - anchoEstado);
    }
    Estado->setGeometry(ancho - 2 - anchoEstado, y, anchoEstado, altoBarra);
    Estado->disponer(anchoEstado);
    Reloj->setGeometry(ancho - 2 - anchoEstado - anchoReloj, y, anchoReloj, altoBarra);
    Reloj->disponer(anchoReloj);
}

// Stacks the menu line, the status strip and the work panel, and inside the last the logo and the
// icon frame. Each geometry is relative to the control's own parent, so the logo's top is measured
// from the work panel and not from the window.
void FormArranque::disponer(bool forzar) {
    const int ancho = ContenedorPrincipal->width();
    const int alto = ContenedorPrincipal->height();
    // The same size needs no new layout unless forzar is given. Callers force it when the contents
    // changed and the size did not, as after loading another logo.
    if (!forzar && dispuesto_ == QSize(ancho, alto))
        return;
    dispuesto_ = QSize(ancho, alto);
    LineaMenu->setGeometry(0, 0, ancho, 2);
    const int altoEstado = aPixeles(ALTO_PANEL_ESTADO);
    PanelEstado->setGeometry(0, 2, ancho, altoEstado);
    disponerPanelEstado();
    const int yTrabajo = 2 + altoEstado;
    PanelTrabajo->setGeometry(0, yTrabajo, ancho, std::max(0, alto - yTrabajo));
    QSize logo = ContenedorLogotipo->pixmap().size();
    const int margen = aPixeles(MARGEN);
    ContenedorLogotipo->setGeometry((ancho - logo.width()) / 2, margen, logo.width(),
                                    logo.height());
    const int yIconos = margen + logo.height() + margen;
    ContenedorIconos->setGeometry(margen, yIconos, std::max(0, ancho - 2 * margen),
                                  std::max(0, PanelTrabajo->height() - yIconos - margen));
    QRect dentro = ContenedorIconos->contentsRect();
    const int anchoScroll = BarraScroll->sizeHint().width();
    // QRect::right() is the last column inside the rectangle, hence the + 1 to make the scroll bar
    // end exactly at the edge.
    BarraScroll->setGeometry(dentro.right() + 1 - anchoScroll, dentro.top(), anchoScroll,
                             dentro.height());
    ContenedorIconosInterno->setGeometry(
        dentro.left(), dentro.top(), std::max(0, dentro.width() - anchoScroll), dentro.height());
    RedibujarIconos();
}

// ---- state, tool bars, pointer

void FormArranque::MostrarEstado(int estado) {
    // A repeated state does nothing and emits nothing; cargarImagenes gets round this by clearing
    // estado_ first. Numbers outside 1 to 4 are ignored.
    if (estado == estado_ || estado < 1 || estado > 4)
        return;
    estado_ = estado;
    // Listeners are told before the panel changes, so a slot that reads the state bar still finds
    // the previous text.
    emit estadoCambiado(estado);
    const DatosEstado& d = ESTADOS[estado - 1];
    Estado->panel(1)->setPixmap(ImagenesSemaforo.at(d.semaforo - 1));
    Estado->fijarTexto(2, QString::fromUtf8(d.texto));
    // Lets the new state be painted at once even if the caller goes on with long work. Other
    // events are handled here too, so callers must expect slots to run before this returns.
    if (isVisible())
        QCoreApplication::processEvents();
}

void FormArranque::MostrarBarra(int variante) {
    if (variante < 1 || variante > 4)
        return;
    // Must come before barra(), because crearBarra compares with it to decide whether the new bar
    // is visible.
    barraVisible_ = variante;
    barra(variante);
    for (int v = 0; v < 4; ++v)
        if (BarraHerramientas[v])
            BarraHerramientas[v]->setVisible(v + 1 == variante);
    disponerPanelEstado();
}

// Switches the whole window between idle (true) and connecting or connected (false): tool bar,
// menu commands, pointer and icon area change together. While not idle, Disconnect is enabled and
// the commands in the list below are not.
void FormArranque::PrepararInterfaz(bool inactivo) {
    MostrarBarra(inactivo ? 1 : 2);
    Habilitar(MenuDesconectar, !inactivo);
    for (QAction* a : {MenuConectar, menuComunicaciones, menuModemsPropiedades, menuModemsEspera,
                       menNavegadores})
        Habilitar(a, inactivo);
    FijarCursor(inactivo ? 0 : 1);
    Habilitar(ContenedorIconos, inactivo);
}

void FormArranque::FijarCursor(int modo) {
    // Mode 0 is the default pointer, 3 the forbidden one, and other values, such as the 1 used by
    // PrepararInterfaz, the wait pointer.
    int ventana = modo == 0 ? PUNTERO_DEFECTO : modo == 3 ? PUNTERO_PROHIBIDO : PUNTERO_ESPERA;
    if (ventana == PUNTERO_DEFECTO)
        unsetCursor();
    else
        setCursor(QCursor(static_cast<Qt::CursorShape>(formaPuntero(ventana))));
    // The tool bars keep the arrow (their own pointer, set when made): in
    // mode 1 the arrow, in the others the default, which is the arrow too.
}

void FormArranque::menuConfigurarAbierto() {
    int32_t tipo =
        biblioteca().vbObtenerTipoProveedorTapi ? biblioteca().vbObtenerTipoProveedorTapi() : 0;
    // Decided anew each time the menu opens. The modem command's enabled state serves as the sign
    // that the window is idle, so the item stays disabled during a connection. Without the library
    // function the type is 0 and the item is disabled.
    Habilitar(menuModemsEspera, tipo == 1 && menuModemsPropiedades->isEnabled());
}

// ---- time display

void FormArranque::IniciarContador(int modo, const QString& etiqueta, int64_t horas,
                                   int64_t minutos, int64_t segundos) {
    // Mode 1 counts down and shows the hourglass; other modes count up without it. The mode
    // decides the direction later, in ActualizarContador.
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
    // The reference instant for the seconds that ActualizarContador will add or take away.
    base_ = reloj();
    if (modo == 1) {
        // Loaded on first use, and again after cargarImagenes has emptied the list. The qualified
        // name is needed because the member hides the function of the same name.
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
    // Comes after the time bar is shown, since the strip gives that bar room only when it is
    // visible.
    disponerPanelEstado();
}

// Works from the time really elapsed and not from the number of timer ticks, so late or lost ticks
// do not make the counter drift.
void FormArranque::ActualizarContador() {
    uint32_t ahora = reloj();
    // Unsigned subtraction stays right when the tick count wraps: from 4294967000 to 704 it gives
    // 1000, one second.
    uint32_t transcurrido = (ahora - base_) / 1000;
    // Advances by whole seconds and leaves the rest for the next call. With base_ at 1000 and the
    // clock at 3700, two seconds count, base_ becomes 3000 and 700 ms carry over.
    base_ += transcurrido * 1000;
    int64_t total = (horas_ * 60 + minutos_) * 60 + segundos_;
    // The countdown stops at zero: with one second left and two elapsed the result is 0, not -1.
    total = modoContador_ == 1 ? std::max<int64_t>(0, total - transcurrido) : total + transcurrido;
    horas_ = total / 3600;
    minutos_ = total / 60 % 60;
    segundos_ = total % 60;
    mostrarContador();
}

// Pads each part to at least two digits, so 5 hours give "05" and 120 give "120". Past 999 hours
// the text stays at the widest one reserved for the panel, while the count itself goes on.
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

// A counter that counts up from zero also satisfies this at its start, so the answer means "time
// is up" only for a countdown.
bool FormArranque::ContadorAgotado() const {
    return horas_ == 0 && minutos_ == 0 && segundos_ == 0;
}

void FormArranque::DetenerContador() {
    TemporizadorArena->stop();
    RelojArena->hide();
    Temporizador->stop();
    // Hidden before the layout, so the state bar gets back the room the time bar had taken.
    Reloj->hide();
    disponerPanelEstado();
}

// Frames are numbered 1 to 13 and then start again, a turn of 13 * 200 ms = 2.6 seconds.
// ImagenesArena must be filled while this timer runs; IniciarContador sees to that before starting
// it.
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
    // The clock's timer starts with the first painting, so its periodic work does not begin before
    // the window is on screen.
    if (primeraPintura_) {
        primeraPintura_ = false;
        TimerReloj->start();
    }
}

void FormArranque::MostrarReloj() {
    QString hora = QTime::currentTime().toString(formatoHora());
    // The timer ticks every five seconds but the text usually stays the same, so the panel is
    // written only when it differs.
    if (Estado->texto(3) != hora)
        Estado->fijarTexto(3, hora);
}

void FormArranque::tickReloj() {
    MostrarReloj();
    // With the timer stopped, a call refreshes the time and leaves out the country check.
    if (!TimerReloj->isActive())
        return;
    // True means the country settings changed, and the logo and icons are then loaded and drawn
    // for the new ones.
    if (ActualizarPais(true)) {
        CargarLogotipo();
        RedibujarIconos();
    }
}

// ---- start

bool FormArranque::CargarLogotipo() {
    std::string ruta = DirectorioBitmaps() + nombreLogotipo;
    QPixmap logo;
    bool cargado = CargarImagen(ruta, &logo);
    // Set even when loading failed, so the previous logo does not remain. The caller gets false
    // after the user has seen the message.
    ContenedorLogotipo->setPixmap(logo);
    if (!cargado)
        MensajeError(QStringLiteral("Revise su instalación. Mirasol no encuentra el bitmap") +
                     QChar('\r') + deMaquina(ruta));
    // The window's size is the same but the logo's may not be, so the layout is forced.
    if (isVisible())
        disponer(true);
    return cargado;
}

void FormArranque::cargarImagenes() {
    // Before the library is loaded the directory is not known yet: the
    // start reads the pictures when it prepares the window.
    if (!bibliotecaCargada() || directorioImagenes_ == DirectorioPrograma())
        return;
    directorioImagenes_ = DirectorioPrograma();
    ImagenesSemaforo = cliente::ImagenesSemaforo();
    ImagenesHerramientas = cliente::ImagenesHerramientas();
    ImagenesArena.clear();
    // The -1 entries stand for the separators, which count as actions of the bar. The order must
    // match BOTONES in crearBarra.
    const int iconos[] = {0, -1, 1, 2, -1, 3, -1, 4}; // the buttons' pictures, in order
    for (QToolBar* b : BarraHerramientas) {
        if (!b)
            continue;
        const QList<QAction*> acciones = b->actions();
        for (int i = 0; i < acciones.size() && i < 8; ++i)
            if (iconos[i] >= 0)
                acciones[i]->setIcon(QIcon(ImagenesHerramientas.at(iconos[i])));
    }
    Papelera->setPixmap(ImagenPapelera());
    ImagenIconoPorDefecto->setPixmap(ImagenPorDefecto());
    int mostrado = estado_;
    // MostrarEstado ignores the state already shown. Setting 0, which is not a valid state, makes
    // it put the newly loaded light in the panel; it also emits estadoCambiado again.
    estado_ = 0;
    MostrarEstado(mostrado);
}

void FormArranque::PrepararInicio() {
    cargarImagenes();
    // The width holds the logo with its margins, and the idle status strip
    // whole (tool bar, trash can, hourglass, state bar)...
    QSize logo = ContenedorLogotipo->pixmap().size();
    int anchoLogo = logo.width() + 2 * aPixeles(MARGEN) + 8;
    // ... and, during a connection, the time bar beside the state bar with
    // their texts whole.
    int anchoTira =
        barra(1)->sizeHint().width() + Papelera->width() + RelojArena->width() +
        std::max(Estado->anchoDiseno(), Estado->anchoNecesario() + Reloj->anchoNecesario()) + 20;
    // The wider of the two rules. The 20 in the strip's sum covers the 16 pixels of gaps that
    // disponerPanelEstado leaves between and beside its controls.
    int ancho = std::max(anchoLogo, anchoTira);
    resize(ancho, aPixeles(ALTO_CLIENTE));
    // The starting size becomes the smallest allowed. From here on resizeEvent applies it as well.
    minimo_ = size();
    setMinimumSize(minimo_);
    CentrarVentana(this);
    seleccionado_ = -1;
    MostrarEstado(1);
    PrepararInterfaz(true);
    FijarDialogoConfiguracion(false);
    ActualizarMenus();
    // Forced, because the bar and the contents may have changed without a change of size.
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
    // The wait below handles events, so the window is disabled to keep the user from starting
    // another command, or a second help, meanwhile.
    setEnabled(false);
    // Zero means failure, and a missing CrearTarea is treated the same way. The window is enabled
    // again and the wait notice closed before the message appears.
    MirasolTarea indice = b.CrearTarea ? b.CrearTarea(("winhlp32 -g " + ruta).c_str()) : 0;
    if (!indice) {
        setEnabled(true);
        CerrarEspera();
        MensajeError(QStringLiteral("No se puede crear la ventana de ayuda."));
        return;
    }
    // Looks every 200 ms whether the first task still exists, and handles events in between so
    // that the windows are still painted.
    while (b.EsTareaExistente(indice)) {
        QCoreApplication::processEvents();
        platform::clock::sleepMs(200);
    }
    setEnabled(true);
    CerrarEspera();
    // Lets the wait notice leave the screen before the help window opens.
    QCoreApplication::processEvents();
    MirasolTarea ventana = b.CrearTarea(("winhlp32 " + ruta).c_str());
    if (!ventana) {
        MensajeError(QStringLiteral("No se puede crear la ventana de ayuda."));
        return;
    }
    // The help window stays open on its own; only the descriptor kept for the task is given back.
    b.LiberarDescriptorTarea(ventana);
}

// ---- keys, closing, diagnostic, drops

void FormArranque::keyPressEvent(QKeyEvent* e) {
    // Recorded before any key is handled, so it also holds the keys that return early below.
    teclaPulsada_ = e->key();
    if (e->key() == Qt::Key_F1) {
        AbrirAyuda(DialogoAyuda);
        e->accept();
        return;
    }
    // The digits act only in diagnostic mode: 6 shows the IP address and 7 ends the mode. Outside
    // it they go to the base class like other keys.
    if (diagnostico_ && e->text() == QLatin1String("6")) {
        char ip[MIRASOL_BUFFER_IP] = {};
        if (biblioteca().vbObtenerMiDireccionIP)
            biblioteca().vbObtenerMiDireccionIP(ip);
        // The buffer starts as zeros and the text is cut at the first zero, so without the library
        // function the message shows an empty address.
        MensajeAviso(QStringLiteral("Su dirección IP es: ") +
                     deMaquina(CortarEnCero(std::string_view(ip, sizeof ip))));
        return;
    }
    if (diagnostico_ && e->text() == QLatin1String("7")) {
        diagnostico_ = false;
        return;
    }
    QMainWindow::keyPressEvent(e);
}

bool FormArranque::event(QEvent* e) {
    // Called at each activation of the window, not just the first, and the event still goes on to
    // the base class.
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
        // The mask lets other modifiers be down as well, as long as Shift, Control and Alt are all
        // held.
        const Qt::KeyboardModifiers todas =
            Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
        QPoint p = e->position().toPoint();
        // The right button must go down within 100 twips of the logo's top left corner. At 15
        // twips to the pixel that is columns and rows 0 to 6, as 6 gives 90 and 7 gives 105.
        if (e->button() == Qt::RightButton && (e->modifiers() & todas) == todas &&
            aTwips(p.x()) <= 100 && aTwips(p.y()) <= 100)
            diagnostico_ = true;
    }
    // The press is not swallowed here, so the logo handles it as usual whether or not it switched
    // the mode on.
    return QMainWindow::eventFilter(objeto, evento);
}

void FormArranque::closeEvent(QCloseEvent* evento) {
    // Closing never closes the window: the exit procedure ends the program.
    evento->ignore();
    procedimientoSalida();
}

// Takes the dropped paths from the library one by one until it returns 0, and hands each to the
// instalarCPI hook. One notice can therefore cover several files.
void FormArranque::soltarFicheros() {
    if (!biblioteca().ObtenerDragDrop)
        return;
    for (;;) {
        // Declared inside the loop so that it is zeroed for each path and nothing of a longer
        // earlier one remains behind a shorter one.
        char ruta[MIRASOL_BUFFER_RUTA_ARRASTRE] = {};
        if (biblioteca().ObtenerDragDrop(ruta) == 0)
            break;
        instalarCPI(CortarEnCero(std::string_view(ruta, sizeof ruta)));
    }
}

void FormArranque::conectarSeleccion() {
    // The selection can be -1 or point to a place with no icon in use, so the index and enUso are
    // both checked. Without a usable selection the user is asked, as from the menu.
    if (seleccionado_ >= 0 && seleccionado_ < static_cast<int>(iconos_.size()) &&
        iconos_[seleccionado_].enUso) {
        emit conectarPedido(deMaquina(iconos_[seleccionado_].nombre));
        return;
    }
    comandoConElegida(QStringLiteral("Conectar"), &FormArranque::conectarPedido);
}

} // namespace cliente
