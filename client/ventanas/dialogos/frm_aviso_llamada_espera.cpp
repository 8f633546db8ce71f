// The wait window while a line service's code is dialled.
#include "dialogos/frm_aviso_llamada_espera.h"

#include "comun/twips.h"
#include "comun/ventanas_qt.h"
#include "nucleo/libreria.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QStyle>

namespace cliente {
namespace {

QPointer<FrmAvisoLlamadaEspera> aviso;

} // namespace

FrmAvisoLlamadaEspera::FrmAvisoLlamadaEspera(const QString& texto, QWidget* padre)
    : QWidget(padre, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("frmAvisoLlamadaEspera"));
    setWindowTitle(QStringLiteral("Espere un momento, por favor"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(aPixeles(240), aPixeles(240), aPixeles(240), aPixeles(240));
    fila->setSpacing(aPixeles(240));
    auto* icono = new QLabel(this);
    icono->setObjectName(QStringLiteral("Icono"));
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    fila->addWidget(icono);
    MensajeEspera = new QLabel(texto, this);
    MensajeEspera->setObjectName(QStringLiteral("MensajeEspera"));
    fila->addWidget(MensajeEspera, 1);
    setFixedSize(std::max(aPixeles(4800), sizeHint().width()), sizeHint().height());
    setCursor(Qt::WaitCursor);
    // Centred over the main window, as its child window.
    if (padre)
        move(padre->frameGeometry().center() - rect().center());
}

void MarcarConAviso(const std::string& codigo, const QString& texto) {
    QWidget* principal = ventanaPrincipal();
    if (principal)
        principal->setEnabled(false);
    aviso = new FrmAvisoLlamadaEspera(texto, principal);
    aviso->show();
    QApplication::processEvents();
    // The library pumps the caller's messages while the call lasts, so the
    // main window keeps painting and its timers run.
    if (biblioteca().vbMarcarDigitos)
        biblioteca().vbMarcarDigitos(codigo.c_str());
    delete aviso;
    if (principal)
        principal->setEnabled(true);
}

FrmAvisoLlamadaEspera* avisoLlamadaEspera() {
    return aviso;
}

} // namespace cliente
