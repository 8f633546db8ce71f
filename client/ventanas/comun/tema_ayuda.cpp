// Help topics of the windows.
#include "comun/tema_ayuda.h"

#include "comun/ventanas_qt.h"
#include "nucleo/libreria.h"
#include "nucleo/rutas.h"

#include <QKeySequence>
#include <QShortcut>
#include <QVariant>
#include <QWidget>

namespace cliente {
namespace {

const char* const PROPIEDAD = "temaAyuda";

} // namespace

int TemaAyudaDe(const QWidget* control) {
    for (const QWidget* w = control; w; w = w->parentWidget()) {
        QVariant tema = w->property(PROPIEDAD);
        if (tema.isValid())
            return tema.toInt();
        if (w->isWindow())
            break;
    }
    return 0;
}

void FijarTemaAyuda(QWidget* control, int tema) {
    control->setProperty(PROPIEDAD, tema);
}

void AbrirTemaAyuda(const QWidget* control, const std::string& fichero) {
    int tema = TemaAyudaDe(control);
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

void AyudaConF1(QWidget* ventana, int tema, const std::string& fichero) {
    FijarTemaAyuda(ventana, tema);
    // A shortcut of the window: it comes before the key reaches a control,
    // so that no control takes F1 for itself.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), ventana);
    f1->setObjectName(QStringLiteral("AyudaF1"));
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, ventana, [ventana, fichero] {
        QWidget* foco = ventana->focusWidget();
        AbrirTemaAyuda(foco ? foco : ventana,
                       fichero.empty() ? std::string() : DirectorioPrograma() + fichero);
    });
}

} // namespace cliente
