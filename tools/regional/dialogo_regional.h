// The regional-settings dialog: the country (the countries the client is
// installed for first, with their flags, then every country of the world by
// its calling code), the language of the month names and the time format,
// with an example of each. Nothing is stored until the user accepts.
#pragma once

#include "configuracion_regional.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>

class DialogoRegional : public QDialog {
    Q_OBJECT
public:
    DialogoRegional();

    // Stores the settings; false (with a box) when the registry refused.
    bool guardar();

private:
    void elegirActual();
    void actualizarEjemplos();

    regional::Regional leido_;

    QComboBox* cmbPais_;
    QComboBox* cmbIdioma_;
    QComboBox* cmbFormatoHora_;
    QLabel* lblEjemploFecha_;
    QLabel* lblEjemploHora_;
};
