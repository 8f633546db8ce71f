// The connection icon panel's grid and captions, and its drawing surface,
// which hands what it draws and what it is told to the main window
// (form_arranque_iconos.cpp), with the accessible list of its icons.
#include "principal/superficie_iconos.h"

#include "comun/convenciones.h"
#include "comun/elemento_accesible.h"
#include "comun/textos_interfaz.h"
#include "principal/form_arranque.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace cliente {
namespace {

constexpr int MARGEN_ROTULO = 60; // twips kept free at the sides of a caption line
// Not synchronised, so partirRotulo may only run on one thread at a time.
uint64_t partidos = 0;

// The line, or its longest prefix followed by "..." that fits; empty when
// no character can stay.
QString truncar(const QFontMetrics& m, const QString& linea) {
    // 1290 - 60 = 1230 twips are available to the text of a line.
    const int disponible = ANCHO_CELDA - MARGEN_ROTULO;
    if (AnchoTexto(m, linea) <= disponible)
        return linea;
    // Drops one character at a time from the end and measures the dots together with the text, so
    // the result fits as a whole. With n stopping at 1, dots never stand alone: if even one
    // character and the dots are too wide, the caption line is empty.
    for (qsizetype n = linea.size() - 1; n > 0; --n) {
        QString c = linea.left(n) + QStringLiteral("...");
        if (AnchoTexto(m, c) <= disponible)
            return c;
    }
    return {};
}

} // namespace

// Columns are rounded to the nearest number, rows are split into whole and partly visible ones.
// For a surface of 6000 by 3000 with 10 icons: 5880 / 1410 = 4.17 gives 4 columns, the gap is
// (6000 - 5160) / 5 = 168, and 2880 / 1095 = 2.63 gives 2 whole rows and 3 on screen. The icons
// need 3 rows, so the scroll bar is on with a range of 0 to 1.
Rejilla calcularRejilla(int ancho, int alto, int iconos) {
    Rejilla r;
    r.columnas = static_cast<int>(
        std::lround(static_cast<double>(ancho - HUECO_MINIMO) / (ANCHO_CELDA + HUECO_MINIMO)));
    // A surface narrower than one cell still shows one column.
    r.columnas = std::max(1, r.columnas);
    // Shares the leftover width among the gaps, one more than the columns. Rounding up can leave
    // less than HUECO_MINIMO: a width of 5100 gives 3.53, so 4 columns needing 5160, and the
    // negative remainder becomes a gap of 0.
    r.hueco = std::max(0, (ancho - r.columnas * ANCHO_CELDA) / (r.columnas + 1));
    double filas = static_cast<double>(alto - HUECO_MINIMO) / (ALTO_CELDA + HUECO_MINIMO);
    // A surface lower than HUECO_MINIMO gives a negative quotient, which floor would turn into -1
    // rows.
    filas = std::max(0.0, filas);
    r.filasCompletas = static_cast<int>(std::floor(filas));
    r.filasPantalla = r.filasCompletas + (filas > r.filasCompletas ? 1 : 0);
    // Division rounded up; the divisor is at least 1 because of the limit on columnas above. A
    // negative icon count is taken as 0.
    r.filasNecesarias = (std::max(0, iconos) + r.columnas - 1) / r.columnas;
    r.scroll = r.filasNecesarias > r.filasCompletas;
    // The last scroll position puts the last needed row at the bottom of the whole rows, not of
    // the partly visible one.
    r.maximoScroll = r.scroll ? r.filasNecesarias - r.filasCompletas : 0;
    return r;
}

uint64_t RotulosPartidos() {
    return partidos;
}

