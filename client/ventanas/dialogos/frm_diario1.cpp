// The session-log viewer. Lengths of the layout are twips, converted at the
// widgets; the rows are 230 twips high.
#include "dialogos/frm_diario1.h"

#include "comun/barra_estado.h"
#include "comun/convenciones.h"
#include "comun/elemento_accesible.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "dialogos/frm_preferencias.h"
#include "dialogos/pagina_resumen.h"
#include "nucleo/diario.h"
#include "nucleo/libreria.h"
#include "nucleo/registro.h"
#include "nucleo/rutas.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace cliente {
namespace {

// The layout is kept in twips and turned into pixels at the widgets, so positions are summed in
// twips first and converted afterwards; adding converted values would let the rounding pile up.
constexpr int ALTO_FILA = 230;     // twips
constexpr int ALTO_CABECERA = 255; // twips
constexpr int BISEL = 1;           // the header panel's bevel, pixels
constexpr int ZONA_BORDE = 150;    // twips either side of a header's edge
// The scroll bar runs over this fixed range and not over line numbers. configurarBarra() and
// barraMovida() convert between bar steps and log lines.
constexpr int MAXIMO_BARRA = 32767;
constexpr int ALTO_ESTADO = 300; // the status bar, twips
constexpr int SANGRIA = 30;      // of a row's text in its column, twips
constexpr int TEMA_AYUDA = 4;

const std::string DIARIO = std::string(CLAVE_MIRASOL) + "\\preferencias\\diario";

// Becomes null by itself when the viewer is destroyed, which is how Visor() knows that it must
// build another.
QPointer<frmDiario1> visor;

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The window icons: a closed book and an open one.
QIcon dibujarIcono(bool abierto) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(Qt::black);
    if (abierto) {
        g.setBrush(Qt::white);
        g.drawRect(1, 3, 6, 10);
        g.drawRect(8, 3, 6, 10);
        g.setPen(QColor(0, 0, 128));
        for (int y = 5; y < 12; y += 2) {
            g.drawLine(3, y, 6, y);
            g.drawLine(10, y, 13, y);
        }
    } else {
        g.setBrush(QColor(128, 0, 0));
        g.drawRect(3, 1, 10, 13);
        g.setPen(QColor(192, 192, 192));
        g.drawLine(5, 1, 5, 14);
    }
    return QIcon(p);
}

// The number-to-text form with the blank before a number that is not
// negative.
QString numero(int64_t n) {
    // 5 gives " 5" and -5 gives "-5". The pieces of the status text lean on this blank: they put
    // none of their own between " a" and the last line.
    return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n);
}

// ---- what assistive technology sees of the list

// One row of the list, by its place: it answers for whatever line the row
// shows now.
class AccesibleFila : public ElementoAccesible {
public:
    // Holds the row's place and not its line number, so the same object stays good while the log
    // scrolls under it; avisarFilas() tells listeners that its name has changed.
    AccesibleFila(frmDiario1* visor, int fila) : visor_(visor), fila_(fila) {}

    int fila() const { return fila_; }

    // A row's interface outlives the row's text. When fewer rows are printed, those past the end
    // answer as invalid until they are printed again.
    bool isValid() const override { return visor_ && fila_ < visor_->filasImpresas(); }
    QWindow* window() const override { return visor_ ? visor_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return visor_ ? QAccessible::queryAccessibleInterface(visor_->Cuadro) : nullptr;
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid())
            return {};
        return visor_->textoFila(fila_);
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        QRect r = visor_->rectanguloFila(fila_);
        // rectanguloFila() answers in the coordinates of Cuadro, while assistive technology
        // expects screen coordinates.
        return QRect(visor_->Cuadro->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.readOnly = true;
        if (!visor_->Cuadro->isVisible()) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

private:
    QPointer<frmDiario1> visor_;
    int fila_;
};

// The list: the rows printed, then the container's widgets but the column
// pictures, whose text the rows give.
class AccesibleCuadro : public QAccessibleWidget {
public:
    explicit AccesibleCuadro(CuadroDiario* cuadro) : QAccessibleWidget(cuadro, QAccessible::List) {}

    frmDiario1* visor() const { return static_cast<CuadroDiario*>(widget())->visor(); }

