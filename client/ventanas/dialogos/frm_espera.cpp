// The please-wait window.
#include "dialogos/frm_espera.h"

#include "comun/convenciones.h"
#include "comun/twips.h"
#include "comun/ventanas_qt.h"

#include <QApplication>
#include <QPointer>

namespace cliente {
namespace {

QString textoEspera;
QPointer<FrmEspera> abierta;

// Design: client area 4440 x 1680 twips, the label in the middle.
constexpr int ANCHO = 4440, ALTO = 1680;

} // namespace

FrmEspera::FrmEspera(const QString& texto, QWidget* padre)
    : QWidget(padre, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("FrmEspera"));
    setWindowTitle(QStringLiteral("Por favor, espere ..."));
    Label1_ = new QLabel(this);
    Label1_->setObjectName(QStringLiteral("Label1"));
    QFont negrita = font();
    negrita.setBold(true);
    Label1_->setFont(negrita);
    int anchoDiseno = aPixeles(2400);
    Label1_->setText(texto);
    Label1_->adjustSize();
    // The window grows or shrinks by as much as the label's width changed.
    int ancho = aPixeles(ANCHO) + Label1_->width() - anchoDiseno;
    ancho = std::max(ancho, Label1_->width() + aPixeles(600));
    setFixedSize(ancho, aPixeles(ALTO));
    Label1_->move((ancho - Label1_->width()) / 2, (height() - Label1_->height()) / 2);
    setCursor(Qt::WaitCursor);
    CentrarVentana(this);
}

void FijarTextoEspera(const QString& texto) {
    textoEspera = texto;
}

FrmEspera* AbrirEspera() {
    CerrarEspera();
    abierta = new FrmEspera(textoEspera, ventanaPrincipal());
    abierta->setAttribute(Qt::WA_DeleteOnClose);
    abierta->show();
    CentrarVentana(abierta);
    QApplication::processEvents();
    return abierta;
}

void CerrarEspera() {
    if (abierta)
        abierta->close();
    abierta = nullptr;
}

FrmEspera* EsperaAbierta() {
    return abierta;
}

} // namespace cliente
