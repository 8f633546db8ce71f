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

namespace cliente {

// Help topic of the tariff and budget dialogs in the application help file.
inline constexpr int TEMA_TARIFA = 40;

// An amount typed in a box ("0,15", "12"; empty is 0) into `importe`. False,
// after saying how an amount is written and with the box focused, when the
// text is not one.
bool LeerImporte(QLineEdit* caja, sesion::Importe* importe);

// F1 opens the focused control's topic of the application help file.
class DialogoCuentas : public DialogoConfiguracion {
    Q_OBJECT
public:
    using DialogoConfiguracion::DialogoConfiguracion;

protected:
    void keyPressEvent(QKeyEvent* evento) override;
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
    QPushButton *cmdAceptar, *cmdCancelar;

private:
    void cargar();
    void habilitar();
    void aceptar();

    std::string conexion_;
};

} // namespace cliente
