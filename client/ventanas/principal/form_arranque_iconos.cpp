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
#include <sys/stat.h>

namespace cliente {
namespace {

constexpr int LADO_IMAGEN = LADO_ICONO; // pixels of an icon's picture in its cell
constexpr int SEPARACION_CELDA = 30;    // twips above the picture and under it

// The file's size and modification time, empty when it cannot be seen: a
// picture is read again when they change.
std::string selloDe(const std::string& fichero) {
    auto host = platform::files::toHost(fichero);
    struct stat datos {};
    if (!host || ::stat(host->c_str(), &datos) != 0)
        return {};
    return std::to_string(datos.st_size) + ":" + std::to_string(datos.st_mtim.tv_sec) + "." +
           std::to_string(datos.st_mtim.tv_nsec);
}

} // namespace

// ---- grid and drawing

int FormArranque::primeraFila() const {
    return BarraScroll->isEnabled() ? BarraScroll->value() : 0;
}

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
    for (int p = desde; p < hasta; ++p)
        if (iconos_[p].enUso && celda(p).contains(punto))
            return p;
    return -1;
}

void FormArranque::RedibujarIconos() {
    // Captions are fitted once the window is composed.
    if (!ContenedorIconosInterno || !compuesto_)
        return;
    QSize s = ContenedorIconosInterno->size();
    rejilla_ =
        calcularRejilla(aTwips(s.width()), aTwips(s.height()), static_cast<int>(iconos_.size()));
    QFontMetrics m = ContenedorIconosInterno->fontMetrics();
    for (Icono& i : iconos_)
        if (i.enUso)
            i.rotulo = partirRotulo(m, deMaquinaVisible(i.nombre));
    const QSignalBlocker bloqueo(BarraScroll);
    if (rejilla_.scroll) {
        BarraScroll->setEnabled(true);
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
    pintor.fillRect(c, ContenedorIconosInterno->palette().base());
    if (!icono.enUso)
        return;
    const int separacion = aPixeles(SEPARACION_CELDA);
    pintor.drawPixmap(c.x() + (c.width() - LADO_IMAGEN) / 2, c.y() + separacion, LADO_IMAGEN,
                      LADO_IMAGEN, icono.imagen);
    QFontMetrics m = ContenedorIconosInterno->fontMetrics();
    int y = c.y() + separacion + LADO_IMAGEN + separacion;
    for (const QString& linea : icono.rotulo) {
        int w = m.horizontalAdvance(linea);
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

void FormArranque::cargarImagenIcono(Icono& icono) {
    std::string ruta = RutaIcono(icono.fichero);
    icono.sello = selloDe(ruta);
    icono.imagen = ImagenDeIcono(ruta);
}

// ---- the store: the panel shows what almacen_iconos.h keeps

void FormArranque::SeguirAlmacen() {
    const std::vector<EntradaIcono>& guardados = IconosGuardados();
    std::vector<Icono> nuevos(guardados.size());
    for (size_t p = 0; p < guardados.size(); ++p) {
        const EntradaIcono& e = guardados[p];
        if (!e.enUso)
            continue;
        Icono& icono = nuevos[p];
        icono.enUso = true;
        icono.nombre = e.nombre;
        icono.fichero = e.fichero;
        // A picture already read is read again only when its file changed.
        auto antes = std::find_if(iconos_.begin(), iconos_.end(), [&](const Icono& i) {
            return i.enUso && i.nombre == e.nombre && i.fichero == e.fichero;
        });
        if (antes != iconos_.end() && !antes->imagen.isNull() && !antes->sello.empty() &&
            antes->sello == selloDe(RutaIcono(e.fichero))) {
            icono.imagen = antes->imagen;
            icono.sello = antes->sello;
        } else {
            cargarImagenIcono(icono);
        }
    }
    iconos_ = std::move(nuevos);
    if (seleccionado_ >= static_cast<int>(iconos_.size()))
        seleccionado_ = -1;
    ActualizarMenus();
    RedibujarIconos();
}

bool FormArranque::CargarIconos() {
    return cliente::CargarIconos();
}

bool FormArranque::GuardarIconos() {
    return cliente::GuardarIconos();
}

bool FormArranque::AnadirIcono(const std::string& nombre, const std::string& fichero) {
    return cliente::AnadirIcono(nombre, fichero);
}

void FormArranque::EliminarIcono(const std::string& nombreDado) {
    std::string nombre = nombreDado;
    if (nombre.empty())
        nombre = elegirConexion(QStringLiteral("Eliminar icono"));
    if (nombre.empty())
        return;
    if (MensajeConfirmacion(QStringLiteral("Esto eliminará el icono asociado a la conexión ") +
                            deMaquina(nombre) + QStringLiteral(".")) != BOTON_ACEPTAR)
        return;
    // Saved without it, then read again.
    if (QuitarIcono(nombre))
        cliente::CargarIconos();
}

void FormArranque::ActualizarMenus() {
    int total = contarConexiones ? contarConexiones() : 0;
    int predefinidas = static_cast<int>(ListarPredefinidas().size());
    Habilitar(MenuBorrarConexion, total > predefinidas);
    int conIcono = 0;
    for (const Icono& i : iconos_)
        conIcono += i.enUso;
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
        int completas = std::max(1, rejilla_.filasCompletas);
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
    if (!(e->buttons() & Qt::LeftButton)) {
        arrastreArmado_ = false;
        return;
    }
    if (!arrastreArmado_)
        return;
    QPoint d = e->position().toPoint() - pulsado_;
    if (std::abs(d.x()) <= 1 && std::abs(d.y()) <= 1)
        return;
    // The drag starts: the icon's picture travels with the pointer.
    arrastreArmado_ = false;
    iconoArrastrado_ = iconoPulsado_;
    imagenArrastre_ = iconos_[iconoArrastrado_].imagen;
    ImagenDragIntercambio->setPixmap(imagenArrastre_);
    ContenedorIconos->setProperty("Tag", QString::number(iconoArrastrado_));
    sobrePapelera_ = false;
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
    if (!soltar || origen < 0 || origen >= static_cast<int>(iconos_.size()))
        return;
    if (papelera) {
        emit borrarConexionPedido(deMaquina(iconos_[origen].nombre));
        return;
    }
    QPoint local = ContenedorIconosInterno->mapFromGlobal(global);
    if (!ContenedorIconosInterno->rect().contains(local))
        return;
    int destino = iconoEn(local);
    if (destino >= 0 && destino != origen)
        intercambiar(origen, destino);
}

void FormArranque::intercambiar(int a, int b) {
    int seleccion = seleccionado_ == a ? b : seleccionado_ == b ? a : seleccionado_;
    if (IntercambiarIconos(a, b))
        seleccionado_ = seleccion;
    ContenedorIconosInterno->update();
}

void FormArranque::ratonSoltado(QMouseEvent* e) {
    arrastreArmado_ = false;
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
            int v = BarraScroll->value() + (e->key() == Qt::Key_PageUp ? -1 : 1);
            BarraScroll->setValue(std::clamp(v, 0, BarraScroll->maximum()));
        }
        return;
    default:
        break;
    }
    if (!haySeleccion)
        return;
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
        if (s + columnas <= ultima)
            SeleccionarIcono(s + columnas);
        break;
    case Qt::Key_Home:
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
