// The connection icon panel: the model (an array of positions holding at
// most one icon each), the grid arithmetic, caption splitting, and the
// drawing surface ContenedorIconosInterno. The store is the core's
// (nucleo/almacen_iconos.h); the main window shows what it holds
// (form_arranque_iconos.cpp).
#pragma once

#include <QFontMetrics>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <string>
#include <vector>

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

struct Icono {
    bool enUso = false;
    std::string nombre;  // connection name (Windows-1252)
    std::string fichero; // icon file: a bare name in iconos\, or a path
    QStringList rotulo;  // caption lines, recomputed at every layout
    QPixmap imagen;      // loaded picture (the default picture when unreadable)
    std::string sello;   // the file as it was when read: size and modification time
};

class FormArranque;

// ContenedorIconosInterno: draws the icons of the rows on screen, and turns
// mouse and keys into the main window's panel operations.
class SuperficieIconos : public QWidget {
    Q_OBJECT
public:
    explicit SuperficieIconos(FormArranque* ventana, QWidget* padre);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void mouseDoubleClickEvent(QMouseEvent* evento) override;
    void keyReleaseEvent(QKeyEvent* evento) override;

private:
    FormArranque* ventana_;
};

} // namespace cliente