    int childCount() const override {
        // Children are numbered with the printed rows first and the remaining widgets after them.
        // child() and indexOfChild() must keep this same order.
        return visor()->filasImpresas() + static_cast<int>(otros().size());
    }
    QAccessibleInterface* child(int indice) const override {
        const int filas = visor()->filasImpresas();
        if (indice < 0)
            return nullptr;
        if (indice < filas)
            return visor()->filaAccesible(indice);
        const std::vector<QAccessibleInterface*> o = otros();
        // Past the rows the index counts within the other widgets: with 20 rows printed, child 21
        // is their entry 1.
        indice -= filas;
        return indice < static_cast<int>(o.size()) ? o[size_t(indice)] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* hijo) const override {
        // The inverse of child(): a row's index is its place, but a row no longer printed, or one
        // of another viewer, gives -1.
        if (auto* fila = dynamic_cast<const AccesibleFila*>(hijo))
            return fila->isValid() && fila->parent() == this ? fila->fila() : -1;
        const std::vector<QAccessibleInterface*> o = otros();
        auto i = std::find(o.begin(), o.end(), hijo);
        return i == o.end() ? -1 : visor()->filasImpresas() + static_cast<int>(i - o.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint local = widget()->mapFromGlobal(QPoint(x, y));
        // The rows are not widgets, so the base class can't find them; they are tried by rectangle
        // first, and the headers and the bar are left to the base.
        for (int n = 0; n < visor()->filasImpresas(); ++n)
            if (visor()->rectanguloFila(n).contains(local))
                return visor()->filaAccesible(n);
        return QAccessibleWidget::childAt(x, y);
    }
    QString text(QAccessible::Text t) const override {
        QString n = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && n.isEmpty())
            return visor()->windowTitle();
        return n;
    }

private:
    std::vector<QAccessibleInterface*> otros() const {
        std::vector<QAccessibleInterface*> o;
        // The base class's childCount() and child() are named explicitly: this class's own
        // versions call otros(), and an unqualified call would recurse without end.
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            if (c && !qobject_cast<ColumnaDiario*>(c->object()))
                o.push_back(c);
        }
        return o;
    }
};

QAccessibleInterface* fabrica(const QString&, QObject* objeto) {
    // Null for other objects lets Qt go on to its remaining factories and its standard widget
    // interfaces.
    if (auto* cuadro = qobject_cast<CuadroDiario*>(objeto))
        return new AccesibleCuadro(cuadro);
    return nullptr;
}

} // namespace

CuadroDiario::CuadroDiario(frmDiario1* visor, QWidget* padre) : QWidget(padre), visor_(visor) {
    // The initialiser of a function's static runs once, so the factory is installed with the first
    // CuadroDiario and not again for later ones.
    static const bool instalada = (QAccessible::installFactory(fabrica), true);
    (void)instalada;
}

// ---- the column pictures

ColumnaDiario::ColumnaDiario(frmDiario1* visor, int columna, QWidget* padre)
    : QWidget(padre), visor_(visor), columna_(columna) {
    setObjectName(QStringLiteral("Columnas%1").arg(columna + 1));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Without tracking, Qt sends move events only while a button is held, and mouseMoveEvent()
    // could not take back the resize cursor left by a header.
    setMouseTracking(true);
}

void ColumnaDiario::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(Qt::black);
    QFontMetrics m(font());
    int ancho = aTwips(width());
    const int sangria = aPixeles(SANGRIA);
    // Draws from the texts that imprimirFilas() stored and never reads the log, so a repaint costs
    // no library call. Rows past impresas_ stay blank.
    for (int r = 0; r < visor_->impresas_; ++r) {
        const QString& texto = visor_->filas_texto_[size_t(r)][size_t(columna_)];
        int y = aPixeles(r * ALTO_FILA);
        p.drawText(QRect(sangria, y, width() - sangria, aPixeles(ALTO_FILA) + 1),
                   Qt::AlignLeft | Qt::AlignVCenter, AjustarTexto(m, texto, ancho));
    }
}

void ColumnaDiario::mouseMoveEvent(QMouseEvent* evento) {
    // While an edge is being dragged the cursor is left as it is.
    if (visor_->arrastrada_ < 0)
        unsetCursor();
    QWidget::mouseMoveEvent(evento);
}

// ---- loading

