// The main window's icon panel: its grid and drawing, the pictures of the
// icon store's icons, the selection, the mouse, keys, drag and drop and the
// trash can.
#include "comun/convenciones.h"
#include "comun/imagenes.h"
#include "comun/textos_interfaz.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/almacen_iconos.h"
#include "nucleo/mensajes.h"
#include "nucleo/pais.h"
#include "platform/files.h"
#include "principal/form_arranque.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace cliente {
namespace {

// Unlike the other cell measures this one is already in pixels and never goes through aPixeles: at
// a higher dpi the cell grows and the picture does not.
constexpr int LADO_IMAGEN = LADO_ICONO; // pixels of an icon's picture in its cell
constexpr int SEPARACION_CELDA = 30;    // twips above the picture and under it

} // namespace

// ---- grid and drawing

int FormArranque::primeraFila() const {
    // The scroll bar counts in rows, not pixels. A disabled bar means that the whole grid fits, so
    // row 0 is the first.
    return BarraScroll->isEnabled() ? BarraScroll->value() : 0;
}

// Positions run along the rows, and primeraFila is taken off so that scrolled-out rows get a
// negative y. With 5 columns and first row 1, position 7 is row 1, column 2, and lands in the top
// row. The sums stay in twips until the end, so rounding does not add up from cell to cell.
// rejilla_.columnas must be at least 1.
QRect FormArranque::celda(int p) const {
    const Rejilla& r = rejilla_;
    int fila = p / r.columnas, columna = p % r.columnas;
    int x = r.hueco + columna * (ANCHO_CELDA + r.hueco);
    int y = HUECO_MINIMO + (fila - primeraFila()) * (ALTO_CELDA + HUECO_MINIMO);
    return QRect(aPixeles(x), aPixeles(y), aPixeles(ANCHO_CELDA), aPixeles(ALTO_CELDA));
}

// Tests only the cells of the rows on screen, with the point in the inner panel's coordinates.
// Cells not in use count as empty space and give -1.
int FormArranque::iconoEn(QPoint punto) const {
    int primera = primeraFila();
    int desde = primera * rejilla_.columnas;
    // The last row may be short: with 23 positions, 5 columns, first row 3 and 2 rows on screen,
    // the search runs from 15 to 22 and not to 24.
    int hasta = std::min<int>(static_cast<int>(iconos_.size()),
                              (primera + rejilla_.filasPantalla) * rejilla_.columnas);
    for (int p = desde; p < hasta; ++p)
        if (iconos_[p].enUso && celda(p).contains(punto))
            return p;
    return -1;
}

// Takes the grid, the caption cache and the scroll bar to the panel's present size and icon count,
// then asks for a repaint; nothing is painted here. To be called after a change of any of these,
// since celda and iconoEn trust rejilla_.
void FormArranque::RedibujarIconos() {
    // Captions are split once the window is composed, and only for the
    // cells that are drawn.
    if (!ContenedorIconosInterno || !compuesto_)
        return;
    QSize s = ContenedorIconosInterno->size();
    rejilla_ =
        calcularRejilla(aTwips(s.width()), aTwips(s.height()), static_cast<int>(iconos_.size()));
    // A caption fits a cell of a fixed width in twips: split again only when
    // the font or the screen's dpi changed.
    QString metrica = ContenedorIconosInterno->font().key() + QLatin1Char('/') +
                      QString::number(aPixeles(ANCHO_CELDA));
    if (metrica != metricaRotulos_) {
        metricaRotulos_ = metrica;
        olvidarRotulos();
    }
    // Changing the range can move the value, and the bar's signals would then reach its listeners
    // halfway through this update. They stay blocked until the function returns.
    const QSignalBlocker bloqueo(BarraScroll);
    if (rejilla_.scroll) {
        BarraScroll->setEnabled(true);
        BarraScroll->setRange(0, rejilla_.maximoScroll);
        BarraScroll->setPageStep(std::max(1, rejilla_.filasCompletas));
    } else {
        // A grid that fits puts the bar back to row 0 and disables it; primeraFila and the Page
        // keys go by that disabled state.
        BarraScroll->setValue(0);
        BarraScroll->setRange(0, 0);
        BarraScroll->setEnabled(false);
    }
    ContenedorIconosInterno->update();
}

// Only marks the captions as stale; rotuloIcono splits each one again when it is next asked for.
void FormArranque::olvidarRotulos() {
    for (Icono& i : iconos_)
        i.partido = false;
}

