// The session-log viewer frmDiario1 ("Diario de sesiones"): a modeless,
// resizable window listing the log's lines in four columns with resizable
// borders, a scroll bar and a status bar. It reads from the library only
// the lines it shows, so a long log costs no more than a short one; so does
// assistive technology, which sees the list as a list of the rows shown. A tab
// strip above the list leads to a second page, "Resumen", with what the
// log's calls add up to (pagina_resumen.h); the strip lies outside the
// list's page, so that the page keeps the window's design size.
#pragma once

#include <QIcon>
#include <QMainWindow>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class QAccessibleInterface;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QScrollBar;
class QStackedWidget;
class QTabBar;

namespace cliente {

class BarraEstado;
class PaginaResumen;
class frmDiario1;

// One column's picture: the texts of the rows printed into it.
class ColumnaDiario : public QWidget {
    Q_OBJECT
public:
    ColumnaDiario(frmDiario1* visor, int columna, QWidget* padre);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;

private:
    frmDiario1* visor_;
    int columna_;
};

// Cuadro: the list's container. Assistive technology sees it as a list
// whose items are the rows shown (then its headers and its scroll bar),
// each named by its line's text; the rows' interfaces are made when first
// asked for, at most one for each row that fits.
class CuadroDiario : public QWidget {
    Q_OBJECT
public:
    CuadroDiario(frmDiario1* visor, QWidget* padre);
    frmDiario1* visor() const { return visor_; }

private:
    frmDiario1* visor_;
};

class frmDiario1 : public QMainWindow {
    Q_OBJECT
public:
    explicit frmDiario1(QWidget* padre = nullptr);
    ~frmDiario1() override;

    // A refresh when the event loop next runs (several requests make one).
    void solicitarRefresco();
    // The refresh itself; `todo` redraws every row ("&Actualizar").
    void refrescar(bool todo = false);

    // ---- state the tests look at
    uint32_t totalLineas() const { return total_; }
    int primeraLinea() const { return primera_; }
    int ultimaLinea() const;
    int filasQueCaben() const { return filas_; }
    // The four fields of a printed row (0-based), as read.
    const std::array<QString, 4>& fila(int n) const { return filas_texto_.at(size_t(n)); }
    int filasImpresas() const { return impresas_; }
    int anchoColumna(int k) const { return anchos_.at(size_t(k)); } // twips, k 0..3
    int minimoColumna(int k) const { return minimos_.at(size_t(k)); }
    int anchoDisponible() const; // twips
    bool oculto() const { return oculto_; }
    // A printed row's text as assistive technology reads it: its fields,
    // blanks trimmed, separated by a blank.
    QString textoFila(int n) const;
    // The row's place in Cuadro.
    QRect rectanguloFila(int n) const;
    // The accessible interface of a row (0-based, under filasQueCaben()),
    // made when first asked for; how many have been made.
    QAccessibleInterface* filaAccesible(int n);
    size_t filasAccesiblesHechas() const {
        return size_t(std::count_if(filasAccesibles_.begin(), filasAccesibles_.end(),
                                    [](unsigned id) { return id != 0; }));
    }

    // The pages: the log's lines, and the summary of its calls.
    QTabBar* Agenda;
    QWidget* HojaDiario;
    PaginaResumen* Resumen;
    static constexpr int HOJA_DIARIO = 0, HOJA_RESUMEN = 1;

    // The controls, under the system's names.
    QWidget* Cuadro;
    std::array<QLabel*, 4> Cabecera{};
    std::array<ColumnaDiario*, 4> Columnas{};
    QFrame* Linea;
    QScrollBar* BarraS;
    BarraEstado* BarraEstadoDiario;
    std::array<QIcon, 2> IconosForm; // 0 log closed, 1 log open
    QMenu *MenuArchivo, *menuEdicion;
    QAction *menuAbrir, *menuCerrar, *MenuSalir, *menuActualizar, *menuVaciar, *menuOpciones;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    friend class ColumnaDiario;

    void crearMenus();
    void crearPaginas();
    void mostrarHoja(int hoja);
    void disponerCuadro();
    void colocarColumnas();
    void escalarColumnas(int ancho);
    void moverAlFinal();
    void configurarBarra();
    void barraMovida(int valor);
    void imprimirFilas();
    // Tells assistive technology, when one listens, that the rows changed.
    void avisarFilas();
    void actualizarEstado();
    void grabacion(uint32_t activar);
    void vaciar();
    int izquierda(int k) const; // twips
    // Column resizing: the border under a header point, or -1.
    int bordeEn(int cabecera, int x) const;
    void moverLineaArrastre(int x);

    uint32_t total_ = 0;
    int primera_ = 1;
    int filas_ = 0;
    int impresas_ = 0;
    int previo_ = 0;
    int cambioPequeno_ = 1;
    std::vector<std::array<QString, 4>> filas_texto_;
    std::vector<unsigned> filasAccesibles_; // ids of the rows' interfaces, by row
    std::array<QString, 4> titulos_;
    // Design widths (the machine's font is wider than the design's, so the
    // date takes some of the action's share: a whole date shows at the
    // first opening).
    std::array<int, 4> anchos_{190, 125, 310, 300};
    std::array<int, 4> minimos_{};
    std::array<int, 4> anchosTitulo_{};
    int arrastrada_ = -1; // border being dragged (right border of this column), -1 none
    int desde_ = 0, hasta_ = 0, lineaX_ = -1;
    QFrame* lineaArrastre_;
    QStackedWidget* hojas_;
    QSize tamanoCuadro_;
    bool mostradoAlgo_ = false;
    bool oculto_ = true;
    bool refrescarTodo_ = false;
    bool ocupado_ = false, ocupadoBarra_ = false;
    bool pendiente_ = false;
    bool barraVisible_ = false;
};

// The one viewer of the run, created hidden on first use.
frmDiario1* Visor();
// Whether the viewer exists and is shown.
bool VisorVisible();
// Closes the viewer, when it exists, as its own menu does.
void CerrarVisor();
// Forgets the viewer (a new machine, for the tests).
void OlvidarVisor();

} // namespace cliente