frmDiario1::frmDiario1(QWidget* padre) : QMainWindow(padre) {
    setObjectName(QStringLiteral("frmDiario1"));
    setWindowTitle(QStringLiteral("Diario de sesiones"));
    // The program ends by its exit procedure, never because the viewer is
    // the last window left.
    setAttribute(Qt::WA_QuitOnClose, false);
    AyudaConF1(this, TEMA_AYUDA, "mirasol.hlp");
    // Index 0 is the closed book and 1 the open one; actualizarEstado() picks by that index.
    IconosForm = {dibujarIcono(false), dibujarIcono(true)};
    setWindowIcon(IconosForm[0]);
    crearMenus();
    // Must come before the widgets below: it creates HojaDiario, their parent, and Agenda, whose
    // height enters the window's first size.
    crearPaginas();

    QWidget* centro = HojaDiario;
    Cuadro = new CuadroDiario(this, centro);
    Cuadro->setObjectName(QStringLiteral("Cuadro"));
    Cuadro->setMouseTracking(true);
    // Cuadro and the four headers send their events through eventFilter(), where the column
    // dragging and the cursor changes are handled.
    Cuadro->installEventFilter(this);
    const char* const titulos[] = {"Fecha", "Hora", "Acción", "Información/Conexión"};
    for (int k = 0; k < 4; ++k) {
        titulos_[size_t(k)] = u(titulos[k]);
        auto* c = new QLabel(titulos_[size_t(k)], Cuadro);
        c->setObjectName(QStringLiteral("Cabecera%1").arg(k + 1));
        c->setFrameStyle(QFrame::Panel | QFrame::Raised);
        c->setLineWidth(BISEL);
        c->setIndent(3);
        c->setMouseTracking(true);
        c->installEventFilter(this);
        Cabecera[size_t(k)] = c;
        Columnas[size_t(k)] = new ColumnaDiario(this, k, Cuadro);
    }
    Linea = new QFrame(Cuadro);
    Linea->setObjectName(QStringLiteral("Linea"));
    Linea->setFrameStyle(QFrame::HLine | QFrame::Plain);
    BarraS = new QScrollBar(Qt::Vertical, Cuadro);
    BarraS->setObjectName(QStringLiteral("BarraS"));
    BarraS->setRange(0, MAXIMO_BARRA);
    // The keyboard scrolls the log through the bar: the arrows by a line,
    // the page keys by half the rows, Home and End to either end.
    BarraS->setFocusPolicy(Qt::StrongFocus);
    BarraS->setAccessibleName(windowTitle());
    BarraS->hide();
    connect(BarraS, &QScrollBar::valueChanged, this, &frmDiario1::barraMovida);
    lineaArrastre_ = new QFrame(Cuadro);
    lineaArrastre_->setObjectName(QStringLiteral("LineaArrastre"));
    lineaArrastre_->setFrameStyle(QFrame::VLine | QFrame::Plain);
    lineaArrastre_->setLineWidth(2);
    lineaArrastre_->hide();
    BarraEstadoDiario = new BarraEstado(QStringLiteral("BarraEstado"), {1800, 2400, 2205}, centro);

    // Minimum widths: the caption's first letter and "...", the bevels and
    // a margin.
    QFontMetrics m(Cabecera[0]->font());
    for (size_t k = 0; k < 4; ++k) {
        // This minimum limits how far an edge can be dragged. AnchoTexto() is added to twips here,
        // so the bevel's pixels are converted before they join the sum.
        minimos_[k] =
            AnchoTexto(m, titulos_[k].left(1) + QStringLiteral("...")) + 2 * aTwips(BISEL) + 60;
        anchosTitulo_[k] = AnchoTexto(m, titulos_[k]) + 2 * aTwips(BISEL);
    }
    int alturaMenu = menuBar()->sizeHint().height();
    resize(aPixeles(6405), aPixeles(5685) + alturaMenu + Agenda->sizeHint().height());
    colocarColumnas();
    CentrarVentana(this);
}

frmDiario1::~frmDiario1() {
    // Registered interfaces stay in Qt's accessibility cache until deleted by their id. An id of 0
    // marks a place that nobody has asked for.
    for (unsigned id : filasAccesibles_)
        if (id)
            QAccessible::deleteAccessibleInterface(id);
}

QString frmDiario1::textoFila(int n) const {
    // Blank fields are left out and the others trimmed, so fields "a", "", " b " and "c" read as
    // "a b c" without doubled blanks.
    if (n < 0 || n >= impresas_)
        return {};
    QStringList partes;
    for (const QString& campo : filas_texto_[size_t(n)])
        if (QString t = campo.trimmed(); !t.isEmpty())
            partes << t;
    return partes.join(QLatin1Char(' '));
}

QRect frmDiario1::rectanguloFila(int n) const {
    // The rows begin one pixel under the header, where colocarColumnas() puts the column pictures.
    // Both edges come from running twips, so the bottom of row n is exactly the top of row n + 1.
    const int arriba = aPixeles(ALTO_CABECERA) + 1;
    const int y0 = arriba + aPixeles(n * ALTO_FILA), y1 = arriba + aPixeles((n + 1) * ALTO_FILA);
    return QRect(0, y0, aPixeles(izquierda(4)), y1 - y0);
}

QAccessibleInterface* frmDiario1::filaAccesible(int n) {
    // The bound is the number of rows that fit, not of those printed: a place without a line still
    // gets an interface, which reports itself invalid.
    if (n < 0 || n >= filas_)
        return nullptr;
    if (size_t(n) >= filasAccesibles_.size())
        filasAccesibles_.resize(size_t(n) + 1, 0);
    unsigned& id = filasAccesibles_[size_t(n)];
    // Made at the first request and kept by id, so that assistive technology meets the same object
    // for a place each time.
    if (!id)
        id = QAccessible::registerAccessibleInterface(new AccesibleFila(this, n));
    return QAccessible::accessibleInterface(id);
}

void frmDiario1::avisarFilas() {
    // Nothing is made for a listener that is not there.
    if (!QAccessible::isActive())
        return;
    // The reorder event covers rows that have appeared or gone. The name events that follow cover
    // those that stayed in place but now show another line, and go just to rows whose interface
    // already exists.
    QAccessibleEvent orden(Cuadro, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&orden);
    for (size_t n = 0; n < filasAccesibles_.size() && int(n) < impresas_; ++n) {
        if (!filasAccesibles_[n])
            continue;
        QAccessibleEvent nombre(QAccessible::accessibleInterface(filasAccesibles_[n]),
                                QAccessible::NameChanged);
        QAccessible::updateAccessibility(&nombre);
    }
}