// Splits the caption on first use and keeps it in the icon. The reference points into iconos_, so
// it must not be held across SeguirAlmacen, which resizes the vector and replaces entries.
const QStringList& FormArranque::rotuloIcono(int p) {
    Icono& icono = iconos_[static_cast<size_t>(p)];
    if (!icono.partido) {
        icono.rotulo =
            partirRotulo(ContenedorIconosInterno->fontMetrics(), deMaquinaVisible(icono.nombre));
        icono.partido = true;
    }
    return icono.rotulo;
}

QPixmap FormArranque::imagenIcono(int p) {
    return ImagenDeIconoCompartida(RutaIcono(iconos_[static_cast<size_t>(p)].fichero));
}

// The area that the caption covers, one pixel wider on each side than the lines drawn. It repeats
// the layout of dibujarCelda, so a change of spacing or line width must be made in both. An icon
// without caption lines gives its whole cell.
QRect FormArranque::rectanguloRotulo(int p) {
    QRect c = celda(p);
    QFontMetrics m = ContenedorIconosInterno->fontMetrics();
    const int separacion = aPixeles(SEPARACION_CELDA);
    int y = c.y() + separacion + LADO_IMAGEN + separacion;
    QRect r;
    for (const QString& linea : rotuloIcono(p)) {
        int w = m.horizontalAdvance(linea);
        r |= QRect(c.x() + (c.width() - w) / 2 - 1, y, w + 2, m.height());
        y += m.height();
    }
    return r.isValid() ? r.adjusted(-1, -1, 1, 1) : c;
}

// The background is filled before the test for use, so that a cell whose icon has gone is wiped
// too.
void FormArranque::dibujarCelda(QPainter& pintor, int p) {
    const Icono& icono = iconos_[p];
    QRect c = celda(p);
    pintor.fillRect(c, ContenedorIconosInterno->palette().base());
    if (!icono.enUso)
        return;
    const int separacion = aPixeles(SEPARACION_CELDA);
    pintor.drawPixmap(c.x() + (c.width() - LADO_IMAGEN) / 2, c.y() + separacion, LADO_IMAGEN,
                      LADO_IMAGEN, imagenIcono(p));
    QFontMetrics m = ContenedorIconosInterno->fontMetrics();
    int y = c.y() + separacion + LADO_IMAGEN + separacion;
    for (const QString& linea : rotuloIcono(p)) {
        int w = m.horizontalAdvance(linea);
        QRect r(c.x() + (c.width() - w) / 2 - 1, y, w + 2, m.height());
        // The selection colours each caption line's own rectangle; the picture and the rest of the
        // cell stay as they are.
        if (p == seleccionado_) {
            pintor.fillRect(r, ContenedorIconosInterno->palette().highlight());
            pintor.setPen(ContenedorIconosInterno->palette().highlightedText().color());
        } else {
            pintor.setPen(ContenedorIconosInterno->palette().text().color());
        }
        pintor.drawText(r, Qt::AlignCenter, linea);
        y += m.height();
    }
}

// ---- the store: the panel shows what almacen_iconos.h keeps

void FormArranque::SeguirAlmacen() {
    // Only what the store's change touched is taken again; the pictures
    // of every icon may have been copied anew, so their files are looked
    // at again when next drawn.
    const std::vector<EntradaIcono>& guardados = IconosGuardados();
    const CambioIconos& cambio = UltimoCambio();
    // The fresh entry has no split caption, so a changed name is split again when drawn.
    auto tomar = [&](size_t p) {
        const EntradaIcono& e = guardados[p];
        iconos_[p] = Icono{e.enUso, e.nombre, e.fichero, {}, false};
    };
    // The old size is kept because positions added by the resize hold blank entries and must be
    // filled even if the change does not list them: going from 10 to 12 takes 10 and 11.
    size_t antes = iconos_.size();
    iconos_.resize(guardados.size());
    if (cambio.todo) {
        for (size_t p = 0; p < guardados.size(); ++p)
            tomar(p);
    } else {
        for (size_t p = antes; p < guardados.size(); ++p)
            tomar(p);
        for (int p : cambio.posiciones)
            if (p >= 0 && static_cast<size_t>(p) < guardados.size())
                tomar(static_cast<size_t>(p));
    }
    RevisarImagenesIconos();
    // A store that shrank may have dropped the selected position; an index past the end would
    // break the keys' access to iconos_.
    if (seleccionado_ >= static_cast<int>(iconos_.size()))
        seleccionado_ = -1;
    if (ContenedorIconosInterno)
        ContenedorIconosInterno->iconosCambiados(cambio.posiciones, cambio.todo);
    // Before the window is composed its menus are not seen: the start sets
    // them once it prepares the window (PrepararInicio), after the store's
    // load and the country's icons.
    if (compuesto_)
        ActualizarMenus();
    RedibujarIconos();
}

