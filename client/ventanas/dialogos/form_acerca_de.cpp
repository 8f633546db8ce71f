// The about box.
#include "dialogos/form_acerca_de.h"

#include "comun/convenciones.h"
#include "comun/imagenes.h"
#include "comun/tema_ayuda.h"
#include "comun/textos_interfaz.h"
#include "comun/ventanas_qt.h"
#include "nucleo/rutas.h"

#include <QCloseEvent>
#include <QPointer>
#include <QShortcut>

namespace cliente {
namespace {

// The pointer goes null by itself when the box is deleted, so a closed box needs no reset here and
// the next call makes a new one.
QPointer<FormAcercaDe> abierta;

} // namespace

FormAcercaDe::FormAcercaDe(QWidget* padre)
    : QWidget(padre, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("FormAcercaDe"));
    setWindowTitle(QStringLiteral("Acerca de Mirasol"));
    // The topic of the "Ayuda" menu, which opens it.
    AyudaConF1(this, 1);
    GraficoAcercaDe_ = new QLabel(this);
    GraficoAcercaDe_->setObjectName(QStringLiteral("GraficoAcercaDe"));
    std::string ruta = DirectorioBitmaps() + "acerca.bmp";
    QPixmap imagen;
    // On failure CargarImagen has put the default picture in `imagen`, so after the message the
    // box still opens, sized to that picture.
    if (!CargarImagen(ruta, &imagen))
        MensajeError(QStringLiteral("Revise su instalación. Mirasol no encuentra el bitmap") +
                     QChar('\r') + deMaquina(ruta));
    GraficoAcercaDe_->setPixmap(imagen);
    GraficoAcercaDe_->setGeometry(0, 0, imagen.width(), imagen.height());
    setFixedSize(imagen.size());
    // Escape closes it as its close box does.
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
}

void FormAcercaDe::showEvent(QShowEvent* evento) {
    // Placed once, when it opens; showing it again only brings it forward.
    if (!situada_) {
        situada_ = true;
        SituarDialogo(this, objectName());
    }
    QWidget::showEvent(evento);
}

void FormAcercaDe::closeEvent(QCloseEvent* evento) {
    // Stored under the object name, the same key that SituarDialogo gets in showEvent; the two
    // must stay equal for the box to reopen where it was closed.
    RecordarPosicion(this, objectName());
    QWidget::closeEvent(evento);
}

FormAcercaDe* MostrarAcercaDe() {
    if (!abierta) {
        abierta = new FormAcercaDe(ventanaPrincipal());
        // Closing deletes the box and so clears `abierta`. The next one starts with `situada_`
        // false and is placed again, while a box still open is just raised where it stands.
        abierta->setAttribute(Qt::WA_DeleteOnClose);
    }
    abierta->show();
    abierta->raise();
    abierta->activateWindow();
    return abierta;
}

} // namespace cliente