void frmDiario1::crearMenus() {
    auto accion = [](QMenu* menu, const char* nombre, const char* texto) {
        QAction* a = menu->addAction(u(texto));
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    MenuArchivo = menuBar()->addMenu(QStringLiteral("&Archivo"));
    MenuArchivo->setObjectName(QStringLiteral("MenuArchivo"));
    menuAbrir = accion(MenuArchivo, "menuAbrir", "&Abrir");
    menuCerrar = accion(MenuArchivo, "menuCerrar", "&Cerrar");
    MenuArchivo->addSeparator()->setObjectName(QStringLiteral("menuSeparador1"));
    MenuSalir = accion(MenuArchivo, "MenuSalir", "&Salir");
    menuEdicion = menuBar()->addMenu(u("&Edición"));
    menuEdicion->setObjectName(QStringLiteral("menuEdicion"));
    menuActualizar = accion(menuEdicion, "menuActualizar", "&Actualizar");
    menuVaciar = accion(menuEdicion, "menuVaciar", "&Vaciar");
    menuEdicion->addSeparator()->setObjectName(QStringLiteral("menuSeparador2"));
    menuOpciones = accion(menuEdicion, "menuOpciones", "&Opciones");

    connect(menuAbrir, &QAction::triggered, this, [this] { grabacion(1); });
    connect(menuCerrar, &QAction::triggered, this, [this] { grabacion(0); });
    // Closing goes through closeEvent(), which hides the viewer; neither this command nor the
    // window's own close button destroys it.
    connect(MenuSalir, &QAction::triggered, this, &QWidget::close);
    connect(menuActualizar, &QAction::triggered, this, [this] { refrescar(true); });
    connect(menuVaciar, &QAction::triggered, this, &frmDiario1::vaciar);
    connect(menuOpciones, &QAction::triggered, this, [this] {
        FijarMascaraPreferencias(PAGINA_DIARIO);
        MostrarPreferencias(this);
    });
}

// The tab strip over the two pages. Ctrl+Tab and Ctrl+PgDn go to the next
// page, Ctrl+Shift+Tab and Ctrl+PgUp to the previous, as in the system's
// other tabbed windows.
void frmDiario1::crearPaginas() {
    auto* marco = new QWidget(this);
    setCentralWidget(marco);
    Agenda = new QTabBar(marco);
    Agenda->setObjectName(QStringLiteral("Agenda"));
    Agenda->setAccessibleName(u("Páginas del diario"));
    Agenda->setExpanding(false);
    Agenda->setUsesScrollButtons(false);
    Agenda->addTab(QStringLiteral("&Diario"));
    Agenda->addTab(QStringLiteral("&Resumen"));
    hojas_ = new QStackedWidget(marco);
    hojas_->setObjectName(QStringLiteral("Hojas"));
    HojaDiario = new QWidget;
    HojaDiario->setObjectName(QStringLiteral("HojaDiario"));
    hojas_->addWidget(HojaDiario);
    Resumen = new PaginaResumen;
    hojas_->addWidget(Resumen);
    auto* capas = new QVBoxLayout(marco);
    capas->setContentsMargins(0, 0, 0, 0);
    capas->setSpacing(0);
    capas->addWidget(Agenda);
    capas->addWidget(hojas_, 1);
    connect(Agenda, &QTabBar::currentChanged, this, &frmDiario1::mostrarHoja);
    auto atajo = [this](QKeyCombination teclas, int paso) {
        auto* a = new QShortcut(QKeySequence(teclas), this);
        connect(a, &QShortcut::activated, this, [this, paso] {
            // Adding count() before the remainder keeps the index from going negative: with two
            // pages, a step of -1 from page 0 gives (0 - 1 + 2) % 2 = 1, the last page.
            Agenda->setCurrentIndex((Agenda->currentIndex() + paso + Agenda->count()) %
                                    Agenda->count());
        });
    };
    atajo(Qt::CTRL | Qt::Key_Tab, 1);
    atajo(Qt::CTRL | Qt::Key_PageDown, 1);
    // Qt reports Tab with Shift held as Key_Backtab, so Key_Tab would not match here.
    atajo(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, -1);
    atajo(Qt::CTRL | Qt::Key_PageUp, -1);
}

void frmDiario1::mostrarHoja(int hoja) {
    hojas_->setCurrentIndex(hoja);
    // The summary is read at once when its page comes up in a shown viewer. Otherwise the common
    // refresh is queued, and it does nothing while the viewer is hidden.
    if (hoja == HOJA_RESUMEN && !oculto_)
        Resumen->refrescar(true);
    else
        solicitarRefresco();
}

// ---- showing and hiding

void frmDiario1::showEvent(QShowEvent* evento) {
    // While the viewer is hidden refrescar() returns early, so the rows may be out of date; coming
    // back therefore asks for a full refresh. Clearing oculto_ must come before the queued refresh
    // runs, or that one would return too.
    if (oculto_) {
        refrescarTodo_ = true;
        oculto_ = false;
    }
    QMainWindow::showEvent(evento);
    solicitarRefresco();
}

void frmDiario1::closeEvent(QCloseEvent* evento) {
    // The close is refused and the window hidden instead, so the object, its column widths and its
    // pages survive for the next time that it is shown.
    evento->ignore();
    oculto_ = true;
    hide();
}

void frmDiario1::resizeEvent(QResizeEvent* evento) {
    QMainWindow::resizeEvent(evento);
    solicitarRefresco();
}

void frmDiario1::solicitarRefresco() {
    if (pendiente_)
        return;
    pendiente_ = true;
    // Queued, so that a burst of resize and show events ends in a single refresh with the final
    // geometry. pendiente_ is cleared before refrescar() starts, and so a request made during the
    // refresh queues another instead of being lost. With this object as context, Qt drops the call
    // if the viewer is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            pendiente_ = false;
            refrescar();
        },
        Qt::QueuedConnection);
}

