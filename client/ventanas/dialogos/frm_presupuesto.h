// The monthly budget dialog frmPresupuesto: minutes or cost of every
// connection together in a month, past which the session core asks before a
// call whether to dial all the same (sesion::Presupuesto, cuentas.h).
// Opened from the session-log viewer's "Resumen" page.
#pragma once

#include "dialogos/frm_tarifa.h"

#include <string>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace cliente {

class frmPresupuesto : public DialogoCuentas {
    Q_OBJECT
public:
    // `moneda`: the currency the tariffs name (Windows-1252), shown beside
    // the cost.
    explicit frmPresupuesto(const std::string& moneda, QWidget* padre = nullptr);

    QLabel* lblExplicacion;
    QRadioButton *OpcionSinPresupuesto, *OpcionMinutos, *OpcionCoste;
    QLineEdit *txtMinutos, *txtCoste;
    QLabel* lblMoneda;

private:
    void habilitar();
    void aceptar() override;
};

} // namespace cliente
