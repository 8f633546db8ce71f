// frmLlamadaEspera, "Línea multiservicio": for call waiting and the
// network answering service, whether it is subscribed, what to do at the
// start and the end of a connection, and the codes to dial.
#pragma once

#include "comun/convenciones.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <array>

namespace cliente {

class FrmLlamadaEspera : public DialogoConfiguracion {
    Q_OBJECT
public:
    explicit FrmLlamadaEspera(QWidget* padre = nullptr);

    QTabBar* Agenda;
    std::array<QWidget*, 2> Pagina; // call waiting, answering service
    QCheckBox *OpcionNoLlamadaEspera, *OpcionNoContestadorRed;
    std::array<QGroupBox*, 2> FrameInicio; // "Al iniciar ..."
    std::array<QGroupBox*, 2> FrameFin;    // "Al  finalizar ..."
    // One group per service and direction (the buttons of one group exclude
    // each other); the buttons' ids run 0-2 for call waiting and 3-5 for
    // the answering service, as they are numbered in the dialog.
    std::array<QButtonGroup*, 2> OpcionDesactivacion;
    std::array<QButtonGroup*, 2> OpcionActivacion;
    QLineEdit *CodigoDesactivacionLE, *CodigoActivacionLE, *CodigoDesactivacionCR,
        *CodigoActivacionCR;
    QPushButton *cmdAceptar, *cmdCancelar;

    void MostrarPagina(int indice);

private:
    QWidget* crearPagina(int servicio);
    void habilitar(int servicio);
    void aceptar();
};

// The menu item menuModemsEspera: the dialog, modal.
void MostrarLineaMultiservicio();

} // namespace cliente
