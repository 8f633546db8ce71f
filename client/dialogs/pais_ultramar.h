// The two dialogs of the international access: the country chooser
// frmSelPaisUltramar and the extra-wait dialog ModemUltramar.
#pragma once

#include "support/convenciones.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>
#include <string>

namespace cliente {

// The picture of the service (drawn; no file of the installation holds it).
QPixmap LogotipoUltramar(QSize tamano);

class FrmSelPaisUltramar : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit FrmSelPaisUltramar(QWidget* padre = nullptr);
    // After Aceptar the country and its icon file; both empty otherwise.
    const std::string& pais() const { return pais_; }
    const std::string& icono() const { return icono_; }

    QTreeWidget* ListaPaises;
    QPushButton* cmdAceptar;
    QPushButton* cmdCancelar;

private:
    void aceptar();
    std::string pais_, icono_;
};

// Shows the chooser modally; false (and both texts empty) after Cancelar.
bool ElegirPaisUltramar(QWidget* padre, std::string* pais, std::string* icono);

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
