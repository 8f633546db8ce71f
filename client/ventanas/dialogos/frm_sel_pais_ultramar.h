// The country chooser frmSelPaisUltramar of the international access, and
// the service's picture.
#pragma once

#include "comun/convenciones.h"

#include <QPushButton>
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

} // namespace cliente
