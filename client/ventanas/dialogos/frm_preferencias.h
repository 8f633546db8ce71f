// The preferences dialog frmPreferencias: what starts with a connection, the
// session log's recording and size limit, and how long a call may take to
// connect. Values live under HKCU Software\Castamar\Mirasol.
#pragma once

#include "comun/convenciones.h"

#include <QString>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;

namespace cliente {

// Which pages the next opening shows: 0 all, else a bit set (1 "Aplicación",
// 2 "Diario de sesiones", 4 "Tiempo de conexión"). Reset to 0 on closing.
inline constexpr int PAGINA_APLICACION = 1;
inline constexpr int PAGINA_DIARIO = 2;
inline constexpr int PAGINA_TIEMPO = 4;
int MascaraPreferencias();
void FijarMascaraPreferencias(int mascara);

// The stored connection time in seconds (90 when missing or outside 30..150).
int SegundosConexion();

class frmPreferencias : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit frmPreferencias(QWidget* padre = nullptr);

    // Whether page 0..2 is in use in this opening.
    bool paginaEnUso(int pagina) const;
    // The clock animation's frame (0 before the first tick).
    int fotogramaReloj() const { return contador_; }

    // The controls, under the system's names.
    QTabBar* Agenda;
    std::array<QWidget*, 3> Hojas{};
    QPushButton *cmdAceptar, *cmdCancelar;
    QGroupBox *Frame2, *Frame3;
    QRadioButton *OpcionAplicacionPredefinida, *OpcionAplicacionUsuario;
    QLineEdit* AplicacionUsuario;
    QPushButton* cmdExaminar;
    QCheckBox *OpcionCierre, *OpcionDesconexion;
    QGroupBox* FrameDiario;
    QCheckBox *ActivarDiario, *OpcionTamanoDiario;
    QLineEdit* TamanoDiario;
    QLabel *lblTamano, *Label2;
    QPushButton* cmdVaciarDiario;
    QGroupBox* FrameTiempoCx;
    QLabel* Label1;
    QSlider* BarraTiempo;
    std::array<QLabel*, 5> lblBarra{};
    QLabel* IconoTiempoCx;

protected:
    void done(int resultado) override;

private:
    void crearAplicacion(QWidget* hoja);
    void crearDiario(QWidget* hoja);
    void crearTiempo(QWidget* hoja);
    void cargar();
    void mostrarPagina(int pagina);
    void elegirPredefinida();
    void elegirUsuario();
    void examinar();
    void vaciar();
    void tickReloj();
    void aceptar();
    bool comprobarAplicacion();
    bool comprobarDiario();
    void guardar();

    int mascara_ = 0;
    bool cambiando_ = false;
    QString aplicacionGuardada_;
    int contador_ = 0;
};

// Opens the dialog modally over the active window with the current page
// mask.
void MostrarPreferencias(QWidget* padre = nullptr);

} // namespace cliente
