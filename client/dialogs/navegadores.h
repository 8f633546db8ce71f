// The browser records (HKCU Software\Castamar\Mirasol\navegadores: value
// "activo" and one subkey per browser with tipo, pathExe, pathIni,
// claveRaiz, seccion, clave), the tables of the five known browsers and of
// the root keys, the browser functions that the main window uses too, and
// the browser configuration dialog frmNaveg.
#pragma once

#include "support/convenciones.h"

#include <QPixmap>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace cliente {

struct NavegadorConocido {
    std::string nombre;
    std::string ejecutable;
    std::string carpeta; // under the program-files folder; empty: not looked for there
};
struct ClaveRaiz {
    std::string nombre;
    uint32_t valor; // the predefined handle value
};

// Fills both tables (the start-up does it once; later calls change nothing).
void IniciarTablasNavegadores();
const std::vector<NavegadorConocido>& NavegadoresConocidos();
const std::vector<ClaveRaiz>& ClavesRaiz();

// Value "activo"; "" when it cannot be read.
std::string ObtenerNavegadorActivo();
// Stores "activo" (an error box when it cannot); the open dialog shows it.
void FijarNavegadorActivo(const std::string& nombre);
// The browser's pathExe can be read and names an openable ".exe" file.
bool NavegadorInstalado(const std::string& nombre);
// Deletes the browser's record; the open dialog refreshes its lists.
void BorrarNavegador(const std::string& nombre);
// Stores a browser record with its questions (INI file search, an existing
// record, making it active). `raiz` is 0 for an INI-file browser.
void InstalarNavegador(const std::string& nombre, const std::string& ejecutable, uint32_t raiz,
                       const std::string& seccion, const std::string& clave, bool registro);

// The dialog, modal over `padre`.
void MostrarNavegadores(QWidget* padre);

// The help topic of a control of the dialog (what's-this), 0 for none.
int TemaAyuda(const QWidget* control);

class frmNaveg : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit frmNaveg(QWidget* padre = nullptr);
    ~frmNaveg() override;

    // The dialog open now, if any (the browser functions update it).
    static frmNaveg* abierto();

    // Rebuilds both lists from the store (the refresh of the dialog).
    void RefrescarListas();
    void MostrarActivo(const std::string& nombre);
    // Removes the item; false when there was none.
    bool QuitarElemento(const std::string& nombre);
    bool TieneElemento(const std::string& nombre) const;
    void AnadirElemento(const std::string& nombre);
    void QuitarConocido(const std::string& nombre);
    void DeshabilitarBotones();
    void RedibujarActivo();
    // Whether the dialog waits for the what's-this click.
    bool modoAyuda() const { return modoAyuda_; }

    QTabBar* Agenda;
    QWidget* Hojas[2];
    QLabel *label1, *lblNavegadorActivo, *CuadroNavegadorActivo, *Label2;
    QTreeWidget* ListaNavegadores;
    QPushButton *cmdActivar, *cmdEliminar, *cmdPropiedades, *cmdAnadirAutomatico, *cmdTerminar;
    QListWidget* listaNavegadoresComerciales;
    QLabel *lblNombreNavegador, *lblComando, *CuadroNavegadorAvanzado, *Label4, *Label3,
        *lblSeccion, *lblClave, *CuadroInvisible;
    QLineEdit *txtNombreNavegador, *txtPathExe, *txtSeccion, *txtClave;
    QPushButton *cmdExaminar, *cmdAnadirManual, *cmdAyudaManual;
    QRadioButton *opcionIni, *opcionRegistro;
    QListWidget* listaClavesRaiz;
    // The image list: the browsers' 16 x 16 icons by name ("" the default).
    std::map<std::string, QPixmap> IconosNavegadores;

protected:
    void done(int resultado) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void construirGeneral(QWidget* hoja);
    void construirAvanzada(QWidget* hoja);
    void mostrarHoja(int indice);
    void clicLista(QTreeWidgetItem* elemento);
    void activar();
    void eliminar();
    void propiedades();
    void configurarAutomatico();
    void configurarManual();
    void examinar();
    void comprobarManual();
    void opcionCambiada();
    void limpiarManual();
    void entrarAyuda();
    bool puedeCerrar();

    std::string recordado_;
    bool rellenar_ = false;
    bool modoAyuda_ = false;
    std::string ayudaAnterior_;
};

} // namespace cliente
