// FormArranque, the one main window of mirasol.exe: the menus, the status
// strip (tool bar, trash can, hourglass, time display, state and clock),
// the logo and the connection icon panel, laid out by code on every resize.
// The workflows that its commands start (connecting, the wizard, the
// dialogs) are reached through its signals. Its definition is four files:
// form_arranque.cpp (the window), form_arranque_menus.cpp (menus and tool
// bars), form_arranque_estado.cpp (the status strip and the connection
// state it shows) and form_arranque_iconos.cpp (the icon panel).
#pragma once

#include "comun/barra_estado.h"
#include "principal/superficie_iconos.h"

#include <QAction>
#include <QFrame>
#include <QHash>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qtadapter {
class Window;
}

namespace cliente {

class FormArranque : public QMainWindow {
    Q_OBJECT
public:
    // `componer` false leaves the window uncomposed until Componer(): made
    // and registered, with its menus and controls, but with no text measured,
    // no picture drawn and no tool bar yet (a tool bar measures its buttons),
    // so that the start can do its other work while the fonts are read
    // (qtadapter::prepareDrawing).
    explicit FormArranque(QWidget* padre = nullptr, bool componer = true);
    ~FormArranque() override;

    // The window's handle in the machine's window layer.
    uint32_t hwnd() const;

    // The state, the tool bar, the pictures, the first size and the icons'
    // captions, once the fonts are read (once only).
    void Componer();

    // ---- the window's operations for the workflows
    void MostrarEstado(int estado); // 1 No conectado, 2 Conectando, 3 Conectado, 4 Desconectando
    void PrepararInterfaz(bool inactivo);
    void MostrarBarra(int variante); // 1..4
    void FijarCursor(int modo);      // 0..3
    // Time display: modo 1 counts down, 0 up.
    void IniciarContador(int modo, const QString& etiqueta, int64_t horas, int64_t minutos,
                         int64_t segundos);
    void ActualizarContador();
    bool ContadorAgotado() const;
    void DetenerContador();
    QString textoContador() const;

    // The logo bitmaps\<logo name> by the picture-loading rule; the
    // missing-bitmap error when it cannot be loaded.
    bool CargarLogotipo();
    // The start's window steps: size from the logo and centring, the minimum
    // size, the idle state, the clock shown once.
    void PrepararInicio();
    // Clock step 1: the time in the short time format into Estado panel 3.
    void MostrarReloj();
    // A help file of the program directory in a help window of its own.
    void AbrirAyuda(const std::string& fichero);

    // ---- the icon panel: the store's icons (almacen_iconos.h) with their
    // pictures and captions
    // Shows what the store holds now (a picture read again only when its
    // file changed), with the menus that follow it.
    void SeguirAlmacen();
    bool CargarIconos();
    bool GuardarIconos();
    void RedibujarIconos();
    void SeleccionarIcono(int posicion);
    bool AnadirIcono(const std::string& nombre, const std::string& fichero);
    // With an empty name the connection is chosen first ("Eliminar icono").
    void EliminarIcono(const std::string& nombre = {});
    // The menu items that follow the connections and icons.
    void ActualizarMenus();

    // Tool bar variant 1..4 (the three that idle does not show are made
    // when first needed).
    QToolBar* barra(int variante);

    // ---- state the tests and the other windows look at
    int estadoMostrado() const { return estado_; }
    int seleccionado() const { return seleccionado_; }
    const std::vector<Icono>& iconos() const { return iconos_; }
    // The picture and the caption lines of a position in use, as its cell
    // draws them (read and split when first asked for).
    QPixmap imagenIcono(int posicion);
    const QStringList& rotuloIcono(int posicion);
    // The rectangle of a position's caption on the drawing surface.
    QRect rectanguloRotulo(int posicion);
    // The captions are split again when next drawn (the font changed).
    void olvidarRotulos();
    const Rejilla& rejilla() const { return rejilla_; }
    int primeraFila() const;
    bool diagnosticoArmado() const { return diagnostico_; }
    // Position of the icon at a point of the drawing surface, or -1.
    int iconoEn(QPoint punto) const;
    // The cell of a position on the drawing surface (pixels).
    QRect celda(int posicion) const;
    // Whether a dragged icon is over the trash can, and the drag picture.
    bool arrastrando() const { return arrastre_ != nullptr; }
    const QPixmap& imagenArrastre() const { return imagenArrastre_; }

