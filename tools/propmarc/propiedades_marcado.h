// The dialling-properties dialog: the dialling locations of the machine
// (name, country, area code, outside-line prefixes, the code that disables
// call waiting, tone or pulse) and which of them is the current one. Nothing
// is stored until the user accepts.
#pragma once

#include "platform/telephony.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <vector>

class PropiedadesMarcado : public QDialog {
    Q_OBJECT
public:
    PropiedadesMarcado();

    // Stores every location and the current one; false when the registry
    // refused a write.
    bool guardar();

    void nueva();
    void eliminar();

private:
    void mostrar(int indice);
    void recoger();
    void elegirPais(uint32_t codigo);

    std::vector<platform::telephony::Location> ubicaciones_;
    std::vector<uint32_t> eliminadas_;
    int actual_ = -1;

    QComboBox* cmbUbicacion_;
    QLineEdit* txtNombre_;
    QComboBox* cmbPais_;
    QLineEdit* txtPrefijo_;
    QLineEdit* txtPrefijoLinea_;
    QLineEdit* txtPrefijoInternacional_;
    QCheckBox* chkLlamadaEspera_;
    QLineEdit* txtLlamadaEspera_;
    QRadioButton* optTonos_;
    QRadioButton* optPulsos_;
    QPushButton* cmdEliminar_;
};
