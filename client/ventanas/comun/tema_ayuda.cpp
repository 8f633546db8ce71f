// Help topics of the dialogs.
#include "comun/tema_ayuda.h"

#include "comun/ventanas_qt.h"
#include "nucleo/libreria.h"

#include <QVariant>
#include <QWidget>

namespace cliente {
namespace {

const char* const PROPIEDAD = "temaAyuda";

// The topic of the control, or of the nearest window around it that has
// one; 0 when none has.
int temaDe(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        QVariant tema = w->property(PROPIEDAD);
        if (tema.isValid())
            return tema.toInt();
    }
    return 0;
}

} // namespace

void FijarTemaAyuda(QWidget* control, int tema) {
    control->setProperty(PROPIEDAD, tema);
}

void AbrirTemaAyuda(const QWidget* control, const std::string& fichero) {
    int tema = temaDe(control);
    const auto& b = biblioteca();
    if (tema == 0 || !b.CrearTarea)
        return;
    // The help viewer's way of opening a topic by its number.
    std::string orden =
        "winhlp32 -n " + std::to_string(tema) + " " + (fichero.empty() ? FicheroAyuda() : fichero);
    MirasolTarea tarea = b.CrearTarea(orden.c_str());
    if (tarea && b.LiberarDescriptorTarea)
        b.LiberarDescriptorTarea(tarea);
}

} // namespace cliente
