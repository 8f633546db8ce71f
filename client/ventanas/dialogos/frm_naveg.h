// The browser configuration dialog frmNaveg: the configured browsers with
// the active one, the known browsers to install, and the manual
// configuration. The records it shows are nucleo/navegadores.h's.
#pragma once

#include "comun/convenciones.h"
#include "nucleo/navegadores.h"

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

// The dialog, modal over `padre`.
void MostrarNavegadores(QWidget* padre);

// The help topic of a control of the dialog (what's-this), 0 for none.
int TemaAyuda(const QWidget* control);

class frmNaveg : public DialogoConfiguracion, public VistaNavegadores {
    Q_OBJECT
public:
    explicit frmNaveg(QWidget* padre = nullptr);
    ~frmNaveg() override;

    // The dialog open now, if any (the browser functions update it).
    static frmNaveg* abierto();

    // Rebuilds both lists from the store (the refresh of the dialog).
    void RefrescarListas() override;
    void MostrarActivo(const std::string& nombre) override;
    std::string ActivoMostrado() const override;
    // Removes the item; false when there was none.
    bool QuitarElemento(const std::string& nombre) override;
    bool TieneElemento(const std::string& nombre) const override;
    void AnadirElemento(const std::string& nombre) override;
    void QuitarConocido(const std::string& nombre) override;
    void DeshabilitarBotones();
    void RedibujarActivo() override;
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