// Whether to break is decided against the full cell width (1290), but each resulting line is then
// cut to the narrower width of truncar (1230). A name 1250 wide therefore stays on one line and
// ends in dots.
QStringList partirRotulo(const QFontMetrics& m, const QString& nombre) {
    // Counts calls, including those that give a single line.
    ++partidos;
    if (AnchoTexto(m, nombre) <= ANCHO_CELDA)
        return {truncar(m, nombre)};
    if (!nombre.contains(QChar(' ')))
        return {truncar(m, nombre)};
    // Tries the spaces from the right, so the first line takes as many words as fit and the rest
    // goes to the second. A space at index 0 ends the search, as it would leave the first line
    // empty; this also keeps i - 1 from becoming -1, which lastIndexOf reads as "from the end".
    for (qsizetype i = nombre.lastIndexOf(QChar(' ')); i > 0;
         i = nombre.lastIndexOf(QChar(' '), i - 1)) {
        QString primera = nombre.left(i);
        if (AnchoTexto(m, primera) <= ANCHO_CELDA)
            return {truncar(m, primera), truncar(m, nombre.mid(i + 1))};
    }
    // Not even the first word fits the cell, so a second line would not help.
    return {truncar(m, nombre)};
}

// ---- the accessible list: the surface, and an icon of it made when asked

namespace {

// One icon, by its position. It answers for whatever the position holds
// now, and is dropped (SuperficieIconos::iconosCambiados) when the store
// changes that position.
class AccesibleIcono : public ElementoAccesible, public QAccessibleActionInterface {
public:
    AccesibleIcono(SuperficieIconos* superficie, int posicion)
        : superficie_(superficie), posicion_(posicion) {}

    int posicion() const { return posicion_; }

