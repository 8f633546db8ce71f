// The connection icon panel: the model (an array of positions holding at
// most one icon each), the grid arithmetic, caption splitting, and the
// drawing surface ContenedorIconosInterno, which assistive technology sees
// as a list of its icons. The store is the core's (nucleo/almacen_iconos.h);
// the main window shows what it holds (form_arranque_iconos.cpp).
#pragma once

#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class QAccessibleInterface;

namespace cliente {

// Cell and gap of the grid, in twips.
inline constexpr int ANCHO_CELDA = 1290;
inline constexpr int ALTO_CELDA = 975;
inline constexpr int HUECO_MINIMO = 120;

struct Rejilla {
    int columnas = 1;
    int hueco = 0;          // horizontal gap, twips
    int filasCompletas = 0; // rows that fit wholly
    int filasPantalla = 0;  // rows at least partly on screen
    int filasNecesarias = 0;
    bool scroll = false;  // the scroll bar is enabled
    int maximoScroll = 0; // its range is 0 .. maximoScroll
};
// The grid of a surface (twips) holding `iconos` icons.
Rejilla calcularRejilla(int ancho, int alto, int iconos);

// The caption of a cell: the connection name in at most two lines that fit
// the cell's width, with "..." where a line had to be cut.
QStringList partirRotulo(const QFontMetrics& metrica, const QString& nombre);
// How many captions partirRotulo has split since the process started (the
// tests hold the panel's cost to what it shows by it).
uint64_t RotulosPartidos();

// A position of the panel. Its caption is split when the cell is first
// drawn (and again after the font changed); its picture is the icon file's
// shared one (comun/imagenes.h), looked up when drawn.
struct Icono {
    bool enUso = false;
    std::string nombre;  // connection name (Windows-1252)
    std::string fichero; // icon file: a bare name in iconos\, or a path
    QStringList rotulo;  // caption lines, valid while `partido`
    bool partido = false;
};

class FormArranque;

// ContenedorIconosInterno: draws the icons of the rows on screen, and turns
// mouse and keys into the main window's panel operations.
// It takes the focus from Tab and the mouse; with the focus it draws the
// classic dotted focus rectangle, around the selected icon's caption (or
// the surface's edge when none is selected).
class SuperficieIconos : public QWidget {
    Q_OBJECT
public:
    explicit SuperficieIconos(FormArranque* ventana, QWidget* padre);
    ~SuperficieIconos() override;

    FormArranque* ventana() const { return ventana_; }
    // The accessible interface of the icon at a position in use, made the
    // first time it is asked for; how many have been made and are kept.
    QAccessibleInterface* icono(int posicion);
    size_t iconosAccesiblesHechos() const;
    // The icon's menu (MenuPanelIconos) at its cell; nothing for a position
    // without an icon.
    void abrirMenu(int posicion);
    // The accessible children are the positions in use, in position order:
    // the child of each index and the index of each position (-1 for an
    // empty one). Kept while the store does not change.
    int hijosAccesibles();
    int posicionDeHijo(int hijo);
    int hijoDePosicion(int posicion);
    // The store changed these positions (or every one): the accessible
    // children made for them are dropped, and assistive technology is told.
    void iconosCambiados(const std::vector<int>& posiciones, bool todo);
    // The selection moved from `antes` to `ahora` (positions, -1 for none):
    // assistive technology is told, and of the focus when the surface has it.
    void seleccionCambiada(int antes, int ahora);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void changeEvent(QEvent* evento) override;

private:
    void soltarHijos();

    FormArranque* ventana_;
    std::unordered_map<int, unsigned> hijos_; // accessible icons made: position, id
    std::vector<int> enUso_;                  // positions in use, in order, while `enUsoValido_`
    bool enUsoValido_ = false;
};

} // namespace cliente
