// The design of a form: its controls by name, each with its rectangle in
// twips (left, top, width and height in the control's container, as the
// form's design gives them), placed through the conversion of twips.h.
#pragma once

#include <span>

class QWidget;

namespace cliente {

struct Colocacion {
    const char* control;                // the control's objectName
    int izquierda, arriba, ancho, alto; // twips
};

// Places every control of the design, each a descendant of `forma` named
// as the design names it. A name the form does not have is a fault of the
// program: it ends it, so that the first test that builds the form fails.
void Colocar(QWidget* forma, std::span<const Colocacion> diseno);

} // namespace cliente