    // The other methods call this before they index the icon array, since a client may still hold
    // the interface after the position was emptied or the array shortened. Negative positions are
    // not tested here: those who call SuperficieIconos::icono must pass a position in use.
    bool isValid() const override {
        if (!superficie_)
            return false;
        const auto& iconos = superficie_->ventana()->iconos();
        return posicion_ < static_cast<int>(iconos.size()) && iconos[posicion_].enUso;
    }
    QWindow* window() const override {
        return superficie_ ? superficie_->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(superficie_.data());
    }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return deMaquinaVisible(superficie_->ventana()->iconos()[posicion_].nombre);
        return {};
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        QRect c = superficie_->ventana()->celda(posicion_);
        // celda gives surface coordinates, while assistive technology expects screen ones.
        return QRect(superficie_->mapToGlobal(c.topLeft()), c.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        FormArranque* v = superficie_->ventana();
        s.selectable = true;
        s.focusable = true;
        // Icons are not widgets and have no focus of their own: the selected one counts as focused
        // while the surface holds the keyboard focus.
        const bool seleccionado = v->seleccionado() == posicion_;
        s.selected = seleccionado;
        s.focused = seleccionado && superficie_->hasFocus();
        s.active = s.focused;
        if (!superficie_->isEnabled())
            s.disabled = true;
        // An icon scrolled out of the surface stays in the list as a child and is only marked as
        // out of sight.
        if (!superficie_->rect().intersects(v->celda(posicion_)) || !superficie_->isVisible()) {
            s.offscreen = true;
            s.invisible = true;
        }
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType tipo) override {
        // The cast matters: with two base classes, the action interface lies at a different
        // address from the object's start, and a void pointer can't be adjusted later.
        if (tipo == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    // Press connects as a double click does; setFocus selects the icon and
    // gives the surface the focus; showMenu opens the icon's menu.
    QStringList actionNames() const override {
        return {pressAction(), setFocusAction(), showMenuAction()};
    }
    void doAction(const QString& accion) override {
        if (!isValid() || !superficie_->isEnabled())
            return;
        FormArranque* v = superficie_->ventana();
        if (accion == setFocusAction()) {
            // The focus is taken before the selection moves, because seleccionCambiada reports a
            // focus change only if the surface already has the focus.
            superficie_->setFocus(Qt::OtherFocusReason);
            v->SeleccionarIcono(posicion_);
        } else if (accion == pressAction()) {
            // The request carries the connection's name, not its position, and leaves the
            // selection alone here.
            emit v->conectarPedido(deMaquina(v->iconos()[posicion_].nombre));
        } else if (accion == showMenuAction()) {
            superficie_->abrirMenu(posicion_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // Becomes null by itself when the surface is destroyed, which isValid then reports.
    QPointer<SuperficieIconos> superficie_;
    int posicion_;
};

// The surface: a list whose children are its icons in use, made on demand.
class AccesibleSuperficie : public QAccessibleWidget {
public:
    explicit AccesibleSuperficie(SuperficieIconos* s) : QAccessibleWidget(s, QAccessible::List) {}

    SuperficieIconos* superficie() const { return static_cast<SuperficieIconos*>(widget()); }

    int childCount() const override { return superficie()->hijosAccesibles(); }
    QAccessibleInterface* child(int indice) const override {
        int p = superficie()->posicionDeHijo(indice);
        return p < 0 ? nullptr : superficie()->icono(p);
    }
    int indexOfChild(const QAccessibleInterface* hijo) const override {
        auto* icono = dynamic_cast<const AccesibleIcono*>(hijo);
        // The parent check rejects an icon that belongs to another surface; a null child fails the
        // cast and also gives -1.
        if (!icono || hijo->parent() != this)
            return -1;
        return superficie()->hijoDePosicion(icono->posicion());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        QPoint local = superficie()->mapFromGlobal(QPoint(x, y));
        int p = superficie()->ventana()->iconoEn(local);
        return p < 0 ? nullptr : superficie()->icono(p);
    }
    // Null means that no icon has the focus, either because the surface lacks it or because the
    // selected position is -1 or empty.
    QAccessibleInterface* focusChild() const override {
        int p = superficie()->ventana()->seleccionado();
        if (!superficie()->hasFocus() || superficie()->hijoDePosicion(p) < 0)
            return nullptr;
        return superficie()->icono(p);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString n = QAccessibleWidget::text(t);
            // A name set on the widget wins; this one only fills the gap.
            return n.isEmpty() ? QString::fromUtf8("Conexiones") : n;
        }
        return QAccessibleWidget::text(t);
    }
};

// Null for other objects lets the toolkit go on to its other factories.
QAccessibleInterface* fabrica(const QString&, QObject* objeto) {
    if (auto* s = qobject_cast<SuperficieIconos*>(objeto))
        return new AccesibleSuperficie(s);
    return nullptr;
}

} // namespace

// ---- the drawing surface

SuperficieIconos::SuperficieIconos(FormArranque* ventana, QWidget* padre)
    : QWidget(padre), ventana_(ventana) {
    // installFactory returns nothing, so the comma expression supplies a value for the static,
    // whose initialisation runs the call once per process, with the first surface.
    static const bool instalada = (QAccessible::installFactory(fabrica), true);
    (void)instalada;
    setObjectName(QStringLiteral("ContenedorIconosInterno"));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Without tracking, moves would arrive only while a button is held down.
    setMouseTracking(true);
}

SuperficieIconos::~SuperficieIconos() {
    soltarHijos();
}

// Returns the same interface for a position until iconosCambiados or the destructor drops it. It
// does not check that the position is in use; callers do that through hijoDePosicion or
// posicionDeHijo.
QAccessibleInterface* SuperficieIconos::icono(int posicion) {
    auto i = hijos_.find(posicion);
    if (i != hijos_.end())
        return QAccessible::accessibleInterface(i->second);
    QAccessibleInterface* nuevo = new AccesibleIcono(this, posicion);
    // Registering hands the object to the toolkit's cache; the map keeps only the id, by which it
    // is found and deleted.
    hijos_[posicion] = QAccessible::registerAccessibleInterface(nuevo);
    return nuevo;
}

size_t SuperficieIconos::iconosAccesiblesHechos() const {
    return hijos_.size();
}

void SuperficieIconos::soltarHijos() {
    // The cache owns the interfaces, so clearing the map alone would leave them registered.
    // Pointers obtained from icono are invalid afterwards.
    for (const auto& [posicion, id] : hijos_)
        QAccessible::deleteAccessibleInterface(id);
    hijos_.clear();
}

// Rebuilds the list of used positions if it is stale. Walking the array upwards leaves it sorted,
// which the binary search in hijoDePosicion needs. With positions 0, 2 and 5 in use there are 3
// children, and child 1 is position 2.
int SuperficieIconos::hijosAccesibles() {
    if (!enUsoValido_) {
        enUso_.clear();
        const auto& iconos = ventana_->iconos();
        for (int p = 0; p < static_cast<int>(iconos.size()); ++p)
            if (iconos[p].enUso)
                enUso_.push_back(p);
        enUsoValido_ = true;
    }
    return static_cast<int>(enUso_.size());
}

int SuperficieIconos::posicionDeHijo(int hijo) {
    if (hijo < 0 || hijo >= hijosAccesibles())
        return -1;
    return enUso_[static_cast<size_t>(hijo)];
}

int SuperficieIconos::hijoDePosicion(int posicion) {
    // Called for its effect of refreshing enUso_; the count is not needed.
    hijosAccesibles();
    // Finds the first used position not below the one asked for, so equality must still be tested:
    // among 0, 2 and 5, asking for 3 lands on 5 and gives -1, asking for 5 gives index 2.
    auto i = std::lower_bound(enUso_.begin(), enUso_.end(), posicion);
    if (posicion < 0 || i == enUso_.end() || *i != posicion)
        return -1;
    return static_cast<int>(i - enUso_.begin());
}

// To be called once the store's array has its new content, since the array's size is read here and
// the used positions are read again at the next query.
void SuperficieIconos::iconosCambiados(const std::vector<int>& posiciones, bool todo) {
    enUsoValido_ = false;
    if (todo) {
        soltarHijos();
    } else {
        for (int p : posiciones) {
            auto i = hijos_.find(p);
            if (i == hijos_.end())
                continue;
            QAccessible::deleteAccessibleInterface(i->second);
            hijos_.erase(i);
        }
        // Positions past the end are gone with the array's end.
        const int n = static_cast<int>(ventana_->iconos().size());
        // If the array went from 8 positions to 5, the interfaces for 5, 6 and 7 go here even when
        // `posiciones` does not list them. The iterator advances through erase or ++, never both.
        for (auto i = hijos_.begin(); i != hijos_.end();)
            if (i->first >= n) {
                QAccessible::deleteAccessibleInterface(i->second);
                i = hijos_.erase(i);
            } else {
                ++i;
            }
    }
    // Tells clients to read the list of children again.
    QAccessibleEvent e(this, QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&e);
}

void SuperficieIconos::seleccionCambiada(int antes, int ahora) {
    update();
    // Told whether or not assistive technology is listening (the toolkit
    // passes it on only when it is): what it costs is the interfaces of the
    // two icons.
    QAccessible::State seleccion;
    // In a state change event this marks which state changed, not its new value, so the same
    // object serves for the icon losing the selection and the one gaining it.
    seleccion.selected = true;
    // The old position may be -1 or emptied meanwhile, and then there is no icon to report on.
    if (hijoDePosicion(antes) >= 0) {
        QAccessibleStateChangeEvent e(icono(antes), seleccion);
        QAccessible::updateAccessibility(&e);
    }
    if (hijoDePosicion(ahora) < 0)
        return;
    QAccessibleEvent anadida(icono(ahora), QAccessible::SelectionAdd);
    QAccessible::updateAccessibility(&anadida);
    QAccessibleStateChangeEvent e(icono(ahora), seleccion);
    QAccessible::updateAccessibility(&e);
    if (hasFocus()) {
        QAccessibleEvent foco(icono(ahora), QAccessible::Focus);
        QAccessible::updateAccessibility(&foco);
    }
}

void SuperficieIconos::abrirMenu(int posicion) {
    // Callers pass the selection unchecked, so -1 for no selection ends here.
    if (posicion < 0 || posicion >= static_cast<int>(ventana_->iconos_.size()) ||
        !ventana_->iconos_[posicion].enUso)
        return;
    // At the icon's cell, or the surface's middle while it is scrolled away.
    QRect c = ventana_->celda(posicion);
    QPoint en = rect().contains(c.center()) ? c.center() : rect().center();
    ventana_->menuContextual(posicion, mapToGlobal(en));
}

void SuperficieIconos::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const Rejilla& r = ventana_->rejilla_;
    int primera = ventana_->primeraFila();
    int desde = primera * r.columnas;
    // Includes the partly visible row and stops at the array's end: from row 1, with 4 columns, 3
    // rows on screen and 10 positions, cells 4 to 9 are drawn.
    int hasta = std::min<int>(static_cast<int>(ventana_->iconos_.size()),
                              (primera + r.filasPantalla) * r.columnas);
    for (int p = desde; p < hasta; ++p)
        ventana_->dibujarCelda(pintor, p);
    if (!hasFocus())
        return;
    // The classic focus mark: around the selected icon's caption, or the
    // surface's inner edge while none is selected.
    QStyleOptionFocusRect foco;
    foco.initFrom(this);
    foco.backgroundColor = palette().color(QPalette::Base);
    int s = ventana_->seleccionado_;
    // The range tests come first so that a selection of -1 never indexes the array.
    bool enPantalla = s >= desde && s < hasta && ventana_->iconos_[s].enUso;
    foco.rect = enPantalla ? ventana_->rectanguloRotulo(s) : rect().adjusted(1, 1, -2, -2);
    if (enPantalla)
        foco.backgroundColor = palette().color(QPalette::Highlight);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &foco, &pintor, this);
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

void SuperficieIconos::keyPressEvent(QKeyEvent* e) {
    // The menu key and Shift+F10 open the selected icon's menu; every other
    // key goes on to the window, which acts on its release.
    const bool menu = (e->key() == Qt::Key_Menu && e->modifiers() == Qt::NoModifier) ||
                      (e->key() == Qt::Key_F10 && e->modifiers() == Qt::ShiftModifier);
    if (menu && ventana_->ContenedorIconos->isEnabled()) {
        abrirMenu(ventana_->seleccionado_);
        // The key is used up even when no icon is selected and no menu opens.
        e->accept();
        return;
    }
    // The base class ignores the key, which is what passes it on to the parent.
    QWidget::keyPressEvent(e);
}

void SuperficieIconos::keyReleaseEvent(QKeyEvent* e) {
    ventana_->teclaSoltada(e);
}

void SuperficieIconos::contextMenuEvent(QContextMenuEvent* e) {
    // The mouse's menu comes with its button press; the keyboard's is the
    // selected icon's.
    if (e->reason() == QContextMenuEvent::Keyboard && ventana_->ContenedorIconos->isEnabled())
        abrirMenu(ventana_->seleccionado_);
    // Accepted whatever the reason, so that the parent does not receive the request as well.
    e->accept();
}

void SuperficieIconos::focusInEvent(QFocusEvent* e) {
    QWidget::focusInEvent(e);
    // The focus mark is drawn only with the focus, so gaining it needs a repaint, as does losing
    // it.
    update();
    int s = ventana_->seleccionado_;
    // Tells assistive technology of the selected icon, since the focus reached only the surface.
    if (hijoDePosicion(s) >= 0) {
        QAccessibleEvent foco(icono(s), QAccessible::Focus);
        QAccessible::updateAccessibility(&foco);
    }
}

void SuperficieIconos::focusOutEvent(QFocusEvent* e) {
    QWidget::focusOutEvent(e);
    update();
}

// Caption lines kept from the old font could be too wide or cut too short, so they are forgotten
// and split again when next drawn.
void SuperficieIconos::changeEvent(QEvent* e) {
    // Captions are measured with the surface's font.
    if (e->type() == QEvent::FontChange)
        ventana_->olvidarRotulos();
    QWidget::changeEvent(e);
}

} // namespace cliente
