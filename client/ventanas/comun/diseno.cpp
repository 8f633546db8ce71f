// Forms placed from their design.
#include "comun/diseno.h"

#include "comun/twips.h"

#include <QWidget>

namespace cliente {

// Looks each name up among all descendants, not just direct children, and sets its rectangle
// relative to the control's own parent; an unknown name aborts through qFatal.
void Colocar(QWidget* forma, std::span<const Colocacion> diseno) {
    for (const Colocacion& c : diseno) {
        auto* control = forma->findChild<QWidget*>(QString::fromLatin1(c.control));
        if (!control)
            qFatal("%s: no control %s", qPrintable(forma->objectName()), c.control);
        control->setGeometry(aPixeles(QRect(c.izquierda, c.arriba, c.ancho, c.alto)));
    }
}

} // namespace cliente
