// The country dialog frmLocalizacion: the supported countries with their
// flags, or the regional settings of the system instead.
#pragma once

#include "comun/convenciones.h"

#include <QImage>
#include <string>

class QLabel;
class QGroupBox;
class QRadioButton;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace cliente {

class frmLocalizacion : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit frmLocalizacion(QWidget* padre = nullptr);

    // The country chosen by "&Aceptar"; empty when cancelled.
    const std::string& elegido() const { return elegido_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void cargarPaises();
    void actualizarAceptar();
    void aceptar();

    QLabel* Image1_;
    QGroupBox* Frame1_;
    QRadioButton* OpcionLista_;
    QRadioButton* OpcionPanelControl_;
    QListWidget* ListaPaises_;
    QPushButton* cmdAceptar_;
    QPushButton* cmdCancelar_;
    std::string elegido_;
};

// The illustration across the top of the dialog (357 x 184, 16 colours), a
// resource of the program.
QImage IlustracionLocalizacion();

// Shows the dialog modally and gives the chosen country (also kept as
// PaisElegido); empty when cancelled. Choosing the regional settings ends
// the program (TerminarPrograma).
std::string ElegirPais();

// The menu item "Paí&s": the country dialog and, when a country was chosen,
// the reconfiguration for it. True when a country was chosen (the caller
// then reloads the logo and redraws the icon panel).
bool MostrarLocalizacion();

} // namespace cliente
