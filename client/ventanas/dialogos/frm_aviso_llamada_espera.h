// frmAvisoLlamadaEspera: the wait window over the main window while the
// line services' code is dialled (nucleo/servicios.h), the main window
// disabled meanwhile.
#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>

namespace cliente {

class FrmAvisoLlamadaEspera : public QWidget {
    Q_OBJECT
public:
    explicit FrmAvisoLlamadaEspera(const QString& texto, QWidget* padre);
    QLabel* MensajeEspera;
};

// Dials the code (vbMarcarDigitos) with the window shown over the disabled
// main window; both as they were afterwards.
void MarcarConAviso(const std::string& codigo, const QString& texto);

// The wait window while it is shown (null otherwise), for the tests.
FrmAvisoLlamadaEspera* avisoLlamadaEspera();

} // namespace cliente