    // The millisecond tick count of the time display.
    std::function<uint32_t()> reloj;
    // The connection chooser (its own window comes with the connection
    // workflow): the chosen connection's name, empty when cancelled.
    std::function<std::string(const QString& titulo)> elegirConexion;
    // Whether the session-log viewer is open (the check mark of MenuDiario).
    std::function<bool()> diarioVisible;
    // The count of connections (for the menu states that follow the store).
    std::function<int()> contarConexiones;
    // The exit procedure; by default it ends the program at once.
    std::function<void()> procedimientoSalida;
    // What a dropped file is handed to (the CPI installation).
    std::function<bool(const std::string& ruta)> instalarCPI;
    // The logo file name in bitmaps\ ("msl.bmp").
    std::string nombreLogotipo = "msl.bmp";

signals:
    void conectarPedido(const QString& nombre);
    void desconectarPedido();
    void definirConexionPedido();
    void modificarConexionPedido(const QString& nombre);
    void borrarConexionPedido(const QString& nombre);
    void crearIconoPedido(const QString& nombre);
    void modificarIconoPedido(const QString& nombre);
    void instalarCPIPedido();
    void diarioPedido(bool abrir);
    void lineaMultiservicioPedida();
    void navegadoresPedido();
    void preferenciasPedidas();
    void sondeoConexion();    // Temporizador
    void sondeoDesconexion(); // TemporizadorDesconexion
    // MostrarEstado showed another state.
    void estadoCambiado(int estado);

protected:
    // Every activation closes the launcher's splash window (the library's
    // hook takes the activation message itself, so it is seen here).
    bool event(QEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    // The panel's keys reach the window wherever the focus is.
    void keyReleaseEvent(QKeyEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    friend class SuperficieIconos;

    // The status strip's height in the window's design, twips.
    static constexpr int ALTO_PANEL_ESTADO = 540;
    // Gives a control its help topic (HelpContextID).
    static void ayudaContexto(QObject* objeto, int tema);

    // The window's pictures from the installation (again when the
    // installation directory became known after the window was made).
    void cargarImagenes();
    void crearMenus();
    QToolBar* crearBarra(int variante);
    void crearPanelEstado();
    void crearPanelTrabajo();
    QAction* accion(QMenu* menu, const char* nombre, const QString& texto);
    // Lays the window out; only when its size changed unless `forzar`.
    void disponer(bool forzar = false);
    void disponerPanelEstado();
    void tickReloj();
    void tickArena();
    void mostrarContador();
    void conectarSeleccion();
    void comandoConElegida(const QString& titulo, void (FormArranque::*senal)(const QString&));
    void menuConfigurarAbierto();
    void soltarFicheros();
    void dibujarCelda(QPainter& pintor, int posicion);
    // The panel's mouse, keys and drag.
    void ratonPulsado(QMouseEvent* e);
    void ratonMovido(QMouseEvent* e);
    void ratonSoltado(QMouseEvent* e);
    void dobleClic(QMouseEvent* e);
    void teclaSoltada(QKeyEvent* e);
    // The first position in use from the first row on screen on (from the
    // top when there is none below), -1 for an empty panel.
    int primerIconoEnPantalla() const;
    void moverArrastre(QPoint global);
    void terminarArrastre(QPoint global, bool soltar);
    void intercambiar(int a, int b);
    void menuContextual(int posicion, QPoint global);

public:
    // The controls, under the system's names.
    QWidget* ContenedorPrincipal = nullptr;
    QFrame* LineaMenu = nullptr;
    QWidget* PanelEstado = nullptr;
    std::array<QToolBar*, 4> BarraHerramientas{};
    QLabel* Papelera = nullptr;
    QLabel* RelojArena = nullptr;
    BarraEstado* Reloj = nullptr;
    BarraEstado* Estado = nullptr;
    QWidget* PanelTrabajo = nullptr;
    QLabel* ContenedorLogotipo = nullptr;
    QFrame* ContenedorIconos = nullptr;
    SuperficieIconos* ContenedorIconosInterno = nullptr;
    QScrollBar* BarraScroll = nullptr;
    QLabel* ImagenIcono = nullptr;
    QLabel* ImagenIconoPorDefecto = nullptr;
    QLabel* ImagenTemporal = nullptr;
    QLabel* ImagenDragIntercambio = nullptr;
    // ImagenesArena is read at the first count-down.
    std::vector<QPixmap> ImagenesArena, ImagenesSemaforo, ImagenesHerramientas;
    std::string DialogoAyuda = "mirasol.hlp";
    QTimer* TimerReloj = nullptr;
    QTimer* TemporizadorArena = nullptr;
    QTimer* Temporizador = nullptr;
    QTimer* TemporizadorDesconexion = nullptr;
    // Menus and items.
    QMenu *MenuArchivo, *MenuVer, *MenuConexiones, *MenuIconos, *MenuConfigurar, *MenuAyuda,
        *MenuPanelIconos;
    QAction *MenuInstalarCPI, *MenuSalir, *MenuDiario, *MenuDefinirConexion, *MenuBorrarConexion,
        *MenuModificarConexion, *MenuConectar, *MenuDesconectar, *MenuCrearIcono,
        *MenuModificarIcono, *MenuEliminarIcono, *menuComunicaciones, *menuModemsPropiedades,
        *menuModemsEspera, *menNavegadores, *menuPreferencias, *menuPais, *MenuAyudaContenidos,
        *MenuAyudaAcerca, *MenuPanelBorrarCx, *MenuPanelModificarCx, *MenuPanelEliminarIcono,
        *MenuPanelModificarIcono, *MenuPanelConectar;

private:
    qtadapter::Window* ventanaPlataforma_ = nullptr;
    int estado_ = 0;
    int barraVisible_ = 1;
    bool disponiendo_ = false;
    bool primeraPintura_ = true;
    bool compuesto_ = false;
    bool diagnostico_ = false;
    QSize minimo_;                   // the least size of the window, twips
    QSize dispuesto_;                // the size of the last layout
    std::string directorioImagenes_; // where the pictures were read from
    // Time display.
    int modoContador_ = 0;
    int64_t horas_ = 0, minutos_ = 0, segundos_ = 0;
    uint32_t base_ = 0;
    int fotograma_ = 1;
    // Icon panel.
    std::vector<Icono> iconos_;
    int seleccionado_ = -1;
    Rejilla rejilla_;
    QString metricaRotulos_; // the font and dpi the captions were split for
    std::string menuContextualNombre_;
    QPoint pulsado_;
    int iconoPulsado_ = -1;
    int teclaPulsada_ = 0; // the last key pressed in this window (the panel acts on releases)
    bool arrastreArmado_ = false;
    QLabel* arrastre_ = nullptr; // the drag picture while dragging
    int iconoArrastrado_ = -1;
    bool sobrePapelera_ = false;
    QPixmap imagenArrastre_;
};

// The main window of the process (null before it exists).
FormArranque* formArranque();

} // namespace cliente