bool FormArranque::CargarIconos() {
    // The qualified name reaches the free function of the store; without it the member would call
    // itself without end. The next two methods do the same.
    return cliente::CargarIconos();
}

bool FormArranque::GuardarIconos() {
    return cliente::GuardarIconos();
}

bool FormArranque::AnadirIcono(const std::string& nombre, const std::string& fichero) {
    return cliente::AnadirIcono(nombre, fichero);
}

// An empty name makes it ask for a connection first, and an empty answer ends it without a change.
// Nothing is removed until the user confirms.
void FormArranque::EliminarIcono(const std::string& nombreDado) {
    std::string nombre = nombreDado;
    if (nombre.empty())
        nombre = elegirConexion(QStringLiteral("Eliminar icono"));
    if (nombre.empty())
        return;
    if (MensajeConfirmacion(QStringLiteral("Esto eliminará el icono asociado a la conexión ") +
                            deMaquina(nombre) + QStringLiteral(".")) != BOTON_ACEPTAR)
        return;
    // Saved without it, and the positions then as reading the store again
    // leaves them.
    EliminarIconoYCompactar(nombre);
}

// Sets the menu items from three counts: all connections, the predefined ones and the icons in
// use. With 5 connections, 2 of them predefined, and 5 icons, Create is off while Modify and
// Delete are on. If contarConexiones is not set the total is 0 and every item handled here goes
// off.
void FormArranque::ActualizarMenus() {
    int total = contarConexiones ? contarConexiones() : 0;
    int predefinidas = static_cast<int>(ListarPredefinidas().size());
    Habilitar(MenuBorrarConexion, total > predefinidas);
    int conIcono = IconosEnUso();
    if (total <= predefinidas) {
        Habilitar(MenuCrearIcono, false);
        Habilitar(MenuModificarIcono, false);
        Habilitar(MenuEliminarIcono, false);
        return;
    }
    bool todos = conIcono >= total, ninguno = conIcono == 0;
    Habilitar(MenuCrearIcono, !todos);
    Habilitar(MenuModificarIcono, !ninguno);
    Habilitar(MenuEliminarIcono, !ninguno);
}

// ---- selection

void FormArranque::SeleccionarIcono(int p) {
    // Takes -1 for no selection and ignores positions out of range. A position not in use is
    // accepted, so the arrows can cross empty cells; whoever acts on the selection must test
    // enUso.
    if (p == seleccionado_)
        return;
    if (p < -1 || p >= static_cast<int>(iconos_.size()))
        return;
    int antes = seleccionado_;
    seleccionado_ = p;
    if (p >= 0) {
        int fila = p / rejilla_.columnas;
        int primera = primeraFila();
        // Scrolls just far enough to show the row whole. With 3 complete rows and first row 2,
        // rows 2 to 4 are in view: row 5 sets the bar to 3, row 1 sets it to 1.
        int completas = std::max(1, rejilla_.filasCompletas);
        if (fila < primera)
            BarraScroll->setValue(fila);
        else if (fila > primera + completas - 1)
            BarraScroll->setValue(fila - completas + 1);
    }
    ContenedorIconosInterno->seleccionCambiada(antes, p);
}

// ---- mouse

void FormArranque::ratonPulsado(QMouseEvent* e) {
    // A press only remembers the point and the icon. The left button arms a drag that ratonMovido
    // may start; the right one opens the menu without changing the selection.
    pulsado_ = e->position().toPoint();
    iconoPulsado_ = iconoEn(pulsado_);
    if (iconoPulsado_ < 0)
        return;
    if (e->button() == Qt::RightButton) {
        menuContextual(iconoPulsado_, e->globalPosition().toPoint());
        return;
    }
    if (e->button() == Qt::LeftButton)
        arrastreArmado_ = true;
}

