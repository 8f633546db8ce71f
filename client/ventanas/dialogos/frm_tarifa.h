// The tariff dialog frmTarifa: one connection's cost per call set-up and
// per minute, the reduced rate's band of the day and weekends, and the
// currency, kept by the session core beside the connection (sesion::Tarifa,
// cuentas.h). Opened from the session-log viewer's "Resumen" page.
#pragma once

#include "comun/convenciones.h"
#include "cuentas.h"

#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimeEdit;
class QVBoxLayout;

namespace cliente {

// Help topic of the tariff and budget dialogs in the application help file.
inline constexpr int TEMA_TARIFA = 40;

// An amount typed in a box ("0,15", "12"; empty is 0) into `importe`. False,
// after saying how an amount is written and with the box focused, when the
// text is not one.
bool LeerImporte(QLineEdit* caja, sesion::Importe* importe);

// What the tariff and budget dialogs share: a fixed size, "Aceptar" (the
// default, which runs aceptar()) and "Cancelar" at the bottom right, and
// F1 on the focused control's topic of the application help file.
class DialogoCuentas : public DialogoConfiguracion {
    Q_OBJECT
public:
    DialogoCuentas(const char* nombre, const char* titulo, QWidget* padre);

    QPushButton *cmdAceptar, *cmdCancelar;

protected:
    // Ends the dialog's column with the buttons' row.
    void terminar(QVBoxLayout* columna);
    // Checks and stores what the dialog holds, and closes it when that is done.
    virtual void aceptar() = 0;
};

class frmTarifa : public DialogoCuentas {
    Q_OBJECT
public:
    // `conexion`: the connection's name (Windows-1252).
    explicit frmTarifa(const std::string& conexion, QWidget* padre = nullptr);

    QLabel* lblConexion;
    QCheckBox* OpcionTarifa;
    QGroupBox *FrameImportes, *FrameReducida;
    QLabel *lblEstablecimiento, *lblMinuto, *lblReducido, *lblMoneda, *lblHasta;
    QLineEdit *txtEstablecimiento, *txtMinuto, *txtReducido, *txtMoneda;
    QCheckBox *OpcionFranja, *OpcionFinDeSemana;
    QTimeEdit *txtDesde, *txtHasta;

private:
    void cargar();
    void habilitar();
    void aceptar() override;

    std::string conexion_;
};

} // namespace cliente