// ---- layout

int frmDiario1::izquierda(int k) const {
    // The left edge of column k is the sum of the widths before it. izquierda(k + 1) is thus the
    // right edge of column k, and izquierda(4) the width of all four.
    int x = 0;
    for (int j = 0; j < k; ++j)
        x += anchos_[size_t(j)];
    return x;
}

int frmDiario1::anchoDisponible() const {
    // Goes by barraVisible_ and not by the widget's state, so refrescar() has to set that flag
    // before it scales the columns.
    int w = Cuadro->width() - (barraVisible_ ? BarraS->width() : 0);
    return aTwips(std::max(0, w));
}

int frmDiario1::ultimaLinea() const {
    return std::min<int>(static_cast<int>(total_), primera_ + filas_ - 1);
}

void frmDiario1::disponerCuadro() {
    QWidget* centro = HojaDiario;
    const int altoEstado = aPixeles(ALTO_ESTADO);
    int alto = std::max(0, centro->height() - altoEstado);
    Cuadro->setGeometry(0, 0, centro->width(), alto);
    BarraEstadoDiario->setGeometry(0, alto, centro->width(), altoEstado);
    BarraEstadoDiario->disponer(centro->width());
}

void frmDiario1::colocarColumnas() {
    int altoCabecera = aPixeles(ALTO_CABECERA);
    int abajo = altoCabecera + 1;
    int altoColumnas = std::max(0, Cuadro->height() - abajo);
    for (int k = 0; k < 4; ++k) {
        // Pixel edges from the running twips, so that rounding does not add
        // up along the row.
        int x0 = aPixeles(izquierda(k)), x1 = aPixeles(izquierda(k + 1));
        QLabel* c = Cabecera[size_t(k)];
        c->setGeometry(x0, 0, x1 - x0, altoCabecera);
        // The caption fitted inside the bevels ("F..." at the minimum width).
        QString titulo = AjustarTexto(c->fontMetrics(), titulos_[size_t(k)],
                                      anchos_[size_t(k)] - 2 * aTwips(BISEL));
        if (c->text() != titulo)
            c->setText(titulo);
        Columnas[size_t(k)]->setGeometry(x0, abajo, x1 - x0, altoColumnas);
    }
    Linea->setGeometry(0, altoCabecera, aPixeles(izquierda(4)), 1);
    BarraS->setGeometry(Cuadro->width() - BarraS->sizeHint().width(), 0, BarraS->sizeHint().width(),
                        Cuadro->height());
    // The bar shares the right edge of Cuadro with the headers and column pictures, its siblings,
    // and must lie above them.
    BarraS->raise();
}

void frmDiario1::escalarColumnas(int ancho) {
    int suma = izquierda(4);
    // Nothing to scale by, and the division below would be by zero.
    if (suma <= 0)
        return;
    int usado = 0;
    // The first three columns keep their proportions, rounded down, and the last takes what is
    // left, so the sum is exactly the new width. Four columns of 100 scaled to 450 become 112,
    // 112, 112 and 114.
    for (size_t k = 0; k < 3; ++k) {
        anchos_[k] = static_cast<int>(int64_t(anchos_[k]) * ancho / suma);
        usado += anchos_[k];
    }
    anchos_[3] = ancho - usado;
    colocarColumnas();
}

// ---- the refresh