void FormArranque::ratonMovido(QMouseEvent* e) {
    if (arrastre_) {
        moverArrastre(e->globalPosition().toPoint());
        return;
    }
    // The left button is no longer down, so the press that armed the drag is over.
    if (!(e->buttons() & Qt::LeftButton)) {
        arrastreArmado_ = false;
        return;
    }
    if (!arrastreArmado_)
        return;
    // More than one pixel on either axis is needed, so a slightly shaky click still selects: a
    // move of (1, 1) does nothing, (2, 0) starts the drag.
    QPoint d = e->position().toPoint() - pulsado_;
    if (std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1)
        return;
    // The drag starts: the icon's picture travels with the pointer.
    arrastreArmado_ = false;
    iconoArrastrado_ = iconoPulsado_;
    imagenArrastre_ = imagenIcono(iconoArrastrado_);
    ImagenDragIntercambio->setPixmap(imagenArrastre_);
    ContenedorIconos->setProperty("Tag", QString::number(iconoArrastrado_));
    sobrePapelera_ = false;
    // A non-null arrastre_ is what marks a drag in progress; terminarArrastre deletes the label.
    arrastre_ = new QLabel(this);
    arrastre_->setObjectName(QStringLiteral("ImagenArrastre"));
    // The label lies right under the pointer and must not take the mouse events meant for the
    // panel.
    arrastre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrastre_->setPixmap(imagenArrastre_);
    arrastre_->resize(imagenArrastre_.size());
    arrastre_->show();
    arrastre_->raise();
    moverArrastre(e->globalPosition().toPoint());
}

// Centres the picture on the pointer and changes it only on entering or leaving the trash can.
void FormArranque::moverArrastre(QPoint global) {
    if (!arrastre_)
        return;
    arrastre_->move(mapFromGlobal(global) -
                    QPoint(arrastre_->width() / 2, arrastre_->height() / 2));
    bool sobre = Papelera->rect().contains(Papelera->mapFromGlobal(global));
    if (sobre == sobrePapelera_)
        return;
    sobrePapelera_ = sobre;
    if (sobre) {
        // The icon's picture is put aside before being overwritten; leaving the can or ending the
        // drag takes it back from ImagenTemporal.
        ImagenTemporal->setPixmap(imagenArrastre_);
        imagenArrastre_ = ImagenArrastrePapelera();
    } else {
        imagenArrastre_ = ImagenTemporal->pixmap();
    }
    arrastre_->setPixmap(imagenArrastre_);
}

// With soltar false the drag is only cleared away. Otherwise a drop on the trash can asks for the
// connection's deletion, and one on another icon swaps the two.
void FormArranque::terminarArrastre(QPoint global, bool soltar) {
    if (!arrastre_)
        return;
    // The drag state is cleared before any signal goes out, so that code run by a slot finds no
    // drag in progress.
    delete arrastre_;
    arrastre_ = nullptr;
    int origen = iconoArrastrado_;
    iconoArrastrado_ = -1;
    bool papelera = Papelera->rect().contains(Papelera->mapFromGlobal(global));
    if (sobrePapelera_)
        imagenArrastre_ = ImagenTemporal->pixmap();
    sobrePapelera_ = false;
    if (!soltar || origen < 0 || origen >= static_cast<int>(iconos_.size()))
        return;
    if (papelera) {
        emit borrarConexionPedido(deMaquina(iconos_[origen].nombre));
        return;
    }
    QPoint local = ContenedorIconosInterno->mapFromGlobal(global);
    if (!ContenedorIconosInterno->rect().contains(local))
        return;
    // iconoEn gives -1 for an empty cell, so an icon cannot be moved to a free place, only
    // exchanged.
    int destino = iconoEn(local);
    if (destino >= 0 && destino != origen)
        intercambiar(origen, destino);
}

void FormArranque::intercambiar(int a, int b) {
    // The selection follows the icon, not the cell: with 3 selected, swapping 3 and 7 selects 7.
    // It is kept as it was if the store refuses the swap.
    int seleccion = seleccionado_ == a ? b : seleccionado_ == b ? a : seleccionado_;
    if (IntercambiarIconos(a, b))
        seleccionado_ = seleccion;
    ContenedorIconosInterno->update();
}

