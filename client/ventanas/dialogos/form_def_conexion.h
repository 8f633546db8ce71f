// FormDefConexion, the connection wizard: one dialog with three pages
// (the connection's data, its icon, the international access data) for
// five purposes, which writes the connection through the library and its
// icon through the main window's icon store.
#pragma once

#include "comun/convenciones.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <string>

namespace cliente {

inline constexpr int PROPOSITO_DEFINIR = 1;
inline constexpr int PROPOSITO_INSTALAR_CPI = 2;
inline constexpr int PROPOSITO_MODIFICAR = 3;
inline constexpr int PROPOSITO_CREAR_ICONO = 4;
inline constexpr int PROPOSITO_MODIFICAR_ICONO = 5;

// Limits of the stored formats, in characters (one byte each in the
// machine).
inline constexpr int MAXIMO_NOMBRE = 255; // a registry key name
inline constexpr int MAXIMO_TELEFONO = 128;
inline constexpr int MAXIMO_IDENTIDAD = 256;
inline constexpr int MAXIMO_CLAVE = 256;
inline constexpr int MAXIMO_CUENTA = 20;
inline constexpr int MAXIMO_PIN = 8;

// What a CPI installation file gives the wizard (purpose 2), Windows-1252.
struct DatosCPI {
    std::string nombre, identidad, clave, icono;
};

class FormDefConexion : public DialogoConfiguracion {
    Q_OBJECT
public:
    // `nombre`: the stored connection of purposes 3 to 5.
    FormDefConexion(int proposito, const std::string& nombre = {}, const DatosCPI& cpi = {},
                    QWidget* padre = nullptr);
    int proposito() const { return proposito_; }
    int temaAyuda() const { return proposito_ >= PROPOSITO_CREAR_ICONO ? 6 : 5; }
    int paginaVisible() const { return pagina_; } // 1..3
    void MostrarPagina(int pagina);
    // Whether every page is complete (what enables Aceptar).
    bool Completo() const;

    QTabBar* Agenda;
    QPushButton *BotonAnterior, *BotonSiguiente, *BotonDefinirCx, *BotonCancelarCx;
    QWidget *Pagina1, *Pagina2, *Pagina3;
    QLabel* DibujoDialogo;
    QGroupBox* OpcionesPais;
    QRadioButton *AccesoNacional, *AccesoInternacional;
    QGroupBox* FrameGeneral;
    QLineEdit *ConexionNombre, *ConexionTelefono, *ConexionUsuario, *ConexionClave;
    QCheckBox* OpcionCrearIcono;
    QGroupBox* FrameIcono;
    QLabel *FicheroIcono, *IconoSeleccionado;
    QPushButton* BotonExaminar;
    QGroupBox* FramePais;
    QLabel *DibujoPais, *NombrePais, *lblCompanias;
    QPushButton* cmdExaminarPais;
    QListWidget* ListaCompanias;
    QGroupBox* FrameTarjeta;
    QLabel *lblNumeroCuenta, *lblPinCuenta;
    QLineEdit *NumeroCuenta, *PinCuenta;
    QRadioButton *OpcionTarjetaPersonal, *OpcionPrepagoInternacional;
    QPushButton* cmdAvanzado;

protected:
    void showEvent(QShowEvent* evento) override;

private:
    // The name may be defined: no control character, unless it is the name
    // of a stored connection.
    bool nombreAdmitido() const;
    // What the fields hold, to tell whether the user changed anything.
    struct Valores {
        std::string nombre, telefono, identidad, clave, icono, pais, compania, cuenta, pin;
        bool crearIcono = false, internacional = false;
        int tarjeta = 0;
        bool operator==(const Valores&) const = default;
    };

    void crearPagina1();
    void crearPagina2();
    void crearPagina3();
    void primeraActivacion();
    void enfocarPagina();
    bool cargarConexion(const std::string& nombre);
    void nombreCambiado();
    void accesoCambiado();
    void mostrarIcono(const std::string& fichero);
    void mostrarPais(const std::string& pais, const std::string& icono);
    void tarjetaCambiada();
    void elegirPais();
    void elegirIcono();
    void validar();
    Valores valores() const;
    void aceptar();

    int proposito_;
    std::string nombreDado_;
    DatosCPI cpi_;
    bool primeraActivacion_ = true;
    bool cargando_ = false;
    int pagina_ = 1;
    Valores cargados_;
    std::string fichero_; // the icon file as chosen (bare name or path)
    std::string pais_;    // chosen country of page 3
};

// The wizard shown modally for one purpose.
void MostrarAsistente(int proposito, const std::string& nombre = {}, const DatosCPI& cpi = {});

} // namespace cliente