void frmDiario1::refrescar(bool todo) {
    // Noted before the early return, so that a full refresh asked for while the viewer is hidden
    // or minimized is carried out by the next one that runs.
    if (todo)
        refrescarTodo_ = true;
    if (oculto_ || isMinimized() || ocupado_)
        return;
    // Keeps a call that arrives in the middle of this one from working on half-updated rows and
    // totals. It must be cleared on the way out, or the viewer would never refresh again.
    ocupado_ = true;
    bool resumenEntero = refrescarTodo_;
    LimitarTamano(this, 3000, 3000);
    disponerCuadro();
    uint32_t lineas = 0;
    const auto& b = biblioteca();
    // A missing function or a result other than 0 counts as an empty log.
    if (!b.vbLineasDiarioSesiones || b.vbLineasDiarioSesiones(&lineas) != 0)
        lineas = 0;

    // Whether the view is at the end, with the rows of the last layout: a
    // resize keeps a view at the end there.
    bool alFinal = !mostradoAlgo_ || ultimaLinea() >= static_cast<int>(total_);
    bool cambioTamano = Cuadro->size() != tamanoCuadro_;
    bool puntero = false;
    if (cambioTamano || refrescarTodo_) {
        int altoColumnas = std::max(0, Cuadro->height() - aPixeles(ALTO_CABECERA) - 1);
        // Whole rows only: 2600 twips of column height hold 11 rows of 230, and the remaining 70
        // stay blank. alFinal has to be worked out above this point, since it needs the old row
        // count.
        filas_ = aTwips(altoColumnas) / ALTO_FILA;
        filas_texto_.assign(size_t(filas_), {});
        impresas_ = 0;
        FijarPunteroPantalla(PUNTERO_FLECHA_ESPERA);
        puntero = true;
    }

    if (alFinal) {
        total_ = lineas;
        moverAlFinal();
    } else {
        total_ = lineas;
    }
    mostradoAlgo_ = true;

    bool conBarra = static_cast<int>(total_) > filas_;
    bool barraCambia = conBarra != barraVisible_;
    barraVisible_ = conBarra;
    if (conBarra) {
        BarraS->show();
        configurarBarra();
    } else {
        BarraS->hide();
        // With the whole log in view the first line must be 1; rows printed from another first
        // line are discarded.
        if (primera_ != 1)
            impresas_ = 0;
        primera_ = 1;
    }
    // The bar's coming or going changes the width left for the columns just as a resize does. In
    // other cases the widths stay, including those set by dragging.
    if (barraCambia || cambioTamano)
        escalarColumnas(anchoDisponible());
    else
        colocarColumnas();

    // Zero makes imprimirFilas() read all the rows again. Without it, rows already printed are
    // kept and just the free ones are filled.
    if (refrescarTodo_)
        impresas_ = 0;
    imprimirFilas();
    actualizarEstado();
    tamanoCuadro_ = Cuadro->size();
    if (puntero)
        FijarPunteroPantalla(PUNTERO_DEFECTO);
    refrescarTodo_ = false;
    // The summary reads the log again when it is shown, and when the log has
    // changed since (a paint finds it as it was).
    if (Agenda->currentIndex() == HOJA_RESUMEN)
        Resumen->refrescar(resumenEntero);
    ocupado_ = false;
}

void frmDiario1::moverAlFinal() {
    // Puts the last line in the last row: 105 lines in 20 rows start at 86. A log shorter than the
    // view would give a first line below 1, hence the lower bound.
    primera_ = std::max(1, static_cast<int>(total_) - filas_ + 1);
    impresas_ = 0;
}

void frmDiario1::imprimirFilas() {
    // A count of zero means a fresh start, so old texts are wiped; otherwise rows past the end of
    // a shorter log would keep them.
    if (impresas_ == 0)
        for (auto& f : filas_texto_)
            f = {};
    const auto& b = biblioteca();
    char registro[128];
    int antes = impresas_;
    while (impresas_ < filas_ && primera_ + impresas_ <= static_cast<int>(total_)) {
        auto& campos = filas_texto_[size_t(impresas_)];
        campos = {};
        uint32_t linea = static_cast<uint32_t>(primera_ + impresas_);
        if (b.vbLeerDiarioSesiones && b.vbLeerDiarioSesiones(linea, registro) == 0) {
            // Four fields at the zero bytes; one with no zero after it runs to
            // the end of the record.
            size_t inicio = 0;
            // When a field runs to the end of the 128 bytes, fin is 128 and inicio becomes 129,
            // which ends the loop and leaves the later fields empty. An inicio of 128 is still
            // allowed and gives an empty field without reading past the buffer.
            for (size_t k = 0; k < 4 && inicio <= sizeof registro; ++k) {
                size_t fin = inicio;
                while (fin < sizeof registro && registro[fin] != '\0')
                    ++fin;
                campos[k] = deMaquinaVisible(std::string_view(registro + inicio, fin - inicio));
                inicio = fin + 1;
            }
        }
        ++impresas_;
    }
    // A fresh start repaints even if no row was printed, so that an emptied log clears the screen.
    if (antes != impresas_ || antes == 0) {
        for (ColumnaDiario* c : Columnas)
            c->update();
        avisarFilas();
    }
}

void frmDiario1::actualizarEstado() {
    bool abierto = DiarioAbierto();
    BarraEstadoDiario->fijarTexto(1, abierto ? QStringLiteral("Estado: abierto")
                                             : QStringLiteral("Estado: cerrado"));
    setWindowIcon(IconosForm[abierto ? 1 : 0]);
    BarraEstadoDiario->fijarTexto(2, u("Total de líneas = ") + numero(total_));
    QString lineas;
    if (total_ > 0) {
        int ultima = ultimaLinea();
        long porcentaje = std::lround(100.0 * ultima / static_cast<double>(total_));
        lineas = numero(primera_) + QStringLiteral(" a") + numero(ultima) + QStringLiteral(" (") +
                 QString::number(porcentaje) + QStringLiteral("%)");
    }
    BarraEstadoDiario->fijarTexto(3, lineas);
}

