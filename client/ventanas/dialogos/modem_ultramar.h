// ModemUltramar: the extra modem wait of the international access, the
// system's default or a number of seconds (nucleo/ultramar.h keeps it).
#pragma once

#include "comun/convenciones.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

namespace cliente {

class ModemUltramar : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit ModemUltramar(QWidget* padre = nullptr);

    QRadioButton* OpcionDefecto;
    QRadioButton* OpcionManual;
    QSlider* Deslizador;
    QLabel* Escala;
    QLineEdit* Segundos;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;
    QPushButton* cmdAyuda;

private:
    void habilitar();
    void aceptar();
};

} // namespace cliente
