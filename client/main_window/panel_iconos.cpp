// The connection icon panel: grid, captions, drawing, the icon store, the
// selection, mouse, keys, drag and drop and the trash can.
#include "panel_iconos.h"

#include "dialogs/pais.h"
#include "form_arranque.h"
#include "platform/encoding.h"
#include "support/convenciones.h"
#include "support/imagenes.h"
#include "support/mensajes.h"
#include "support/registro.h"
#include "support/rutas.h"
#include "support/textos.h"
#include "support/twips.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace cliente {
namespace {

const std::string CLAVE_ICONOS = std::string(CLAVE_MIRASOL) + "\\iconos";
const std::string CLAVE_CONEXIONES = std::string(CLAVE_MIRASOL) + "\\conexiones";

// Subtracted once from ANCHO_CELDA in truncar, so it is the total for both sides and not for each
// one.
constexpr int MARGEN_ROTULO = 60; // twips kept free at the sides of a caption line
constexpr int LADO_IMAGEN = 32;   // pixels of an icon's picture in its cell

QString errorAlmacen() {
    return lineas(
        {"Se ha producido un error accediendo al", "registro de configuraciones para leer o",
         "escribir los datos correspondientes a los", "iconos de las conexiones. Reinicie Mirasol",
         "y, si el problema persiste, consulte con el", "proveedor de la aplicación."});
}

// The line, or its longest prefix followed by "..." that fits; empty when
// no character can stay.
QString truncar(const QFontMetrics& m, const QString& linea) {
    const int disponible = ANCHO_CELDA - MARGEN_ROTULO;
    if (AnchoTexto(m, linea) <= disponible)
        return linea;
    // Starts one character short because the whole line has already failed, and goes down, so the
    // first prefix that fits is the longest. The dots are measured with it.
    for (qsizetype n = linea.size() - 1; n > 0; --n) {
        QString c = linea.left(n) + QStringLiteral("...");
        if (AnchoTexto(m, c) <= disponible)
            return c;
    }
    return {};
}

} // namespace

// Works in twips throughout; RedibujarIconos converts the surface's pixels before calling.
// Painting, hit testing, scrolling and the arrow keys all use the result, so they agree on where a
// position lies.
Rejilla calcularRejilla(int ancho, int alto, int iconos) {
    Rejilla r;
    // Rounds to the nearest count instead of down: a quotient of 3.6 gives 4 columns and 3.4 gives
    // 3. The gap computed below absorbs the difference, so it can be narrower or wider than
    // HUECO_MINIMO.
    r.columnas = static_cast<int>(
        std::lround(static_cast<double>(ancho - HUECO_MINIMO) / (ANCHO_CELDA + HUECO_MINIMO)));
    // A surface narrower than one cell still shows one column.
    r.columnas = std::max(1, r.columnas);
    // There is one more gap than columns, since both edges have one: 4 columns share the free
    // width among 5 gaps. Never negative, even when the cells alone are wider than the surface.
    r.hueco = std::max(0, (ancho - r.columnas * ANCHO_CELDA) / (r.columnas + 1));
    double filas = static_cast<double>(alto - HUECO_MINIMO) / (ALTO_CELDA + HUECO_MINIMO);
    filas = std::max(0.0, filas);
    r.filasCompletas = static_cast<int>(std::floor(filas));
    // A row cut by the lower edge counts as on screen but not as complete: 2.4 rows give 2
    // complete and 3 on screen, while exactly 2 give 2 and 2.
    r.filasPantalla = r.filasCompletas + (filas > r.filasCompletas ? 1 : 0);
    // Division rounded up: 7 icons in 3 columns need (7 + 2) / 3 = 3 rows, and no icons need 0.
    r.filasNecesarias = (std::max(0, iconos) + r.columnas - 1) / r.columnas;
    // Measured against complete rows, so a last row that is only partly visible already turns
    // scrolling on. With 3 rows needed and 2 complete, the bar runs from 0 to 1.
    r.scroll = r.filasNecesarias > r.filasCompletas;
    r.maximoScroll = r.scroll ? r.filasNecesarias - r.filasCompletas : 0;
    return r;
}