// ---- scrolling

void frmDiario1::configurarBarra() {
    int resto = static_cast<int>(total_) - filas_;
    // One line's share of the bar's range: 105 lines in 20 rows leave 85 to scroll, and 32767 / 85
    // gives steps of 385, with a page of 10 steps, 3850. The lower bound of 1 serves logs with
    // more lines to scroll than the bar has positions.
    cambioPequeno_ = std::clamp(MAXIMO_BARRA / std::max(1, resto), 1, MAXIMO_BARRA);
    int grande = std::clamp(cambioPequeno_ * std::max(1, filas_ / 2), 1, MAXIMO_BARRA);
    int valor = BarraS->value();
    // The bar is moved just for a view at either end; in between it keeps its value, since
    // barraMovida() works from changes and not from the absolute position.
    if (primera_ == 1)
        valor = 0;
    else if (ultimaLinea() >= static_cast<int>(total_))
        valor = MAXIMO_BARRA;
    // setValue() emits valueChanged at once, and barraMovida() would take it for a scroll by the
    // user. previo_ is then brought level with the new value, from which the next change is
    // measured.
    ocupadoBarra_ = true;
    BarraS->setSingleStep(cambioPequeno_);
    BarraS->setPageStep(grande);
    BarraS->setValue(valor);
    ocupadoBarra_ = false;
    previo_ = valor;
}

void frmDiario1::barraMovida(int valor) {
    if (ocupadoBarra_)
        return;
    ocupadoBarra_ = true;
    int cambio = valor - previo_;
    int ultimaPrimera = std::max(1, static_cast<int>(total_) - filas_ + 1);
    // The two ends are taken literally: steps are rounded down, so counting them might stop short
    // of the first or last line.
    if (valor == 0) {
        primera_ = 1;
    } else if (valor == MAXIMO_BARRA) {
        primera_ = ultimaPrimera;
    } else if (cambio != 0) {
        // A change of up to one step moves one line, so that even a slight drag scrolls; a larger
        // one moves by whole steps. With steps of 385, a change of 3850 moves 10 lines.
        int paso = std::abs(cambio) <= cambioPequeno_ ? 1 : std::abs(cambio) / cambioPequeno_;
        primera_ += cambio > 0 ? paso : -paso;
        primera_ = std::clamp(primera_, 1, ultimaPrimera);
    }
    previo_ = valor;
    impresas_ = 0;
    imprimirFilas();
    actualizarEstado();
    ocupadoBarra_ = false;
}

// ---- column resizing

int frmDiario1::bordeEn(int cabecera, int x) const {
    int ancho = aTwips(Cabecera[size_t(cabecera)]->width());
    int t = aTwips(x);
    // Returns the column whose right edge is near x, or -1. Near the left side of a header that is
    // the previous column. The left edge of the first column and the right edge of the last can't
    // be taken.
    if (t <= ZONA_BORDE && cabecera > 0)
        return cabecera - 1;
    if (t >= ancho - ZONA_BORDE && cabecera < 3)
        return cabecera;
    return -1;
}

void frmDiario1::moverLineaArrastre(int x) {
    // Kept in twips within the limits fixed when the button went down. The release reads lineaX_,
    // so the column ends where the line was last drawn, not where the pointer is.
    lineaX_ = std::clamp(x, desde_, hasta_);
    lineaArrastre_->setGeometry(aPixeles(lineaX_) - 1, 0, 2, Cuadro->height());
    lineaArrastre_->show();
    lineaArrastre_->raise();
}