void FormArranque::ratonSoltado(QMouseEvent* e) {
    arrastreArmado_ = false;
    // Comes before the button test: the release of any button ends a drag, and such a release
    // selects nothing.
    if (arrastre_) {
        terminarArrastre(e->globalPosition().toPoint(), true);
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    // The click: the icon under the pointer, or none.
    SeleccionarIcono(iconoEn(e->position().toPoint()));
}

void FormArranque::dobleClic(QMouseEvent* e) {
    int p = iconoEn(e->position().toPoint());
    if (p >= 0 && e->button() == Qt::LeftButton)
        emit conectarPedido(deMaquina(iconos_[p].nombre));
}

void FormArranque::menuContextual(int p, QPoint global) {
    // The name is kept, not the position, because popup returns at once and the command runs
    // later, when positions may have changed.
    menuContextualNombre_ = iconos_[p].nombre;
    // A predefined connection can still be modified and dialled from here, but not deleted, nor
    // its icon removed or changed.
    bool predefinida = EsPredefinida(menuContextualNombre_);
    MenuPanelBorrarCx->setEnabled(!predefinida);
    MenuPanelEliminarIcono->setEnabled(!predefinida);
    MenuPanelModificarIcono->setEnabled(!predefinida);
    MenuPanelIconos->popup(global);
}

// ---- keys

int FormArranque::primerIconoEnPantalla() const {
    // Looks from the first visible row to the end, then from the start. The icon found may lie off
    // screen; SeleccionarIcono scrolls to it. Gives -1 if no position is in use.
    const int n = static_cast<int>(iconos_.size());
    for (int p = primeraFila() * rejilla_.columnas; p < n; ++p)
        if (iconos_[p].enUso)
            return p;
    for (int p = 0; p < n; ++p)
        if (iconos_[p].enUso)
            return p;
    return -1;
}

void FormArranque::teclaSoltada(QKeyEvent* e) {
    // A release whose press went to another window is no command: the Enter
    // that answers a message box must not connect the selected icon once the
    // box has closed.
    if (e->key() != teclaPulsada_)
        return;
    // Auto-repeat releases keep the key noted, so holding an arrow goes on moving; the real
    // release forgets it.
    if (!e->isAutoRepeat())
        teclaPulsada_ = 0;
    if (!ContenedorIconos->isEnabled())
        return;
    const bool mayusculas = e->modifiers() & Qt::ShiftModifier;
    const int ultima = static_cast<int>(iconos_.size()) - 1;
    const int columnas = rejilla_.columnas;
    const int s = seleccionado_;
    const bool haySeleccion = s >= 0;
    switch (e->key()) {
    case Qt::Key_Escape:
        if (!mayusculas)
            SeleccionarIcono(-1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (!mayusculas && BarraScroll->isEnabled()) {
            // The Page keys scroll one row, not a screenful, and leave the selection alone.
            int v = BarraScroll->value() + (e->key() == Qt::Key_PageUp ? -1 : 1);
            BarraScroll->setValue(std::clamp(v, 0, BarraScroll->maximum()));
        }
        return;
    default:
        break;
    }
    if (!haySeleccion) {
        // The arrows and Home and End first select the first icon on screen,
        // so that the panel can be reached from the keyboard.
        static const int movimientos[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up,
                                          Qt::Key_Down, Qt::Key_Home,  Qt::Key_End};
        if (!mayusculas && std::find(std::begin(movimientos), std::end(movimientos), e->key()) !=
                               std::end(movimientos))
            SeleccionarIcono(primerIconoEnPantalla());
        return;
    }
    // With Shift only Home and End act, going to the ends of the whole panel; without it they stay
    // within the row.
    if (mayusculas) {
        if (e->key() == Qt::Key_Home)
            SeleccionarIcono(0);
        else if (e->key() == Qt::Key_End)
            SeleccionarIcono(ultima);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (iconos_[s].enUso)
            emit conectarPedido(deMaquina(iconos_[s].nombre));
        break;
    case Qt::Key_Left:
        if (s > 0)
            SeleccionarIcono(s - 1);
        break;
    case Qt::Key_Right:
        if (s < ultima)
            SeleccionarIcono(s + 1);
        break;
    case Qt::Key_Up:
        if (s - columnas >= 0)
            SeleccionarIcono(s - columnas);
        break;
    case Qt::Key_Down:
        // No move when there is nothing right below: with 5 columns and last position 11, Down
        // from 8 would be 13 and is ignored.
        if (s + columnas <= ultima)
            SeleccionarIcono(s + columnas);
        break;
    case Qt::Key_Home:
        // The integer division finds the row's start: with 5 columns, 7 / 5 * 5 = 5. End goes 4
        // further, to 9, or to the last position if the row is shorter.
        SeleccionarIcono(s / columnas * columnas);
        break;
    case Qt::Key_End:
        SeleccionarIcono(std::min(s / columnas * columnas + columnas - 1, ultima));
        break;
    case Qt::Key_Delete:
        if (iconos_[s].enUso)
            emit borrarConexionPedido(deMaquina(iconos_[s].nombre));
        break;
    default:
        break;
    }
}

} // namespace cliente