// Returns one or two lines, never more; whatever does not fit in the second line is cut by
// truncar. This test uses the whole cell width but truncar keeps a margin, so a name just under
// the cell width stays on one line and is shortened.
QStringList partirRotulo(const QFontMetrics& m, const QString& nombre) {
    if (AnchoTexto(m, nombre) <= ANCHO_CELDA)
        return {truncar(m, nombre)};
    if (!nombre.contains(QChar(' ')))
        return {truncar(m, nombre)};
    // Tries the spaces from the last to the first, so the first line keeps as many words as fit:
    // "Uno dos tres" becomes "Uno dos" and "tres" if "Uno dos" fits. Stopping at i > 0 avoids an
    // empty first line and keeps i - 1 from reaching -1, which Qt takes as "search from the last
    // character".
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
    // Takes the keyboard focus on a click as well as by Tab, so the keys work right after an icon
    // is clicked.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
    // Move events also arrive with no button held; ratonMovido relies on them to disarm a drag
    // whose release was not seen.
    setMouseTracking(true);
}

void SuperficieIconos::paintEvent(QPaintEvent*) {
    QPainter pintor(this);
    const Rejilla& r = ventana_->rejilla_;
    int primera = ventana_->primeraFila();
    // Paints only the positions of the rows on screen, including a partly visible last one.
    // iconoEn walks the same range, so what can be clicked is what was painted; change both
    // together.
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

// ---- FormArranque: grid and drawing

int FormArranque::primeraFila() const {
    return BarraScroll->isEnabled() ? BarraScroll->value() : 0;
}

// Relative to the scroll position, so the rectangle of a row above the first visible one has a
// negative top. With 4 columns, position 6 is row 1, column 2. The sums are done in twips and
// converted at the end, so rounding does not build up from cell to cell.
QRect FormArranque::celda(int p) const {
    const Rejilla& r = rejilla_;
    int fila = p / r.columnas, columna = p % r.columnas;
    int x = r.hueco + columna * (ANCHO_CELDA + r.hueco);
    int y = HUECO_MINIMO + (fila - primeraFila()) * (ALTO_CELDA + HUECO_MINIMO);
    return QRect(aPixeles(x), aPixeles(y), aPixeles(ANCHO_CELDA), aPixeles(ALTO_CELDA));
}

int FormArranque::iconoEn(QPoint punto) const {
    int primera = primeraFila();
    int desde = primera * rejilla_.columnas;
    int hasta = std::min<int>(static_cast<int>(iconos_.size()),
                              (primera + rejilla_.filasPantalla) * rejilla_.columnas);
    // Gaps between cells and free positions both give -1, so neither can be clicked, dragged or
    // used as a drop target.
    for (int p = desde; p < hasta; ++p)
        if (iconos_[p].enUso && celda(p).contains(punto))
            return p;
    return -1;
}

// Needed after any change in the surface's size, the number of positions or a name: it recomputes
// the grid, the captions and the scroll bar, and then asks for a repaint. dibujarCelda only draws
// the captions prepared here.
void FormArranque::RedibujarIconos() {
    if (!ContenedorIconosInterno)
        return;
    QSize s = ContenedorIconosInterno->size();
    rejilla_ =
        calcularRejilla(aTwips(s.width()), aTwips(s.height()), static_cast<int>(iconos_.size()));
    QFontMetrics m = ContenedorIconosInterno->fontMetrics();
    for (Icono& i : iconos_)
        if (i.enUso)
            i.rotulo = partirRotulo(m, deMaquina(i.nombre));
    // The bar's changes below would otherwise emit signals halfway through the update, while range
    // and enabled state still disagree with the new grid. The repaint at the end covers them all.
    const QSignalBlocker bloqueo(BarraScroll);
    if (rejilla_.scroll) {
        BarraScroll->setEnabled(true);
        // Setting the range also pulls the current value inside it, so a grid that now needs fewer
        // rows cannot stay scrolled past its new maximum.
        BarraScroll->setRange(0, rejilla_.maximoScroll);
        BarraScroll->setPageStep(std::max(1, rejilla_.filasCompletas));
    } else {
        BarraScroll->setValue(0);
        BarraScroll->setRange(0, 0);
        BarraScroll->setEnabled(false);
    }
    ContenedorIconosInterno->update();
}

void FormArranque::dibujarCelda(QPainter& pintor, int p) {
    const Icono& icono = iconos_[p];
    QRect c = celda(p);
    // A free position gets just this background, which also wipes an icon that was there before.
    pintor.fillRect(c, ContenedorIconosInterno->palette().base());
    if (!icono.enUso)
        return;
    pintor.drawPixmap(c.x() + (c.width() - LADO_IMAGEN) / 2, c.y() + 2, LADO_IMAGEN, LADO_IMAGEN,
                      icono.imagen);
    QFontMetrics m = ContenedorIconosInterno->fontMetrics();
    int y = c.y() + 2 + LADO_IMAGEN + 2;
    for (const QString& linea : icono.rotulo) {
        int w = m.horizontalAdvance(linea);
        // One pixel wider than the text on each side, so the highlight does not touch the letters.
        // Only the caption lines are highlighted, not the picture.
        QRect r(c.x() + (c.width() - w) / 2 - 1, y, w + 2, m.height());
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

// A name without a folder part is looked up in the icon folder and anything else is used as it is;
// AnadirIcono stores names to match this.
std::string FormArranque::resolverFichero(const std::string& fichero) const {
    return SepararRuta(fichero).directorio.empty() ? DirectorioIconos() + fichero : fichero;
}

void FormArranque::cargarImagenIcono(Icono& icono) {
    QPixmap imagen;
    CargarImagen(resolverFichero(icono.fichero), &imagen);
    if (imagen.width() != LADO_IMAGEN || imagen.height() != LADO_IMAGEN)
        imagen =
            imagen.scaled(LADO_IMAGEN, LADO_IMAGEN, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    icono.imagen = imagen;
}

// ---- the store

bool FormArranque::CargarIconos() {
    bool fallo = !CrearClave(HKEY_CURRENT_USER, CLAVE_ICONOS);
    std::vector<Icono> leidos;
    std::vector<Icono> sinSitio;
    if (!fallo) {
        std::vector<std::string> nombres = ListarSubclaves(HKEY_CURRENT_USER, CLAVE_ICONOS);
        // One position per subkey, so there is always a free one for each icon left in sinSitio.
        leidos.resize(nombres.size());
        for (const std::string& nombre : nombres) {
            std::string clave = CLAVE_ICONOS + "\\" + nombre;
            uint32_t orden = 0;
            std::string fichero;
            if (!LeerRegistro(HKEY_CURRENT_USER, clave, "NumeroOrden", &orden) ||
                !LeerRegistro(HKEY_CURRENT_USER, clave, "FicheroIcono", &fichero)) {
                // One unreadable icon fails the whole load; the loop goes on, but its results are
                // dropped below.
                fallo = true;
                continue;
            }
            Icono icono;
            icono.enUso = true;
            icono.nombre = nombre;
            icono.fichero = fichero;
            // A position beyond the count of icons, or one taken twice, would
            // need room the store does not have: such an icon takes a free
            // position below, and the store is rewritten.
            if (orden >= leidos.size() || leidos[orden].enUso) {
                sinSitio.push_back(std::move(icono));
                continue;
            }
            leidos[orden] = std::move(icono);
        }
    }
    if (fallo) {
        MensajeError(errorAlmacen());
        return false;
    }
    // Fills free positions from the lowest up. With three icons stored at 0, 2 and 5, there are
    // positions 0 to 2, so the one at 5 goes to 1. libre need not advance after a placement: the
    // position is now in use and the next search skips it.
    size_t libre = 0;
    for (Icono& icono : sinSitio) {
        while (libre < leidos.size() && leidos[libre].enUso)
            ++libre;
        if (libre < leidos.size())
            leidos[libre] = std::move(icono);
    }
    for (Icono& icono : leidos)
        if (icono.enUso)
            cargarImagenIcono(icono);
    iconos_ = std::move(leidos);
    // The new array may be shorter than the old one, and later code indexes iconos_ with the
    // selection.
    if (seleccionado_ >= static_cast<int>(iconos_.size()))
        seleccionado_ = -1;
    // The entries were moved from but not erased, so the vector still tells whether any icon
    // changed position. This must come after iconos_ is replaced, because GuardarIconos writes
    // that array.
    if (!sinSitio.empty())
        GuardarIconos();
    ActualizarMenus();
    RedibujarIconos();
    return true;
}

bool FormArranque::GuardarIconos() {
    // Deletes everything first so that the keys of removed icons do not survive; the loop only
    // writes icons that exist.
    BorrarClave(HKEY_CURRENT_USER, CLAVE_ICONOS);
    for (size_t p = 0; p < iconos_.size(); ++p) {
        const Icono& icono = iconos_[p];
        if (!icono.enUso)
            continue;
        std::string clave = CLAVE_ICONOS + "\\" + icono.nombre;
        // The index itself is stored, so gaps survive in the numbers: icons at 0 and 2 are written
        // as 0 and 2.
        if (!EscribirRegistro(HKEY_CURRENT_USER, clave, "NumeroOrden", static_cast<uint32_t>(p)) ||
            !EscribirRegistro(HKEY_CURRENT_USER, clave, "FicheroIcono",
                              std::string_view(icono.fichero))) {
            BorrarClave(HKEY_CURRENT_USER, CLAVE_ICONOS);
            MensajeError(errorAlmacen());
            return false;
        }
    }
    return true;
}

bool FormArranque::AnadirIcono(const std::string& nombre, const std::string& fichero) {
    // A file of the program's icon folder is kept by its bare name.
    std::string guardado = fichero;
    Ruta partes = SepararRuta(fichero);
    if (platform::encoding::equalNoCase(partes.directorio, DirectorioIconos()))
        guardado = partes.fichero;
    size_t p = 0;
    // Names are compared without regard to case, as registry keys are: two icons whose names
    // differ only in case would share one key. A connection that already has an icon keeps its
    // position and only changes its picture.
    auto mismo = std::find_if(iconos_.begin(), iconos_.end(), [&](const Icono& i) {
        return i.enUso && platform::encoding::equalNoCase(i.nombre, nombre);
    });
    if (mismo != iconos_.end()) {
        p = static_cast<size_t>(mismo - iconos_.begin());
    } else {
        // Takes the lowest free position and grows the array only when there is none: with 0 and 2
        // in use the icon goes to 1, with 0 to 2 in use it goes to 3.
        while (p < iconos_.size() && iconos_[p].enUso)
            ++p;
        if (p == iconos_.size())
            iconos_.emplace_back();
    }
    // Taken only after the array may have grown, since growing can move the elements and leave an
    // earlier reference dangling.
    Icono& icono = iconos_[p];
    icono.enUso = true;
    icono.nombre = nombre;
    icono.fichero = guardado;
    cargarImagenIcono(icono);
    RedibujarIconos();
    // The result covers only the writing of the store; the panel already shows the icon at this
    // point.
    bool guardadoBien = GuardarIconos();
    ActualizarMenus();
    return guardadoBien;
}

void FormArranque::EliminarIcono(const std::string& nombreDado) {
    std::string nombre = nombreDado;
    if (nombre.empty())
        nombre = elegirConexion(QStringLiteral("Eliminar icono"));
    // Still empty after the question means that no connection was chosen.
    if (nombre.empty())
        return;
    if (MensajeConfirmacion(QStringLiteral("Esto eliminará el icono asociado a la conexión ") +
                            deMaquina(nombre) + QStringLiteral(".")) != BOTON_ACEPTAR)
        return;
    for (Icono& i : iconos_)
        if (i.enUso && platform::encoding::equalNoCase(i.nombre, nombre))
            i = Icono{};
    GuardarIconos();
    // Reading back closes the gap where it must: with icons at 0, 1 and 2, removing 1 leaves two
    // keys numbered 0 and 2, and the load, with room for two, moves the icon at 2 to 1. It also
    // refreshes menus and grid.
    CargarIconos();
}

// Counts the icons in iconos_, so it has to run after that array has changed.
void FormArranque::ActualizarMenus() {
    int total = contarConexiones ? contarConexiones() : 0;
    int predefinidas = static_cast<int>(ListarPredefinidas().size());
    Habilitar(MenuBorrarConexion, total > predefinidas);
    int conIcono = 0;
    for (const Icono& i : iconos_)
        conIcono += i.enUso;
    // With no connection beyond the predefined ones, there is nothing whose icon could be created,
    // changed or removed.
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
    if (p == seleccionado_)
        return;
    if (p < -1 || p >= static_cast<int>(iconos_.size()))
        return;
    seleccionado_ = p;
    if (p >= 0) {
        int fila = p / rejilla_.columnas;
        int primera = primeraFila();
        // At least 1, so that on a surface too low for a complete row the selected row becomes the
        // first one.
        int completas = std::max(1, rejilla_.filasCompletas);
        // Scrolls just enough to show the row: with 3 complete rows starting at 2, rows 2 to 4 are
        // visible, and choosing row 6 sets the bar to 6 - 3 + 1 = 4.
        if (fila < primera)
            BarraScroll->setValue(fila);
        else if (fila > primera + completas - 1)
            BarraScroll->setValue(fila - completas + 1);
    }
    ContenedorIconosInterno->update();
}

// ---- mouse

void FormArranque::ratonPulsado(QMouseEvent* e) {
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
    // Also covers a release that went elsewhere: without it, a later press could find a drag still
    // armed.
    if (!(e->buttons() & Qt::LeftButton)) {
        arrastreArmado_ = false;
        return;
    }
    if (!arrastreArmado_)
        return;
    QPoint d = e->position().toPoint() - pulsado_;
    // One pixel of movement on either axis still counts as a click; two pixels on one axis start
    // the drag.
    if (std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1)
        return;
    // The drag starts: the icon's picture travels with the pointer.
    arrastreArmado_ = false;
    iconoArrastrado_ = iconoPulsado_;
    imagenArrastre_ = iconos_[iconoArrastrado_].imagen;
    ImagenDragIntercambio->setPixmap(imagenArrastre_);
    ContenedorIconos->setProperty("Tag", QString::number(iconoArrastrado_));
    // Cleared before moverArrastre runs, which compares against it to notice the pointer entering
    // the trash can.
    sobrePapelera_ = false;
    // A child of the window and not of the surface, so it can be drawn over the trash can; a child
    // of the surface would be clipped at its edge.
    arrastre_ = new QLabel(this);
    arrastre_->setObjectName(QStringLiteral("ImagenArrastre"));
    arrastre_->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrastre_->setPixmap(imagenArrastre_);
    arrastre_->resize(imagenArrastre_.size());
    arrastre_->show();
    arrastre_->raise();
    moverArrastre(e->globalPosition().toPoint());
}

void FormArranque::moverArrastre(QPoint global) {
    if (!arrastre_)
        return;
    arrastre_->move(mapFromGlobal(global) -
                    QPoint(arrastre_->width() / 2, arrastre_->height() / 2));
    bool sobre = Papelera->rect().contains(Papelera->mapFromGlobal(global));
    // The picture changes only when the pointer enters or leaves the trash can. Repeating the
    // entry step would save the trash picture over the icon's own in ImagenTemporal, and leaving
    // could not restore it.
    if (sobre == sobrePapelera_)
        return;
    sobrePapelera_ = sobre;
    if (sobre) {
        ImagenTemporal->setPixmap(imagenArrastre_);
        imagenArrastre_ = ImagenArrastrePapelera();
    } else {
        imagenArrastre_ = ImagenTemporal->pixmap();
    }
    arrastre_->setPixmap(imagenArrastre_);
}

// With `soltar` false the drag is only cleaned up and nothing is moved or deleted. The state is
// reset before the drop is acted on, so a slot reached by the signal finds no drag in progress.
void FormArranque::terminarArrastre(QPoint global, bool soltar) {
    if (!arrastre_)
        return;
    delete arrastre_;
    arrastre_ = nullptr;
    int origen = iconoArrastrado_;
    iconoArrastrado_ = -1;
    bool papelera = Papelera->rect().contains(Papelera->mapFromGlobal(global));
    if (sobrePapelera_)
        imagenArrastre_ = ImagenTemporal->pixmap();
    sobrePapelera_ = false;
    // The array may have been reloaded with fewer positions during the drag, so the index is
    // checked again.
    if (!soltar || origen < 0 || origen >= static_cast<int>(iconos_.size()))
        return;
    if (papelera) {
        // Dropping on the trash can asks for the connection to be deleted, not just its icon; the
        // array is left untouched here.
        emit borrarConexionPedido(deMaquina(iconos_[origen].nombre));
        return;
    }
    QPoint local = ContenedorIconosInterno->mapFromGlobal(global);
    if (!ContenedorIconosInterno->rect().contains(local))
        return;
    int destino = iconoEn(local);
    // Dropping on a gap, a free position or the icon itself changes nothing.
    if (destino >= 0 && destino != origen)
        intercambiar(origen, destino);
}

// The selection follows its icon: with 2 selected, swapping 2 and 5 selects 5. Captions travel
// inside the entries and the count stays the same, so a repaint is enough and the grid need not be
// recomputed.
void FormArranque::intercambiar(int a, int b) {
    std::swap(iconos_[a], iconos_[b]);
    if (seleccionado_ == a)
        seleccionado_ = b;
    else if (seleccionado_ == b)
        seleccionado_ = a;
    GuardarIconos();
    ContenedorIconosInterno->update();
}

void FormArranque::ratonSoltado(QMouseEvent* e) {
    arrastreArmado_ = false;
    // The end of a drag returns before the click code, so dropping an icon does not also select
    // what lies under the pointer.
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
    // Keeps the name and not the position, since popup returns at once and positions can change
    // while the menu is open.
    menuContextualNombre_ = iconos_[p].nombre;
    bool predefinida = EsPredefinida(menuContextualNombre_);
    MenuPanelBorrarCx->setEnabled(!predefinida);
    MenuPanelEliminarIcono->setEnabled(!predefinida);
    MenuPanelModificarIcono->setEnabled(!predefinida);
    MenuPanelIconos->popup(global);
}

// ---- keys

void FormArranque::teclaSoltada(QKeyEvent* e) {
    // A release whose press went to another window is no command: the Enter
    // that answers a message box must not connect the selected icon once the
    // box has closed.
    if (e->key() != teclaPulsada_)
        return;
    // Auto-repeat sends a release for each repetition; keeping the key until the real one lets a
    // held arrow go on moving the selection.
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
            // Moves by a single row, not by a screenful, and leaves the selection where it is.
            int v = BarraScroll->value() + (e->key() == Qt::Key_PageUp ? -1 : 1);
            BarraScroll->setValue(std::clamp(v, 0, BarraScroll->maximum()));
        }
        return;
    default:
        break;
    }
    // Escape and the page keys work without a selection; everything from here on starts from the
    // selected position.
    if (!haySeleccion)
        return;
    // With Shift, Home and End go to the first and last position of the whole panel; without it,
    // they stay within the row. Other keys with Shift do nothing.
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
        // Does not jump to a shorter last row: with 8 positions in 3 columns, Down from 5 would
        // reach 8, past the last position 7, so the selection stays.
        if (s + columnas <= ultima)
            SeleccionarIcono(s + columnas);
        break;
    case Qt::Key_Home:
        // Integer division finds the start of the row: with 3 columns, position 7 gives 7 / 3 * 3
        // = 6.
        SeleccionarIcono(s / columnas * columnas);
        break;
    case Qt::Key_End:
        // The last row may be incomplete: with 8 positions in 3 columns, End from 6 would give 8
        // and is held at 7.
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