bool frmDiario1::eventFilter(QObject* objeto, QEvent* evento) {
    int cabecera = -1;
    for (int k = 0; k < 4; ++k)
        if (objeto == Cabecera[size_t(k)])
            cabecera = k;
    if (cabecera < 0) {
        // The bare area of Cuadro gets the normal cursor back, unless a drag is under way.
        if (objeto == Cuadro && evento->type() == QEvent::MouseMove && arrastrada_ < 0)
            Cuadro->unsetCursor();
        return QMainWindow::eventFilter(objeto, evento);
    }
    const QEvent::Type tipo = evento->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove &&
        tipo != QEvent::MouseButtonRelease)
        return QMainWindow::eventFilter(objeto, evento);
    QLabel* c = Cabecera[size_t(cabecera)];
    auto* raton = static_cast<QMouseEvent*>(evento);
    switch (tipo) {
    case QEvent::MouseButtonPress: {
        if (raton->button() != Qt::LeftButton)
            break;
        int borde = bordeEn(cabecera, raton->position().toPoint().x());
        if (borde < 0)
            break;
        arrastrada_ = borde;
        int holgura = 0;
        // The edge may go right until the columns after it are down to their minimums, and left
        // until its own column is. With widths of 1000, minimums of 300 and the second column's
        // edge at 2000, the line runs from 1300 to 3400.
        for (int j = borde + 1; j < 4; ++j)
            holgura += anchos_[size_t(j)] - minimos_[size_t(j)];
        desde_ = izquierda(borde) + minimos_[size_t(borde)];
        hasta_ = izquierda(borde + 1) + std::max(0, holgura);
        moverLineaArrastre(izquierda(borde + 1));
        return true;
    }
    case QEvent::MouseMove: {
        // Qt keeps sending the moves to the header where the button was pressed, even outside it,
        // so x is mapped to Cuadro, in whose coordinates the line moves. bordeEn() below wants the
        // header's own coordinates instead.
        int x = c->mapTo(Cuadro, raton->position().toPoint()).x();
        if (arrastrada_ >= 0) {
            moverLineaArrastre(aTwips(x));
            return true;
        }
        if (bordeEn(cabecera, raton->position().toPoint().x()) >= 0)
            c->setCursor(Qt::SizeHorCursor);
        else
            c->unsetCursor();
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (arrastrada_ < 0 || raton->button() != Qt::LeftButton)
            break;
        int k = arrastrada_;
        // The drag ends here whether or not the edge has moved; from now on moves just set the
        // cursor.
        arrastrada_ = -1;
        lineaArrastre_->hide();
        int cambio = lineaX_ - izquierda(k + 1);
        lineaX_ = -1;
        if (cambio == 0)
            return true;
        anchos_[size_t(k)] += cambio;
        // The columns to the right share the opposite change: in proportion
        // to their widths when they grow, to their widths above the minimum
        // when they shrink.
        int base = 0;
        for (int j = k + 1; j < 4; ++j)
            base += cambio < 0 ? anchos_[size_t(j)] : anchos_[size_t(j)] - minimos_[size_t(j)];
        // With widths of 1000 and minimums of 300, widening the second column by 700 gives a base
        // of 1400, and the two after it lose 700 * 700 / 1400 = 350 each. With a base of 0 there
        // is nothing to share in proportion.
        if (base > 0) {
            std::array<int, 4> antes = anchos_;
            for (int j = k + 1; j < 4; ++j) {
                int peso = cambio < 0 ? antes[size_t(j)] : antes[size_t(j)] - minimos_[size_t(j)];
                anchos_[size_t(j)] -= static_cast<int>(int64_t(cambio) * peso / base);
            }
        }
        int usado = izquierda(3);
        // The last column takes up what the divisions rounded off, so that the four fill the
        // available width.
        anchos_[3] = std::max(anchoDisponible() - usado, 0);
        colocarColumnas();
        impresas_ = 0;
        imprimirFilas();
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(objeto, evento);
}

// ---- menu commands

void frmDiario1::grabacion(uint32_t activar) {
    uint32_t antesActivar = 0, antesLimitar = 1;
    std::string antesTamano = "32";
    // The three values are read before anything is written, so that they can be put back.
    LeerRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", &antesActivar);
    LeerRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionTamaño"_cp1252, &antesLimitar);
    LeerRegistro(HKEY_CURRENT_USER, DIARIO, "Tamaño"_cp1252, &antesTamano);
    auto escribir = [](uint32_t a, uint32_t l, const std::string& t) {
        EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionActivar", a);
        EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "OpcionTamaño"_cp1252, l);
        EscribirRegistro(HKEY_CURRENT_USER, DIARIO, "Tamaño"_cp1252, std::string_view(t));
    };
    // The settings go to the registry before AbrirDiario() is called, for closing as well as for
    // opening. If it reports failure the former values are written back, and the registry does not
    // keep a state that was not reached.
    escribir(activar, antesLimitar, antesTamano);
    if (!AbrirDiario())
        escribir(antesActivar, antesLimitar, antesTamano);
    solicitarRefresco();
}

void frmDiario1::vaciar() {
    if (MensajePregunta(lineas(
            {"¿Desea eliminar toda la información"_cp1252, "del diario de sesiones?"})) == BOTON_SI)
        VaciarDiario();
    // Runs whatever the answer was, and reads all the rows again.
    refrescar(true);
}

// ---- the program-wide viewer

frmDiario1* Visor() {
    // Built at the first request and then shared, hidden or not. It has no parent to delete it, so
    // the program's aboutToQuit signal does.
    if (!visor) {
        visor = new frmDiario1;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, visor.data(), &QObject::deleteLater);
    }
    return visor;
}

bool VisorVisible() {
    // Asks without creating a viewer, unlike Visor().
    return visor && visor->isVisible();
}

void CerrarVisor() {
    // This hides the viewer by way of closeEvent(); the object remains and Visor() gives it back.
    if (visor)
        visor->close();
}

void OlvidarVisor() {
    // Unlike CerrarVisor() this destroys the viewer. Deleting null does nothing, and the QPointer
    // clears itself, so a later Visor() builds a new one.
    delete visor.data();
}

} // namespace cliente
